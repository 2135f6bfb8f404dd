// GPS deformation check: every verdict text and the limits of both tolerances.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calibration/dornel_core.h"

namespace karvel {
namespace {

const std::string kTooFew = "Contrôle déformation GPS : non évalué (au moins 3 points de recalage GPS requis)";
const std::string kNoAligned =
    "Contrôle déformation GPS : ajoutez 3 points GPS alignés pour tester la rectitude";
const std::string kAlert = "Alerte déformation GPS possible : ";

std::string ok(int tested) {
  return "Contrôle déformation GPS : OK (" + std::to_string(tested) + " alignement(s) testé(s))";
}

// (image x, image y, lat, lon); names play no part.
std::vector<GeoRefPoint> pts(const std::vector<std::array<double, 4>>& rows) {
  std::vector<GeoRefPoint> out;
  for (const auto& r : rows) out.push_back({"P", r[0], r[1], r[2], r[3]});
  return out;
}

// Latitude offset of `metres` north on the check's sphere.
double north(double metres) { return metres / EARTH_RADIUS_M * 180.0 / std::numbers::pi; }

struct DeformationCase {
  const char* name;
  std::vector<GeoRefPoint> points;
  std::string want;
};

TEST(DeformationCheck, Verdicts) {
  const std::vector<DeformationCase> table = {
      {"two_points", pts({{0, 0, 45, 5}, {10, 0, 45, 5.001}}), kTooFew},
      {"none", {}, kTooFew},
      {"east_west_bent",
       pts({{100, 500, 45.0, 5.000}, {300, 520, 45.0, 5.001}, {500, 500, 45.0, 5.002}}),
       kAlert + "écart 20.0 px"},
      {"east_west_within_6px",
       pts({{100, 500, 45.0, 5.000}, {300, 505, 45.0, 5.001}, {500, 500, 45.0, 5.002}}),
       ok(1)},
      {"not_aligned_on_the_ground",
       pts({{100, 500, 45.0, 5.000}, {300, 400, 45.001, 5.001}, {500, 500, 45.0, 5.002}}),
       kNoAligned},
      // (0,1,2), (0,1,3) and (1,2,3) all fail; only the first two are shown.
      {"two_issues_shown_of_three",
       pts({{100, 500, 45.0, 5.000}, {300, 530, 45.0, 5.001}, {500, 500, 45.0, 5.002}, {700, 500, 45.0, 5.003}}),
       kAlert + "écart 30.0 px | écart 30.0 px"},
      {"north_south_bent",
       pts({{200, 100, 45.002, 5.0}, {210, 300, 45.001, 5.0}, {200, 500, 45.0, 5.0}}),
       kAlert + "écart 10.0 px"},
      // 1000 px line: the limit is 10 px, and equal is not over it.
      {"long_line_at_the_limit",
       pts({{0, 0, 45.0, 5.000}, {500, 10, 45.0, 5.001}, {1000, 0, 45.0, 5.002}}),
       ok(1)},
      {"long_line_over_the_limit",
       pts({{0, 0, 45.0, 5.000}, {500, 10.5, 45.0, 5.001}, {1000, 0, 45.0, 5.002}}),
       kAlert + "écart 10.5 px"},
      // 6.05 is held as 6.0499999...: over 6 px, shown as 6.0.
      {"just_over_6px",
       pts({{0, 0, 45.0, 5.000}, {250, 6.05, 45.0, 5.001}, {500, 0, 45.0, 5.002}}),
       kAlert + "écart 6.0 px"},
      // The line's ends follow the ground order, not the image.
      {"image_order_differs",
       pts({{500, 0, 45.0, 5.000}, {0, 0, 45.0, 5.001}, {250, 40, 45.0, 5.002}}),
       kAlert + "écart 79.0 px"},
      // ~992 m spread: the ground tolerance grows to ~19.8 m.
      {"tolerance_grows_with_spread",
       pts({{0, 0, 45.0, 5.0}, {500, 0, 45.0 + north(15), 5.0063}, {1000, 0, 45.0, 5.0126}}),
       ok(1)},
      {"beyond_the_grown_tolerance",
       pts({{0, 0, 45.0, 5.0}, {500, 0, 45.0 + north(25), 5.0063}, {1000, 0, 45.0, 5.0126}}),
       kNoAligned},
      // Counted as tested, but not measured on a line shorter than 1 px.
      {"image_points_within_a_pixel",
       pts({{100, 500, 45.0, 5.000}, {100.2, 500.1, 45.0, 5.001}, {100.4, 500.0, 45.0, 5.002}}),
       ok(1)},
      {"five_aligned_points",
       pts({{0, 0, 45.0, 5.000}, {100, 0, 45.0, 5.001}, {200, 0, 45.0, 5.002}, {300, 0, 45.0, 5.003},
            {400, 0, 45.0, 5.004}}),
       ok(10)},
  };
  for (const DeformationCase& c : table) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, _reference_deformation_diagnostic(c.points));
  }
}

// However far off a point lies, its deviation is written out in full, not cut
// short by a buffer: 2^996 px, some 300 digits, exact in every step.
TEST(DeformationCheck, HugeDeviationIsWrittenInFull) {
  const double far = std::ldexp(1.0, 996);
  char want[400];
  std::snprintf(want, sizeof want, "%.1f", far);
  ASSERT_EQ(302u, std::strlen(want));
  EXPECT_EQ(kAlert + "écart " + want + " px",
            _reference_deformation_diagnostic(pts({{0, 0, 45.0, 5.000}, {250, far, 45.0, 5.001}, {500, 0, 45.0, 5.002}})));
}

}  // namespace
}  // namespace karvel
