// The similarity fit and the chain that gathers georeferenced points for it.
#include <cmath>
#include <numbers>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calibration/dornel_core.h"
#include "calibration/test_printers.h"

namespace karvel {
namespace {

// Checks the least-squares similarity (uniform scale, rotation, shift) between image points and
// ground points, and the steps that feed it from GPS points. The entrance and the reference points
// are merged by rounded pixel key, their positions are turned into metres about the mean latitude
// and longitude, and the image side goes through the scale's metre basis when there is one. Fewer
// than two distinct points give no transform in that chain, whereas the bare fit throws.
constexpr double kTol = 1e-9;

// Point pairs matched by index, with the expected scale, the rotation written row by row, and the
// shift.
struct FitCase {
  const char* name;
  std::vector<Point> pixels;
  std::vector<LocalXY> ground;
  double scale;
  double r00, r01, r10, r11;
  double tx, ty;
};

// The quarter turn sends (10, 0) to (0, 20), hence scale 2 and rotation rows (0, -1) and (1, 0).
// The mirrored case cannot be matched exactly by a rotation: the best fit is a quarter turn at
// half size, with the shift (5, -5) carrying one centroid onto the other.
TEST(SimilarityFit, ReferenceCases) {
  const std::vector<FitCase> table = {
      {"quarter_turn_double_size", {{0, 0}, {10, 0}}, {{0, 0}, {0, 20}}, 2.0, 0, -1, 1, 0, 0, 0},
      // Mirror-image pairs are fitted without mirroring.
      {"mirror_refused", {{0, 0}, {10, 0}, {0, 10}}, {{0, 0}, {10, 0}, {0, -10}}, 0.5, 0, -1, 1, 0, 5, -5},
      {"ground_points_coincide", {{0, 0}, {10, 0}, {3, 7}}, {{4, 5}, {4, 5}, {4, 5}}, 0.0, 1, 0, 0, 1, 4, 5},
      {"exact_similarity",
       {{1, 2}, {5, -3}, {-4, 8}, {0, 0}},
       // g = 3 * rot(30 deg) * p + (100, -50)
       {{100 + 3 * (std::cos(std::numbers::pi / 6) * 1 - std::sin(std::numbers::pi / 6) * 2), -50 + 3 * (std::sin(std::numbers::pi / 6) * 1 + std::cos(std::numbers::pi / 6) * 2)},
        {100 + 3 * (std::cos(std::numbers::pi / 6) * 5 + std::sin(std::numbers::pi / 6) * 3), -50 + 3 * (std::sin(std::numbers::pi / 6) * 5 - std::cos(std::numbers::pi / 6) * 3)},
        {100 + 3 * (-std::cos(std::numbers::pi / 6) * 4 - std::sin(std::numbers::pi / 6) * 8), -50 + 3 * (-std::sin(std::numbers::pi / 6) * 4 + std::cos(std::numbers::pi / 6) * 8)},
        {100, -50}},
       3.0, std::cos(std::numbers::pi / 6), -std::sin(std::numbers::pi / 6), std::sin(std::numbers::pi / 6), std::cos(std::numbers::pi / 6), 100, -50},
  };
  for (const FitCase& c : table) {
    SCOPED_TRACE(c.name);
    const SimilarityTransform2D t = estimate_similarity_transform(c.pixels, c.ground);
    EXPECT_NEAR(c.scale, t.scale, kTol);
    // At scale 0 every rotation maps the points to the same place, so the angle is undefined and
    // its entries are not compared. The determinant below still has to be 1.
    if (c.scale != 0.0) {
      EXPECT_NEAR(c.r00, t.rot(0, 0), kTol);
      EXPECT_NEAR(c.r01, t.rot(0, 1), kTol);
      EXPECT_NEAR(c.r10, t.rot(1, 0), kTol);
      EXPECT_NEAR(c.r11, t.rot(1, 1), kTol);
    }
    EXPECT_NEAR(1.0, t.rot.determinant(), kTol);  // never a reflection
    EXPECT_NEAR(c.tx, t.tx, kTol);
    EXPECT_NEAR(c.ty, t.ty, kTol);
    // The bare fit knows nothing of latitude or longitude, so the origin stays empty;
    // get_similarity_transform is what supplies it.
    EXPECT_FALSE(t.lat0.has_value());
    EXPECT_FALSE(t.lon0.has_value());
  }
}

TEST(SimilarityFit, ApplyMapsTheFittedPoints) {
  const SimilarityTransform2D t = estimate_similarity_transform({{0, 0}, {10, 0}}, {{0, 0}, {0, 20}});
  // Scale and rotation apply before the shift: (10, 0) turns into (0, 10), doubles to (0, 20), and
  // the shift is zero.
  const LocalXY g = t.apply(10, 0);
  EXPECT_NEAR(0.0, g.x, kTol);
  EXPECT_NEAR(20.0, g.y, kTol);
}

TEST(SimilarityFit, RefusesTooFewOrMismatchedOrDegeneratePairs) {
  auto message = [](const std::vector<Point>& p, const std::vector<LocalXY>& g) {
    try {
      estimate_similarity_transform(p, g);
    } catch (const InvalidInputError& e) {
      return std::string(e.what());
    }
    return std::string("(no error)");
  };
  const std::string too_few = "Il faut au moins 2 correspondances.";
  EXPECT_EQ(too_few, message({}, {}));
  EXPECT_EQ(too_few, message({{1, 1}}, {{2, 2}}));
  // Lists of different lengths get the same message as too few pairs, even though each holds at
  // least two points.
  EXPECT_EQ(too_few, message({{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}}));
  // Coincident image points have no spread to divide by, so no scale can be found. The opposite
  // case, coincident ground points, is accepted with scale 0.
  EXPECT_EQ("Points image dégénérés.", message({{3, 3}, {3, 3}, {3, 3}}, {{0, 0}, {1, 0}, {2, 0}}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN coordinate has to be refused, not carried into the result.
  EXPECT_THROW(estimate_similarity_transform({{0, 0}, {1, nan}}, {{0, 0}, {1, 0}}), InvalidInputError);
}

TEST(PointKey, HalvesGoToEvenAndNothingUnsafeIsConverted) {
  using Key = std::pair<std::int64_t, std::int64_t>;
  // Ties round to the even neighbour, so 10.5 goes down to 10 and 11.5 up to 12.
  EXPECT_EQ(Key(10, 12), _point_key(10.5, 11.5));
  EXPECT_EQ(Key(-2, 100), _point_key(-2.5, 99.6));
  const double inf = std::numeric_limits<double>::infinity();
  // Values beyond the integer range are clamped to its limits, since converting them directly is
  // undefined behaviour in C++.
  EXPECT_EQ(Key(std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()),
            _point_key(inf, -1e300));
  // NaN has no nearest integer, so there is no key at all.
  EXPECT_FALSE(_point_key(std::numeric_limits<double>::quiet_NaN(), 0).has_value());
}

TEST(GeoPoints, EntranceFirstAndDuplicateKeysDropped) {
  const EntryPoint entry{100.4, 50.0, 45.0, 5.0};
  // The entrance rounds to key (100, 50) and so does (99.6, 50.2). "A" at (10.5, 3.0) and its twin
  // at (10.0, 3.4) both round to (10, 3).
  const std::vector<GeoRefPoint> refs = {{"same key as entrance", 99.6, 50.2, 45.1, 5.1},
                                         {"A", 10.5, 3.0, 45.2, 5.2},
                                         {"same key as A", 10.0, 3.4, 45.3, 5.3},
                                         {"B", 500, 500, 45.4, 5.4}};
  // The first point with a given key wins. As the entrance goes in first, it takes precedence over
  // a reference point at the same place.
  const auto pts = _all_geo_points(entry, refs);
  ASSERT_EQ(3u, pts.size());
  EXPECT_EQ("Entrée", pts[0].name);
  EXPECT_EQ(100.4, pts[0].x);
  EXPECT_EQ(45.0, pts[0].lat);
  EXPECT_EQ("A", pts[1].name);
  EXPECT_EQ("B", pts[2].name);
  // Without the entrance its twin is no longer a duplicate, so three points remain again.
  EXPECT_EQ(3u, _all_geo_points(std::nullopt, refs).size());  // only A's twin drops
}

TEST(GeoPoints, PointWithoutKeyIsKeptRatherThanMerged) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Two points without a key must not count as equal to each other, or the second would be lost.
  const auto pts = _all_geo_points(std::nullopt, {{"a", nan, 0, 1, 1}, {"b", nan, 0, 2, 2}});
  EXPECT_EQ(2u, pts.size());
}

TEST(GeographicCalibration, NeedsTwoDistinctPoints) {
  const EntryPoint entry{100.4, 50.0, 45.0, 5.0};
  // One point cannot fix both scale and rotation, so the result is empty and no exception is
  // thrown.
  EXPECT_FALSE(get_similarity_transform(entry, {}, std::nullopt).has_value());
  EXPECT_FALSE(_has_geographic_calibration(std::nullopt, {{"R", 3, 4, 45.1, 5.1}}, std::nullopt));
  // The only GPS point shares the entrance's key.
  EXPECT_FALSE(_has_geographic_calibration(entry, {{"R", 99.6, 50.2, 45.1, 5.1}}, std::nullopt));
}

TEST(GeographicCalibration, OriginIsTheMeanPosition) {
  const EntryPoint entry{100, 100, 45.0, 5.0};
  const std::vector<GeoRefPoint> refs = {{"R", 900, 300, 45.2, 5.4}};
  const auto t = get_similarity_transform(entry, refs, std::nullopt);
  ASSERT_TRUE(t.has_value());
  EXPECT_NEAR(45.1, *t->lat0, 1e-12);
  EXPECT_NEAR(5.2, *t->lon0, 1e-12);
  EXPECT_TRUE(_has_geographic_calibration(entry, refs, std::nullopt));
  // Without a scale the image side is raw pixels: the fit maps them exactly.
  const LocalXY g = t->apply(900, 300);
  // Two pairs give four equations for the four unknowns of a similarity, so the fit passes through
  // both points and only rounding error is left.
  const LocalXY want = latlon_to_local_xy(45.2, 5.4, *t->lat0, *t->lon0);
  EXPECT_NEAR(want.x, g.x, 1e-6);
  EXPECT_NEAR(want.y, g.y, 1e-6);

  // The means ignore the antimeridian.
  const auto across = get_similarity_transform(EntryPoint{0, 0, 10.0, 179.9}, {{"R", 10, 0, 10.0, -179.9}},
                                               std::nullopt);
  ASSERT_TRUE(across.has_value());
  // The plain mean of 179.9 and -179.9 is 0, on the far side of the globe from both points.
  EXPECT_NEAR(0.0, *across->lon0, 1e-12);
}

TEST(GeographicCalibration, ImageSideUsesTheScaleWhenUsable) {
  // 10 px per metre, north up: metres along the axes, so the scale is ~1 m/m.
  const ScaleInfo scale{100, 500, 300, 500, 100, 500, 100, 300, 20, 20};
  const EntryPoint entry{400, 600, 45.0, 5.0};
  // The offset from the entrance is (500, -500) px, and 500 / 10 = 50 m on each axis.
  const LatLon far = pixel_to_latlon(entry, scale, 900, 100);  // 50 m east, 50 m north
  const std::vector<GeoRefPoint> refs = {{"R", 900, 100, far.lat, far.lon}};
  // Measured from the image origin: 400 / 10 = 40 and 600 / -10 = -60, because the vertical axis
  // points up the image.
  const Point m = _pixel_in_measure_basis(scale, 400, 600);
  EXPECT_NEAR(40.0, m.x, 1e-12);
  EXPECT_NEAR(-60.0, m.y, 1e-12);
  const auto with_scale = get_similarity_transform(entry, refs, scale);
  ASSERT_TRUE(with_scale.has_value());
  // Not exactly 1: the ground frame is about the mean position, not the entrance.
  EXPECT_NEAR(1.0, with_scale->scale, 1e-5);
  const auto raw = get_similarity_transform(entry, refs, std::nullopt);
  ASSERT_TRUE(raw.has_value());
  // With raw pixels on the image side, the fitted scale has to absorb the conversion: 50 m over
  // 500 px is 0.1.
  EXPECT_NEAR(0.1, raw->scale, 1e-6);  // metres per pixel
  // A scale without a metre basis leaves pixels unchanged.
  const ScaleInfo parallel{0, 0, 100, 0, 0, 0, 200, 0, 10, 10};
  const Point p = _pixel_in_measure_basis(parallel, 7, 8);
  EXPECT_EQ((Point{7, 8}), p);
}

}  // namespace
}  // namespace karvel
