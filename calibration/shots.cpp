#include "calibration/shots.h"

#include <cmath>
#include <numbers>

#include "calibration/angles.h"
#include "calibration/errors.h"
#include "calibration/local_frame.h"

namespace karvel {
namespace {

struct ShotEnds {
  LocalXY dep;
  LocalXY arr;
};

// Both names are looked up before the scale is consulted, so a missing station
// is reported even without a scale.
ShotEnds shot_ends_m(const StationMap& stations, const std::optional<ScaleInfo>& scale,
                     const std::string& dep, const std::string& arr) {
  const auto p1 = stations.find(dep);
  if (!p1) throw StationNotFoundError(dep);
  const auto p2 = stations.find(arr);
  if (!p2) throw StationNotFoundError(arr);
  // Each end is converted before the difference, so unequal axis ratios give
  // true metres.
  const LocalXY g1 = pixel_to_local_xy(scale, p1->x, p1->y);
  const LocalXY g2 = pixel_to_local_xy(scale, p2->x, p2->y);
  return ShotEnds{g1, g2};
}

}  // namespace

double _segment_length(const StationMap& stations, const std::optional<ScaleInfo>& scale,
                       const std::string& dep, const std::string& arr) {
  const ShotEnds e = shot_ends_m(stations, scale, dep, arr);
  return std::hypot(e.arr.x - e.dep.x, e.arr.y - e.dep.y);
}

double _segment_azimuth(const StationMap& stations, const std::optional<ScaleInfo>& scale,
                        const std::string& dep, const std::string& arr) {
  constexpr double kRadToDeg = 180.0 / std::numbers::pi;
  const ShotEnds e = shot_ends_m(stations, scale, dep, arr);
  const double dx = e.arr.x - e.dep.x;  // east
  const double dy = e.arr.y - e.dep.y;  // north
  return floor_modulo(std::atan2(dx, dy) * kRadToDeg + 360.0, 360.0);
}

double _total_network_length_m(const StationMap& stations,
                               const std::vector<ManualSegment>& segments,
                               const std::optional<ScaleInfo>& scale) {
  double total = 0.0;
  for (const ManualSegment& s : segments) {
    if (!stations.contains(s.dep) || !stations.contains(s.arr)) continue;
    total += _segment_length(stations, scale, s.dep, s.arr);
  }
  return total;
}

}  // namespace karvel
