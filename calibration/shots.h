// Length, azimuth and network total of survey shots, from station positions and
// the image scale. Nothing is stored; every call recomputes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calibration/records.h"
#include "calibration/station_map.h"

namespace karvel {

// Plane length in metres from dep to arr in the scale's frame. Throws
// StationNotFoundError (dep looked up first, before the scale) and
// CalibrationError "Calage métrique insuffisant : définissez une échelle image.".
double _segment_length(const StationMap& stations, const std::optional<ScaleInfo>& scale,
                       const std::string& dep, const std::string& arr);

// Azimuth from dep to arr, degrees clockwise from the scale's north in [0, 360);
// 0 for coincident stations. Same errors as _segment_length.
double _segment_azimuth(const StationMap& stations, const std::optional<ScaleInfo>& scale,
                        const std::string& dep, const std::string& arr);

// Sum of the lengths of the shots whose two stations exist; 0.0 when none does
// (even without a scale). Throws the scale's CalibrationError otherwise.
double _total_network_length_m(const StationMap& stations,
                               const std::vector<ManualSegment>& segments,
                               const std::optional<ScaleInfo>& scale);

}  // namespace karvel
