/*
 * Checks two operations on 8-bit masks: finding a path through ink between two pixels, and joining
 * skeleton strokes whose ends lie close together. Hand-drawn masks fix the limits, such as a gap
 * of exactly 8 px. Seeded random masks then go through both the tested functions and their
 * counterparts in the reference namespace, whose results must match exactly, and counters require
 * enough rounds to give a real path or join.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "calibration/dornel_core.h"
#include "support/masks.h"
#include "support/reference.h"

namespace karvel {
namespace {

using testing::mask_from_pixels;
using testing::mask_from_text;

// Size and type come first because OpenCV's != needs matching arrays; the && stops before it when
// they differ.
bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a != b) == 0;
}

// Equal ends are settled before mask, bounds or margin count: (-3, 9) lies outside the inkless 4x4
// image, and a negative margin throws when the ends differ.
TEST(CenteredPath, StartEqualToEndNeedsNothingElse) {
  const cv::Mat none = cv::Mat::zeros(4, 4, CV_8U);
  EXPECT_EQ(shortest_centered_path_in_mask(none, {-3, 9}, {-3, 9}), (PixelPath{Pixel{-3, 9}}));
  EXPECT_EQ(shortest_centered_path_in_mask(none, {1, 1}, {1, 1}, -5), (PixelPath{Pixel{1, 1}}));
}

TEST(CenteredPath, NeighboursInARow) {
  const cv::Mat m = mask_from_text({"....", ".##.", "...."});
  EXPECT_EQ(shortest_centered_path_in_mask(m, {1, 1}, {2, 1}), (PixelPath{{1, 1}, {2, 1}}));
}

TEST(CenteredPath, LongDetourExceedsTheLengthCap) {
  const cv::Mat u = mask_from_text({
      "#.#",
      "#.#",
      "#.#",
      "###",
  });
  EXPECT_FALSE(shortest_centered_path_in_mask(u, {0, 0}, {2, 0}).has_value());
  const auto wide = shortest_centered_path_in_mask(u, {0, 0}, {2, 0}, 12, 4.0);
  EXPECT_EQ(wide, (PixelPath{{0, 0}, {0, 1}, {0, 2}, {1, 3}, {2, 2}, {2, 1}, {2, 0}}));
}

TEST(CenteredPath, EndOffTheInkOrOutsideTheImageGivesNone) {
  const cv::Mat m = mask_from_text({"##.", "###"});
  EXPECT_FALSE(shortest_centered_path_in_mask(m, {0, 0}, {2, 0}).has_value());
  EXPECT_FALSE(shortest_centered_path_in_mask(m, {0, 0}, {3, 1}).has_value());
  EXPECT_FALSE(shortest_centered_path_in_mask(m, {-1, 0}, {1, 1}).has_value());
}

// Both ends lie on row 2, the edge of the band. A path hugging that edge would score 0 here, so
// the count proves a move inwards to row 4.
TEST(CenteredPath, KeepsToTheMiddleOfTheStroke) {
  cv::Mat m = cv::Mat::zeros(9, 20, CV_8U);
  m.rowRange(2, 7).setTo(1);  // rows 2..6, middle row 4
  const auto path = shortest_centered_path_in_mask(m, {1, 2}, {18, 2}, 12, 2.5);
  ASSERT_TRUE(path.has_value());
  int on_middle = 0;
  for (const Pixel& p : *path) on_middle += p.y == 4;
  EXPECT_GT(on_middle, 8);
}

TEST(CenteredPath, NegativeMarginIsRefused) {
  const cv::Mat m = mask_from_text({"###"});
  EXPECT_THROW(shortest_centered_path_in_mask(m, {0, 0}, {2, 0}, -1), ExtractionError);
}

// Two strokes on row 5 whose facing ends lie `gap` columns apart, the second
// `drop` rows lower, over a band of support ink.
cv::Mat two_strokes(int gap, int drop) {
  cv::Mat sk = cv::Mat::zeros(14, 40, CV_8U);
  cv::line(sk, {2, 5}, {10, 5}, cv::Scalar(1));
  cv::line(sk, {10 + gap, 5 + drop}, {30, 5 + drop}, cv::Scalar(1));
  return sk;
}

// The ends (10, 5) and (18, 5) are 8 px apart, and the limit is inclusive. One row of drop makes
// the squared distance 65. The support covers both strokes, so distance alone decides.
TEST(Bridging, JoinsExactlyAtTheGapAndNotBeyond) {
  cv::Mat support = cv::Mat::zeros(14, 40, CV_8U);
  support.rowRange(3, 9).setTo(1);
  const cv::Mat joined = bridge_nearby_skeleton_gaps(two_strokes(8, 0), support);  // d2 = 64
  for (int x = 11; x < 18; ++x) EXPECT_EQ(joined.at<uchar>(5, x), 1) << x;
  const cv::Mat apart = two_strokes(8, 1);  // d2 = 65
  EXPECT_TRUE(same_pixels(bridge_nearby_skeleton_gaps(apart, support), apart));
}

TEST(Bridging, NeverJoinsTheEndsOfOneComponent) {
  cv::Mat sk = cv::Mat::zeros(12, 12, CV_8U);
  cv::rectangle(sk, {2, 2}, {8, 8}, cv::Scalar(1));
  sk.at<uchar>(2, 5) = 0;  // an arc whose ends lie 2 px apart
  const cv::Mat support = cv::Mat::ones(12, 12, CV_8U);
  EXPECT_TRUE(same_pixels(bridge_nearby_skeleton_gaps(sk, support), sk));
}

// Joining C to A uses up the end (10, 5), so B, also 4 px from it, finds it taken. B and C are 8
// px apart, within the default gap, but C's end is spent as well.
TEST(Bridging, EqualGapsGoToTheFirstCandidateAndEachEndIsUsedOnce) {
  cv::Mat sk = cv::Mat::zeros(20, 24, CV_8U);
  cv::line(sk, {0, 5}, {6, 5}, cv::Scalar(1));     // C, end (6, 5)
  cv::line(sk, {10, 5}, {10, 15}, cv::Scalar(1));  // A, end (10, 5): 4 px from both
  cv::line(sk, {14, 5}, {20, 5}, cv::Scalar(1));   // B, end (14, 5)
  const cv::Mat out = bridge_nearby_skeleton_gaps(sk, cv::Mat::ones(20, 24, CV_8U));
  for (int x = 7; x <= 9; ++x) EXPECT_EQ(out.at<uchar>(5, x), 1);
  for (int x = 11; x <= 13; ++x) EXPECT_EQ(out.at<uchar>(5, x), 0);
}

TEST(Bridging, NothingToJoinGivesTheNormalisedCopy) {
  const cv::Mat support = cv::Mat::ones(12, 12, CV_8U);
  cv::Mat ring = cv::Mat::zeros(12, 12, CV_8U);
  cv::rectangle(ring, {2, 2}, {8, 8}, cv::Scalar(1));
  cv::Mat stroke = cv::Mat::zeros(12, 12, CV_8U);
  cv::line(stroke, {1, 1}, {9, 4}, cv::Scalar(1));
  for (const cv::Mat& sk : {cv::Mat(cv::Mat::zeros(12, 12, CV_8U)), ring, stroke}) {
    EXPECT_TRUE(same_pixels(bridge_nearby_skeleton_gaps(sk, support), sk));
  }
  // Ink of 255 comes back as 1, so callers can't expect their own ink value in the result.
  EXPECT_TRUE(same_pixels(bridge_nearby_skeleton_gaps(stroke * 255, support), stroke));
}

TEST(Bridging, ZeroGapJoinsNothing) {
  cv::Mat support = cv::Mat::ones(14, 40, CV_8U);
  const cv::Mat sk = two_strokes(2, 0);
  EXPECT_TRUE(same_pixels(bridge_nearby_skeleton_gaps(sk, support, 0.0), sk));
}

// The gap is validated only once there is a pair to measure: a single stroke returns unchanged
// even with an infinite gap.
TEST(Bridging, NonFiniteGapIsRefusedOnlyWhenTwoPartsHaveEnds) {
  const cv::Mat support = cv::Mat::ones(14, 40, CV_8U);
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_THROW(bridge_nearby_skeleton_gaps(two_strokes(3, 0), support, inf), ExtractionError);
  EXPECT_THROW(bridge_nearby_skeleton_gaps(two_strokes(3, 0), support, std::nan("")), ExtractionError);
  cv::Mat one = cv::Mat::zeros(14, 40, CV_8U);
  cv::line(one, {2, 5}, {10, 5}, cv::Scalar(1));
  EXPECT_TRUE(same_pixels(bridge_nearby_skeleton_gaps(one, support, inf), one));
}

TEST(Bridging, SupportOfAnotherSizeIsRefused) {
  EXPECT_THROW(bridge_nearby_skeleton_gaps(two_strokes(3, 0), cv::Mat::ones(14, 39, CV_8U)), ExtractionError);
}

// Seven gaps and five ratios share no common factor, so the first 35 rounds meet each pairing
// once. The uncut ink serves as support, which leaves ink under the places where the strokes were
// cut.
TEST(Bridging, SameAsTheLiteralVersionOnRandomMasks) {
  std::mt19937 rng(77);
  const double gaps[] = {8.0, 3.0, 12.5, 10.5, 0.0, -6.0, 20.0};
  const double ratios[] = {0.35, 0.05, 0.6, 0.0, 1.2};
  int bridged = 0;
  for (int round = 0; round < 40; ++round) {
    cv::Mat ink = testing::random_stroke_mask(rng, 48, 56, 3 + round % 6);
    // Cut the strokes so that the skeleton falls into pieces with gaps.
    cv::Mat cut = ink.clone();
    std::uniform_int_distribution<int> at(0, 55);
    for (int k = 0; k < 4; ++k) cv::line(cut, {at(rng), 0}, {at(rng), 47}, cv::Scalar(0), 1 + k % 3);
    const cv::Mat sk = mask_to_skeleton(cut);
    const double g = gaps[round % 7];
    const double r = ratios[round % 5];
    const cv::Mat out = bridge_nearby_skeleton_gaps(sk, ink, g, r);
    ASSERT_TRUE(same_pixels(out, reference::bridge_nearby_skeleton_gaps(sk, ink, g, r))) << round;
    bridged += !same_pixels(out, sk);
  }
  EXPECT_GT(bridged, 10);  // the comparison covers real joins, not only copies
}

TEST(CenteredPath, SameAsTheLiteralVersionOnRandomMasks) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> coord(-1, 30), margin(0, 14);
  std::uniform_real_distribution<double> factor(0.5, 4.0);
  int found = 0;
  for (int round = 0; round < 300; ++round) {
    const cv::Mat ink = testing::random_stroke_mask(rng, 30, 30, 2 + round % 5);
    const std::vector<Pixel> on = testing::ink_pixels(ink);
    // About one pick in eight (a draw of -1 to 2 out of -1 to 30) takes arbitrary coordinates,
    // possibly just outside the image; the others land on ink.
    const auto pick = [&]() {
      if (on.empty() || coord(rng) < 3) return Pixel{coord(rng), coord(rng)};
      return on[std::uniform_int_distribution<std::size_t>(0, on.size() - 1)(rng)];
    };
    const Pixel a = pick(), b = pick();
    const int m = margin(rng);
    const double f = factor(rng);
    const auto path = shortest_centered_path_in_mask(ink, a, b, m, f);
    ASSERT_EQ(path, reference::shortest_centered_path_in_mask(ink, a, b, m, f)) << round;
    // Two empty results also compare equal, so only paths longer than three pixels count as proof.
    found += path && path->size() > 3;
  }
  EXPECT_GT(found, 30);
}

}  // namespace
}  // namespace karvel
