// The answer of an export's registration question.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "calibration/records.h"

namespace karvel {

// Declined: (false, none, "", none, none). Accepted: every field set.
struct RecalageChoice {
  bool use_recalage = false;
  // The GPS point's (lat, lon) less the chosen station's as the drawing places
  // it, degrees.
  std::optional<std::pair<double, double>> recalage_shift;
  std::string recalage_info;
  std::optional<std::string> station_name;
  // The chosen GPS point as held in reference_points, and its place there.
  std::optional<GeoRefPoint> anchor_pt;
  std::optional<std::size_t> anchor_index;
};

}  // namespace karvel
