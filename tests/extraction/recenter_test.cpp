/*
 * Checks the two ways of moving polyline points onto ink: one snaps each point to near ink and
 * climbs the distance field, the other samples along the normal. The first tests pin down the
 * early returns and single rules with hand-sized masks, where the expected points can be worked
 * out on paper. The last one compares both functions with the plain versions in karvel::reference
 * on seeded random input. Comparisons are on exact doubles, so a change in rounding or tie order
 * shows up as a failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "calibration/dornel_core.h"
#include "support/masks.h"
#include "support/reference.h"

namespace karvel {
namespace {

using testing::mask_from_pixels;

// The repeated point tells a raw copy from a cleaned line: removing duplicates would leave only
// {1, 1}, {2, 2}.
const Polyline kRepeated{{1, 1}, {1, 1}, {2, 2}};

TEST(Recenter, ShortInputComesBackAsIs) {
  const cv::Mat m = mask_from_pixels(10, 10, {{5, 5}});
  // The unary plus turns each lambda into a plain function pointer. Without it the two lambdas
  // have different types and cannot share one initializer list.
  for (auto fn : {+[](const Polyline& p, const cv::Mat& m) { return recenter_polyline_on_mask(p, m); },
                  +[](const Polyline& p, const cv::Mat& m) { return recenter_polyline_perpendicular_on_mask(p, m); }}) {
    EXPECT_TRUE(fn({}, m).empty());
    EXPECT_EQ(fn({{3.5, 7.25}}, m), (Polyline{{3.5, 7.25}}));
  }
}

TEST(Recenter, NoRadiusOrNoInkGivesTheCopyWithDuplicates) {
  const cv::Mat ink = mask_from_pixels(10, 10, {{5, 5}});
  const cv::Mat none = cv::Mat::zeros(10, 10, CV_8U);
  EXPECT_EQ(recenter_polyline_on_mask(kRepeated, ink, 0), kRepeated);
  EXPECT_EQ(recenter_polyline_on_mask(kRepeated, ink, -3), kRepeated);
  EXPECT_EQ(recenter_polyline_on_mask(kRepeated, none), kRepeated);
  EXPECT_EQ(recenter_polyline_perpendicular_on_mask(kRepeated, ink, 0), kRepeated);
  EXPECT_EQ(recenter_polyline_perpendicular_on_mask(kRepeated, none), kRepeated);
}

// x = 5.5 rounds to 6, so the window spans columns 5 to 7 and both ink pixels lie 0.5 away. The
// row-by-row scan meets (5, 5) first, and the two equal results then merge into one point.
TEST(RecenterOnMask, EqualDistancesSnapToTheFirstPixelInScanOrder) {
  const cv::Mat m = mask_from_pixels(10, 10, {{5, 5}, {6, 5}});
  EXPECT_EQ(recenter_polyline_on_mask({{5.5, 5.0}, {5.5, 5.0}}, m, 1), (Polyline{{5.0, 5.0}}));
}

TEST(RecenterOnMask, PointWithoutInkInReachStays) {
  const cv::Mat m = mask_from_pixels(100, 100, {{50, 50}});
  EXPECT_EQ(recenter_polyline_on_mask({{0, 0}, {1, 0}}, m), (Polyline{{0.0, 0.0}, {1.0, 0.0}}));
}

// For x = -5 and radius 2 the window ends at column -3, so it is empty and the point clamps to (0,
// 50). That pixel is ink, so the point moves 5 px, farther than the radius.
TEST(RecenterOnMask, WindowOutsideTheImageFallsBackToTheClampedPixel) {
  const cv::Mat m = mask_from_pixels(100, 100, {{0, 50}});
  EXPECT_EQ(recenter_polyline_on_mask({{-5, 50}, {3, 40}}, m, 2), (Polyline{{0.0, 50.0}, {3.0, 40.0}}));
}

TEST(RecenterOnMask, ClimbStopsAfterThreeMovesPerRadiusUnit) {
  // A wedge whose distance values rise to the right for many pixels.
  cv::Mat m = cv::Mat::zeros(41, 60, CV_8U);
  // x / 3 is integer division: the half height grows by one pixel every three columns and ends at
  // 19, which still fits the 41 rows around row 20.
  for (int x = 0; x < 60; ++x) cv::line(m, {x, 20 - x / 3}, {x, 20 + x / 3}, cv::Scalar(1));
  const Polyline out = recenter_polyline_on_mask({{10, 20}, {10, 20}}, m, 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].x, 13.0);  // three moves along the ridge, far from its top
  EXPECT_EQ(out, reference::recenter_polyline_on_mask({{10, 20}, {10, 20}}, m, 1));
}

// (5, 6) snaps to (5, 5) and merges with the point before it. The last (5, 5) follows (15, 15), so
// it stays: only neighbours in the list are compared.
TEST(RecenterOnMask, SamePixelReachedAgainLaterIsKept) {
  const cv::Mat m = mask_from_pixels(20, 20, {{5, 5}, {15, 15}});
  EXPECT_EQ(recenter_polyline_on_mask({{5, 5}, {5, 6}, {15, 15}, {5, 5}}, m, 3),
            (Polyline{{5, 5}, {15, 15}, {5, 5}}));
}

// Equal points give no direction and hence no normal, so neither is moved. The merge comes from
// the final cleanup.
TEST(RecenterPerpendicular, TwoEqualPointsStayAndMerge) {
  const cv::Mat m = mask_from_pixels(10, 10, {{2, 2}});
  EXPECT_EQ(recenter_polyline_perpendicular_on_mask({{4, 4}, {4, 4}}, m, 1), (Polyline{{4, 4}}));
}

TEST(RecenterPerpendicular, SearchesAlongTheNormalOnly) {
  cv::Mat m = cv::Mat::zeros(30, 30, CV_8U);
  m.row(13).setTo(1);
  m.row(14).setTo(1);
  m.row(15).setTo(1);
  // The normal is vertical, so radius 4 reaches rows 6 to 14. Row 14 wins over row 13 because it
  // lies deeper in the band, and row 15 is never sampled.
  const Polyline out = recenter_polyline_perpendicular_on_mask({{0, 10}, {20, 10}}, m, 4);
  EXPECT_EQ(out, (Polyline{{0, 14}, {20, 14}}));
  // With radius 1 the ink lies beyond reach: nothing on the normal, both stay.
  EXPECT_EQ(recenter_polyline_perpendicular_on_mask({{0, 10}, {20, 10}}, m, 1), (Polyline{{0, 10}, {20, 10}}));
}

TEST(RecenterPerpendicular, SamplesOutsideTheImageAreSkipped) {
  const cv::Mat m = mask_from_pixels(10, 10, {{5, 5}});
  EXPECT_EQ(recenter_polyline_perpendicular_on_mask({{-50, -50}, {-50, -40}}, m, 2),
            (Polyline{{-50, -50}, {-50, -40}}));
}

TEST(Recenter, NonFiniteCoordinateIsRefusedWhenPointsMove) {
  const cv::Mat m = mask_from_pixels(10, 10, {{5, 5}});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The bad value sits once in the first point's x and once in the last point's y, so a check of
  // only one end or one axis would not pass.
  for (const Polyline& bad : {Polyline{{nan, 1}, {2, 2}}, Polyline{{1, 1}, {2, inf}}}) {
    EXPECT_THROW(recenter_polyline_on_mask(bad, m), ExtractionError);
    EXPECT_THROW(recenter_polyline_perpendicular_on_mask(bad, m), ExtractionError);
  }
  // Before points move nothing is rounded, so nothing fails.
  EXPECT_NO_THROW(recenter_polyline_on_mask({{nan, 1}, {2, 2}}, cv::Mat::zeros(10, 10, CV_8U)));
}

TEST(Recenter, HugeFiniteCoordinatesStayWithoutOverflow) {
  const cv::Mat m = mask_from_pixels(10, 10, {{5, 5}});
  const Polyline far{{1e300, -1e300}, {-1e300, 1e300}};
  const Polyline on = recenter_polyline_on_mask(far, m, 3);
  EXPECT_EQ(on.size(), 2u);
  EXPECT_EQ(recenter_polyline_perpendicular_on_mask(far, m, 3).size(), 2u);
}

// Coordinates from -4 to 44 overshoot the 40 by 40 mask on both sides, radii start at -1 and
// counts at 0, so early returns and clamping are drawn as well as ordinary moves.
TEST(Recenter, SameAsTheLiteralVersionsOnRandomMasks) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> coord(-4.0, 44.0);
  std::uniform_int_distribution<int> radius(-1, 7), count(0, 12), snap(0, 3);
  for (int round = 0; round < 60; ++round) {
    const cv::Mat m = testing::random_stroke_mask(rng, 40, 40, 1 + round % 6);
    Polyline pts;
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
      Point p{coord(rng), coord(rng)};
      if (snap(rng) == 0) p = {std::floor(p.x) + 0.5, std::floor(p.y)};  // halves: rounding to even
      if (snap(rng) == 1 && !pts.empty()) p = pts.back();                 // repeats
      pts.push_back(p);
    }
    const int r = radius(rng);
    ASSERT_EQ(recenter_polyline_on_mask(pts, m, r), reference::recenter_polyline_on_mask(pts, m, r)) << round;
    ASSERT_EQ(recenter_polyline_perpendicular_on_mask(pts, m, r),
              reference::recenter_polyline_perpendicular_on_mask(pts, m, r))
        << round;
  }
}

}  // namespace
}  // namespace karvel
