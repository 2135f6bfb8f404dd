// The core library: calibration records, scale geometry, similarity fit, plane
// polyline geometry, georeferencing computations and the line-extraction library.
// Plain functions on plain records; nothing here holds state or knows the toolkit.
#pragma once

#include "calibration/records.h"
#include "calibration/station_map.h"
#include "calibration/errors.h"
#include "calibration/angles.h"
#include "calibration/similarity.h"
#include "calibration/polyline.h"
#include "calibration/local_frame.h"
#include "calibration/utm.h"
#include "calibration/shots.h"
#include "calibration/deformation.h"
#include "extraction/extraction.h"
