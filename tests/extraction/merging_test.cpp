#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "calibration/dornel_core.h"
#include <opencv2/imgproc.hpp>

#include "support/masks.h"
#include "support/reference.h"

namespace karvel {
namespace {

using Lines = std::vector<Polyline>;

cv::Mat row_of_ink(int cols, int from, int to) {
  cv::Mat m = cv::Mat::zeros(3, cols, CV_8U);
  for (int x = from; x <= to; ++x) m.at<uchar>(0, x) = 1;
  return m;
}

TEST(Merging, FewerThanTwoPolylinesComeBackAsTheyAre) {
  const Lines one{{{1, 1}, {1, 1}, {2, 2}}};
  const Lines single_point{{{4, 4}}};
  const cv::Mat empty_mask;  // never read on this road
  EXPECT_EQ(merge_nearby_polylines({}, empty_mask), Lines{});
  EXPECT_EQ(merge_nearby_polylines(one, empty_mask), one);
  EXPECT_EQ(merge_nearby_polylines(single_point, empty_mask), single_point);
  EXPECT_EQ(merge_nearby_polylines_virtual(one), one);
  EXPECT_EQ(merge_nearby_polylines_virtual(single_point), single_point);
}

TEST(Merging, VirtualJoinsInTheFirstOrientationWithAConnector) {
  const Lines in{{{0, 0}, {10, 0}}, {{15, 0}, {20, 0}}};
  EXPECT_EQ(merge_nearby_polylines_virtual(in),
            (Lines{{{0, 0}, {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {20, 0}}}));
}

TEST(Merging, MaskedJoinNeedsEnoughSupport) {
  const Lines in{{{0, 0}, {10, 0}}, {{15, 0}, {20, 0}}};
  const Lines joined{{{0, 0}, {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {20, 0}}};
  // Two ink pixels of the six samples (10, 0) .. (15, 0): 2/6 >= 0.3.
  EXPECT_EQ(merge_nearby_polylines(in, row_of_ink(25, 10, 11)), joined);
  // One is not enough; orientation 3 (last to last, exactly at the reach) then
  // reads (10, 0) .. (20, 0): one hit of eleven, refused too.
  EXPECT_EQ(merge_nearby_polylines(in, row_of_ink(25, 10, 10)), in);
  // Support only along orientation 3's run joins that one instead.
  EXPECT_EQ(merge_nearby_polylines(in, row_of_ink(25, 16, 20)),
            (Lines{{{0, 0}, {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0},
                    {19, 0}, {20, 0}, {15, 0}}}));
}

TEST(Merging, ReachIsInclusive) {
  const Lines in{{{0, 0}, {5, 0}}, {{9, 3}, {30, 3}}};  // gap exactly 5
  EXPECT_EQ(merge_nearby_polylines_virtual(in, 5.0).size(), 1u);
  EXPECT_EQ(merge_nearby_polylines_virtual(in, 4.999).size(), 2u);
  const cv::Mat ink = cv::Mat::ones(5, 40, CV_8U);
  EXPECT_EQ(merge_nearby_polylines(in, ink, 5.0).size(), 1u);
  EXPECT_EQ(merge_nearby_polylines(in, ink, 4.999).size(), 2u);
}

TEST(Merging, ZeroReach) {
  const Lines in{{{0, 0}, {3, 0}, {3, 0}}, {{3, 0}, {6, 0}}, {{9, 9}, {9, 9}}, {{1, 1}}};
  EXPECT_EQ(merge_nearby_polylines_virtual(in, 0.0), in);  // copies, no cleanup
  // The masked variant joins coinciding ends and cleans every line.
  EXPECT_EQ(merge_nearby_polylines(in, cv::Mat::zeros(10, 10, CV_8U), 0.0), (Lines{{{0, 0}, {3, 0}, {6, 0}}}));
}

TEST(Merging, CloserUnsupportedPairDoesNotBlockAFartherSupportedOne) {
  cv::Mat ink = cv::Mat::zeros(10, 40, CV_8U);
  for (int x = 20; x <= 28; ++x) ink.at<uchar>(5, x) = 1;
  // Line 0 ends at (10, 5); line 1 starts 4 px away off the ink; line 2 starts
  // 8 px away along the ink from line 1's far end.
  const Lines in{{{0, 5}, {10, 5}}, {{14, 0}, {20, 5}}, {{28, 5}, {35, 5}}};
  const Lines out = merge_nearby_polylines(in, ink, 10.0, 0.3, 1);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], in[0]);
  EXPECT_EQ(out[1].front(), (Point{14, 0}));
  EXPECT_EQ(out[1].back(), (Point{35, 5}));
}

TEST(Merging, JoinedLineGoesLastAndCanBeJoinedAgain) {
  const Lines in{{{0, 0}, {4, 0}}, {{20, 0}, {30, 0}}, {{6, 0}, {15, 0}}};
  EXPECT_EQ(merge_nearby_polylines_virtual(in, 40.0, 1),
            (Lines{{{20, 0}, {30, 0}}, {{0, 0}, {4, 0}, {5, 0}, {6, 0}, {15, 0}}}));
  const Lines two = merge_nearby_polylines_virtual(in, 40.0, 2);
  // The closest ends are then line 0's first (20, 0) and the joined line's last
  // (15, 0): both taken backwards.
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].front(), (Point{30, 0}));
  EXPECT_EQ(two[0].back(), (Point{0, 0}));
}

TEST(Merging, NoPassesStillFiltersAndCleans) {
  const Lines in{{{0, 0}, {0, 0}, {1, 0}}, {{5, 5}}, {{7, 7}, {7, 7}}};
  EXPECT_EQ(merge_nearby_polylines_virtual(in, 40.0, 0), (Lines{{{0, 0}, {1, 0}}}));
  EXPECT_EQ(merge_nearby_polylines(in, cv::Mat::ones(3, 3, CV_8U), 10.0, 0.3, -1), (Lines{{{0, 0}, {1, 0}}}));
}

TEST(Merging, CloseEndsAreSupportedOffTheInkAndRatioBounds) {
  const Lines near{{{0, 0}, {10, 0}}, {{11.5, 1.9}, {20, 2}}};  // steps 1
  EXPECT_EQ(merge_nearby_polylines(near, cv::Mat::zeros(5, 30, CV_8U)).size(), 1u);
  const Lines gap{{{0, 0}, {10, 0}}, {{16, 0}, {30, 0}}};
  EXPECT_EQ(merge_nearby_polylines(gap, cv::Mat::zeros(5, 40, CV_8U), 10.0, 0.0).size(), 1u);
  EXPECT_EQ(merge_nearby_polylines(gap, cv::Mat::ones(5, 40, CV_8U), 10.0, 1.01).size(), 2u);
}

TEST(Merging, SupportSamplesRoundHalvesToEven) {
  // From (0, 0) to (4, 2) the samples read rows 0, 0, 1, 2, 2: only those
  // pixels are ink, so every sample hits and a ratio of 1 passes.
  cv::Mat ink = cv::Mat::zeros(5, 8, CV_8U);
  for (Pixel p : {Pixel{0, 0}, Pixel{1, 0}, Pixel{2, 1}, Pixel{3, 2}, Pixel{4, 2}}) ink.at<uchar>(p.y, p.x) = 1;
  const Lines in{{{-3, 0}, {0, 0}}, {{4, 2}, {7, 2}}};
  EXPECT_EQ(merge_nearby_polylines(in, ink, 10.0, 1.0, 1).size(), 1u);
  ink.at<uchar>(1, 1) = 1;
  ink.at<uchar>(0, 1) = 0;  // (1, 0.5) must read row 0, not row 1
  EXPECT_EQ(merge_nearby_polylines(in, ink, 10.0, 1.0, 1).size(), 2u);
}

TEST(Merging, InputIsLeftAlone) {
  const Lines in{{{0, 0}, {10, 0}}, {{15, 0}, {20, 0}}, {{20, 1}, {25, 1}}};
  const Lines copy = in;
  merge_nearby_polylines_virtual(in);
  merge_nearby_polylines(in, cv::Mat::ones(5, 30, CV_8U));
  EXPECT_EQ(in, copy);
}

TEST(Merging, MalformedInputIsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Lines bad{{{0, 0}, {nan, 0}}, {{3, 0}, {5, 0}}};
  EXPECT_THROW(merge_nearby_polylines_virtual(bad), ExtractionError);
  EXPECT_THROW(merge_nearby_polylines(bad, cv::Mat::ones(5, 5, CV_8U)), ExtractionError);
  const Lines ok{{{0, 0}, {1, 0}}, {{5, 0}, {6, 0}}};
  EXPECT_THROW(merge_nearby_polylines_virtual(ok, nan), ExtractionError);
  // An empty mask has nothing to read once a connector must be tested.
  EXPECT_THROW(merge_nearby_polylines(ok, cv::Mat()), ExtractionError);
  EXPECT_THROW(merge_nearby_polylines(ok, cv::Mat(0, 7, CV_8U)), ExtractionError);
  // ... but only then: ends out of reach, or close enough to need no sample.
  const Lines far{{{0, 0}, {1, 0}}, {{50, 0}, {60, 0}}};
  EXPECT_EQ(merge_nearby_polylines(far, cv::Mat()), far);
  EXPECT_EQ(merge_nearby_polylines({{{0, 0}, {1, 0}}, {{2, 1}, {6, 0}}}, cv::Mat()).size(), 1u);
  EXPECT_THROW(merge_nearby_polylines(ok, cv::Mat::zeros(4, 4, CV_8UC3)), ExtractionError);
}

TEST(Merging, SameAsTheLiteralVersionsOnRandomPolylines) {
  std::mt19937 rng(314);
  std::uniform_real_distribution<double> coord(-5.0, 45.0), jitter(-4.0, 4.0);
  std::uniform_int_distribution<int> count(0, 14), len(1, 5), passes(-1, 30), snap(0, 4);
  const double gaps[] = {10.0, 40.0, 0.0, 3.0, 6.5, -7.0};
  const double ratios[] = {0.3, 0.0, 0.6, 1.0};
  int joined = 0;
  for (int round = 0; round < 120; ++round) {
    std::uniform_int_distribution<int> ink_px(0, 1);
    cv::Mat ink = cv::Mat::zeros(40, 40, CV_8U);
    for (int k = 0; k < 8; ++k) {
      cv::line(ink, {int(coord(rng)), int(coord(rng))}, {int(coord(rng)), int(coord(rng))}, cv::Scalar(1), 3);
    }
    Lines in;
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
      Polyline l;
      Point p{coord(rng), coord(rng)};
      if (snap(rng) == 0) p = {std::floor(p.x), std::floor(p.y)};
      const int m = len(rng);
      for (int k = 0; k < m; ++k) {
        l.push_back(p);
        if (snap(rng) != 1) p = {p.x + jitter(rng), p.y + jitter(rng)};
      }
      in.push_back(l);
    }
    const double g = gaps[round % 6];
    const double r = ratios[round % 4];
    const int ps = passes(rng);
    const Lines v = merge_nearby_polylines_virtual(in, g, ps);
    ASSERT_EQ(v, reference::merge_nearby_polylines_virtual(in, g, ps)) << round;
    const Lines m = merge_nearby_polylines(in, ink, g, r, ps);
    ASSERT_EQ(m, reference::merge_nearby_polylines(in, ink, g, r, ps)) << round;
    joined += m.size() + 1 < in.size();
  }
  EXPECT_GT(joined, 10);
}

// Whole-pixel ends make many equal gaps, across passes too: the first line, then
// the second, then the orientation must decide exactly as the pass-by-pass scan.
TEST(Merging, SameAsTheLiteralVersionsWhenGapsTie) {
  std::mt19937 rng(2718);
  std::uniform_int_distribution<int> coord(-2, 21), step(-3, 3), count(2, 11), len(1, 4), passes(-1, 9);
  const double gaps[] = {10.0, 3.0, 0.0, 5.0, 2.0, 40.0, -4.0, 1.5};
  const double ratios[] = {0.3, 0.0, 0.5, 1.0, 0.75};
  int joined = 0;
  for (int round = 0; round < 300; ++round) {
    cv::Mat ink = cv::Mat::zeros(20, 20, CV_8U);
    for (int k = 0; k < 4; ++k) {
      cv::line(ink, {coord(rng), coord(rng)}, {coord(rng), coord(rng)}, cv::Scalar(1), 1 + round % 3);
    }
    Lines in;
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
      Polyline l;
      Point p{double(coord(rng)), double(coord(rng))};
      const int m = len(rng);
      for (int k = 0; k < m; ++k) {
        l.push_back(p);
        p = {p.x + step(rng), p.y + step(rng)};
      }
      in.push_back(l);
    }
    const double g = gaps[round % 8];
    const double r = ratios[round % 5];
    const int ps = passes(rng);
    ASSERT_EQ(merge_nearby_polylines_virtual(in, g, ps), reference::merge_nearby_polylines_virtual(in, g, ps))
        << round;
    ASSERT_EQ(merge_nearby_polylines(in, ink, g, r, ps), reference::merge_nearby_polylines(in, ink, g, r, ps))
        << round;
    joined += merge_nearby_polylines_virtual(in, g, ps).size() + 1 < in.size();
  }
  EXPECT_GT(joined, 50);
}

}  // namespace
}  // namespace karvel
