#include "calibration/deformation.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>

#include "calibration/local_frame.h"
#include "calibration/polyline.h"

namespace karvel {
namespace {

// Fixed-point with one decimal, correctly rounded from the exact double. The
// buffer holds the longest such form (309 integer digits of the largest double).
std::string one_decimal(double v) {
  char buf[std::numeric_limits<double>::max_exponent10 + 8];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  if (res.ec != std::errc()) return "?";
  return std::string(buf, res.ptr);
}

double spread(double a, double b, double c) {
  return std::max({a, b, c}) - std::min({a, b, c});
}

}  // namespace

std::string _reference_deformation_diagnostic(const std::vector<GeoRefPoint>& reference_points) {
  const std::size_t n = reference_points.size();
  if (n < 3) return "Contrôle déformation GPS : non évalué (au moins 3 points de recalage GPS requis)";

  double lat_sum = 0.0, lon_sum = 0.0;
  for (const GeoRefPoint& p : reference_points) {
    lat_sum += p.lat;
    lon_sum += p.lon;
  }
  const double lat0 = lat_sum / static_cast<double>(n);
  const double lon0 = lon_sum / static_cast<double>(n);

  std::vector<LocalXY> ground;
  ground.reserve(n);
  for (const GeoRefPoint& p : reference_points) ground.push_back(latlon_to_local_xy(p.lat, p.lon, lat0, lon0));
  auto [min_x, max_x] = std::minmax_element(ground.begin(), ground.end(),
                                            [](const LocalXY& a, const LocalXY& b) { return a.x < b.x; });
  auto [min_y, max_y] = std::minmax_element(ground.begin(), ground.end(),
                                            [](const LocalXY& a, const LocalXY& b) { return a.y < b.y; });
  const double span_x = max_x->x - min_x->x;
  const double span_y = max_y->y - min_y->y;
  // One ground tolerance for the whole run, growing with the spread of points.
  const double align_tol_m = std::max(5.0, 0.02 * std::max(span_x, span_y));

  std::size_t tested = 0;
  std::vector<std::string> issues;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      for (std::size_t k = j + 1; k < n; ++k) {
        const bool same_geo_x = spread(ground[i].x, ground[j].x, ground[k].x) <= align_tol_m;
        const bool same_geo_y = spread(ground[i].y, ground[j].y, ground[k].y) <= align_tol_m;
        if (!same_geo_x && !same_geo_y) continue;
        ++tested;
        // Order along the ground line: east-west lines by x (also when both
        // tests hold), north-south lines by y; ties keep the index order.
        std::array<std::size_t, 3> order{i, j, k};
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
          return same_geo_y ? ground[a].x < ground[b].x : ground[a].y < ground[b].y;
        });
        const GeoRefPoint& first = reference_points[order[0]];
        const GeoRefPoint& middle = reference_points[order[1]];
        const GeoRefPoint& last = reference_points[order[2]];
        const Point start{first.x, first.y};
        const Point end{last.x, last.y};
        const double line_len = std::hypot(end.x - start.x, end.y - start.y);
        if (line_len < 1.0) continue;
        const double max_dev = _perpendicular_distance(Point{middle.x, middle.y}, start, end);
        // Only the first two issues are ever shown; keep no more than that.
        if (max_dev > std::max(6.0, 0.01 * line_len) && issues.size() < 2)
          issues.push_back("écart " + one_decimal(max_dev) + " px");
      }
    }
  }

  if (tested == 0) return "Contrôle déformation GPS : ajoutez 3 points GPS alignés pour tester la rectitude";
  if (!issues.empty()) {
    std::string text = "Alerte déformation GPS possible : " + issues[0];
    if (issues.size() >= 2) text += " | " + issues[1];
    return text;
  }
  return "Contrôle déformation GPS : OK (" + std::to_string(tested) + " alignement(s) testé(s))";
}

}  // namespace karvel
