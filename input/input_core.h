// The input layer's core: everything the window's input commands compute,
// without the toolkit.
#pragma once

#include "input/dialog_fields.h"
#include "input/input_state.h"
#include "input/modes.h"
#include "input/pointer.h"
#include "input/references.h"
#include "input/scale_input.h"
#include "input/station_naming.h"
#include "input/text_utils.h"
#include "input/tracing.h"
