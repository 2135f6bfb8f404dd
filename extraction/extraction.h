// The line-extraction library: skeleton and pixel graph, recentring, tracing,
// gap bridging, merging, and the extraction settings with their presets.
#pragma once

#include "extraction/extraction_types.h"
#include "extraction/extraction_settings.h"
#include "extraction/recenter.h"
#include "extraction/skeleton.h"
#include "extraction/bridging.h"
#include "extraction/merging.h"
#include "extraction/tracing.h"
