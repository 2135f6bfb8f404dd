/*
 * Checks how skeleton images are turned into walks, branch polylines and one main line, first on
 * small drawings whose results can be followed by hand, then on random ones against the reference
 * versions. Points are written (x, y), while OpenCV's at() takes (row, column). Many expected
 * lists also fix the order of the output and the direction of each line, so a change in how ties
 * are broken fails here even if the geometry is still right. Where smoothing applies, the expected
 * line goes through clean_extracted_polyline too.
 */
#include <gtest/gtest.h>

#include <random>

#include "calibration/dornel_core.h"
#include "support/masks.h"
#include "support/reference.h"

namespace karvel {
namespace {

using testing::mask_from_pixels;
using testing::mask_from_text;

// Built once and shared by the tests. Copies of a cv::Mat share their pixels, so a test must clone
// it before drawing on it.
const cv::Mat& plus_cross() {
  static const cv::Mat m = mask_from_text({
      "..#..",
      "..#..",
      "#####",
      "..#..",
      "..#..",
  });
  return m;
}

TEST(Tracing, EmptySkeletonOrSinglePixelGivesNothing) {
  // zeros() returns a matrix expression, so it is wrapped in cv::Mat to give both list entries one
  // type.
  for (const cv::Mat& m : {cv::Mat(cv::Mat::zeros(6, 6, CV_8U)), mask_from_pixels(6, 6, {{2, 3}})}) {
    EXPECT_TRUE(skeleton_to_component_walks(m).empty());
    EXPECT_TRUE(skeleton_to_polylines(m).empty());
    EXPECT_TRUE(skeleton_to_main_polyline(m).empty());
  }
}

TEST(Tracing, TwoNeighbouringPixels) {
  const cv::Mat m = mask_from_pixels(8, 8, {{3, 4}, {4, 4}});
  EXPECT_EQ(skeleton_to_component_walks(m), (std::vector<Polyline>{{{3, 4}, {4, 4}, {3, 4}}}));
  EXPECT_EQ(skeleton_to_polylines(m), (std::vector<Polyline>{{{3, 4}, {4, 4}}}));
  EXPECT_EQ(skeleton_to_main_polyline(m), (std::vector<Polyline>{{{3, 4}, {4, 4}}}));
  // A walk within the tolerance of its root shrinks to the root twice, length 0.
  EXPECT_EQ(skeleton_to_component_walks(m, 1.5), (std::vector<Polyline>{{{3, 4}, {3, 4}}}));
  // The shrunken walk has length 0, below the minimum of 0.1, so it is dropped.
  EXPECT_TRUE(skeleton_to_component_walks(m, 1.5, 0.1).empty());
}

// The run is 2 px long. A minimum of 2.0 keeps it and 2.5 drops it, so a line exactly as long as
// the minimum stays.
TEST(Tracing, StraightRunAndTheLengthFilterEdge) {
  const cv::Mat m = mask_from_text({"###."});
  EXPECT_EQ(skeleton_to_component_walks(m), (std::vector<Polyline>{{{0, 0}, {1, 0}, {2, 0}, {1, 0}, {0, 0}}}));
  EXPECT_EQ(skeleton_to_polylines(m, 0.0, 2.0), (std::vector<Polyline>{{{0, 0}, {1, 0}, {2, 0}}}));
  EXPECT_TRUE(skeleton_to_polylines(m, 0.0, 2.5).empty());
}

TEST(Tracing, TwoByTwoBlockIsARing) {
  const cv::Mat m = mask_from_text({"##", "##"});
  // Four side links, each passed twice, make eight steps and nine points. The diagonals are not
  // links, since both of their ends already meet through a side neighbour.
  EXPECT_EQ(skeleton_to_component_walks(m),
            (std::vector<Polyline>{{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}));
  // The ring (0,0) (1,0) (1,1) (0,1) (0,0), five points, smoothed by the cleaning.
  const Polyline ring{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  EXPECT_EQ(skeleton_to_polylines(m), (std::vector<Polyline>{clean_extracted_polyline(ring)}));
  // The main line ends at (1,1), two steps from the root and the farthest pixel of the ring.
  EXPECT_EQ(skeleton_to_main_polyline(m), (std::vector<Polyline>{{{0, 0}, {1, 0}, {1, 1}}}));
}

TEST(Tracing, PlusCross) {
  const std::vector<Polyline> walks = skeleton_to_component_walks(plus_cross());
  ASSERT_EQ(walks.size(), 1u);
  // Nine pixels joined by eight links: 2 * 8 + 1 = 17 points.
  EXPECT_EQ(walks[0].size(), 17u);
  EXPECT_EQ(walks[0].front(), (Point{0, 2}));
  EXPECT_EQ(walks[0].back(), (Point{0, 2}));
  // Branches are cut at the junction, and each of the four keeps (2,2) as an end so that they
  // still meet.
  EXPECT_EQ(skeleton_to_polylines(plus_cross()), (std::vector<Polyline>{{{0, 2}, {1, 2}, {2, 2}},
                                                                        {{2, 0}, {2, 1}, {2, 2}},
                                                                        {{2, 2}, {3, 2}, {4, 2}},
                                                                        {{2, 2}, {2, 3}, {2, 4}}}));
  // Any two arm ends are 4 px apart along the cross. The tie goes to (0,2) and (2,0), the first
  // two by x and then y.
  const Polyline line{{0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}};
  EXPECT_EQ(skeleton_to_main_polyline(plus_cross()), (std::vector<Polyline>{clean_extracted_polyline(line)}));
}

TEST(Tracing, PlusCrossWithAHint) {
  const Polyline from_right{{4, 2}, {3, 2}, {2, 2}, {1, 2}, {0, 2}};
  // The hint is 0.3 px from the end (4,2), so it picks the root but is not added as a point.
  EXPECT_EQ(skeleton_to_main_polyline(plus_cross(), Point{4.3, 2.0}),
            (std::vector<Polyline>{clean_extracted_polyline(from_right)}));
  Polyline with_hint = from_right;
  // This hint is 2 px from the root, so it becomes the first point, ahead of the cleaning.
  with_hint.insert(with_hint.begin(), Point{6.0, 2.0});
  const auto out = skeleton_to_main_polyline(plus_cross(), Point{6.0, 2.0});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out, (std::vector<Polyline>{clean_extracted_polyline(with_hint)}));
  EXPECT_EQ(out[0].front(), (Point{6.0, 2.0}));
  // Exactly 0.75 px adds nothing.
  EXPECT_EQ(skeleton_to_main_polyline(plus_cross(), Point{4.75, 2.0}),
            (std::vector<Polyline>{clean_extracted_polyline(from_right)}));
}

TEST(Tracing, IsolatedPixelBesideARun) {
  cv::Mat m = cv::Mat::zeros(8, 12, CV_8U);
  // Row 5, column 0 is the point (0,5), which has the lowest x of all the pixels. Without a hint
  // the main line comes out empty despite the run.
  m.at<uchar>(5, 0) = 1;
  for (int x = 3; x <= 9; ++x) m.at<uchar>(0, x) = 1;
  EXPECT_TRUE(skeleton_to_main_polyline(m).empty());
  // The hint lies 0.5 px from (9,0), so the line starts on that pixel and runs back to (3,0).
  const auto hinted = skeleton_to_main_polyline(m, Point{9.0, 0.5});
  ASSERT_EQ(hinted.size(), 1u);
  EXPECT_EQ(hinted[0].front(), (Point{9, 0}));
  EXPECT_EQ(hinted[0].back(), (Point{3, 0}));
  const auto walks = skeleton_to_component_walks(m);
  ASSERT_EQ(walks.size(), 1u);
  EXPECT_EQ(walks[0].size(), 13u);
  const auto lines = skeleton_to_polylines(m);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].front(), (Point{3, 0}));
  EXPECT_EQ(lines[0].back(), (Point{9, 0}));
}

// A ring has no end points, so the line goes to the pixel farthest from the root: 5 + 10 + 5 = 20
// steps from (7,2) either way, close to (7,12).
TEST(Tracing, RingWithAHintRunsHalfWayRound) {
  cv::Mat m = cv::Mat::zeros(20, 20, CV_8U);
  cv::rectangle(m, {2, 2}, {12, 12}, cv::Scalar(1));  // a square ring, 40 pixels
  const auto out = skeleton_to_main_polyline(m, Point{7.0, 1.0});
  ASSERT_EQ(out.size(), 1u);
  const auto raw = reference::skeleton_to_main_polyline(m, Point{7.0, 1.0}, 0.0, 0.0, nullptr);
  EXPECT_EQ(out, raw);
  EXPECT_EQ(out[0].front(), (Point{7.0, 1.0}));  // the hint lies 1 px from the root (7, 2)
  EXPECT_NEAR(out[0].back().x, 7.0, 1.0);
  EXPECT_NEAR(out[0].back().y, 12.0, 1.0);
}

// The end points of the separate line rule out the half-way result of a lone ring, yet none can be
// reached from the root, so nothing is returned.
TEST(Tracing, HintOnARingWhileOtherEndPointsLieElsewhere) {
  cv::Mat m = cv::Mat::zeros(20, 30, CV_8U);
  cv::rectangle(m, {2, 2}, {8, 8}, cv::Scalar(1));
  cv::line(m, {15, 5}, {25, 5}, cv::Scalar(1));
  EXPECT_TRUE(skeleton_to_main_polyline(m, Point{5.0, 2.0}).empty());
}

TEST(Tracing, LongBranchNeedsNoDeepCalls) {
  // A serpentine of about 30 000 pixels in one part.
  cv::Mat m = cv::Mat::zeros(301, 200, CV_8U);
  // Full rows alternate with single linking pixels, at the right edge and then the left, which
  // makes one unbranched path. One nested call per pixel would go about 30 000 deep.
  for (int row = 0; row < 301; row += 2) {
    m.row(row).setTo(1);
    if (row + 2 < 301) m.at<uchar>(row + 1, (row / 2) % 2 == 0 ? 199 : 0) = 1;
  }
  const int n = cv::countNonZero(m);
  const auto walks = skeleton_to_component_walks(m);
  ASSERT_EQ(walks.size(), 1u);
  // An unbranched path of n pixels has n - 1 links, each walked both ways, hence 2n - 1 points.
  EXPECT_EQ(walks[0].size(), static_cast<std::size_t>(2 * n - 1));
  const auto lines = skeleton_to_polylines(m);
  ASSERT_EQ(lines.size(), 1u);
  const auto main_line = skeleton_to_main_polyline(m);
  ASSERT_EQ(main_line.size(), 1u);
  EXPECT_EQ(main_line[0].front(), (Point{0, 0}));
  EXPECT_GT(polyline_length(main_line[0]), 0.95 * n);  // end to end, corners smoothed
}

TEST(Tracing, SupportMaskOfAnotherSizeOrNonFiniteHintIsRefused) {
  const cv::Mat sk = mask_from_text({"###."});
  // The skeleton is 1 x 4. This mask differs in rows, the next one in columns.
  EXPECT_THROW(skeleton_to_polylines(sk, 0, 0, cv::Mat::zeros(2, 4, CV_8U)), ExtractionError);
  EXPECT_THROW(skeleton_to_main_polyline(sk, std::nullopt, 0, 0, cv::Mat::zeros(1, 5, CV_8U)), ExtractionError);
  EXPECT_THROW(skeleton_to_main_polyline(sk, Point{std::nan(""), 0.0}), ExtractionError);
}

TEST(Tracing, SameAsTheLiteralVersionsOnRandomSkeletons) {
  std::mt19937 rng(2024);
  // The range goes past the edges of the masks, so some hints can fall outside the image.
  std::uniform_real_distribution<double> hint_coord(-3.0, 50.0);
  const double simplify[] = {0.0, -1.0, 0.7, 1.5, 3.0};
  const double min_len[] = {0.0, 2.0, 5.0, 12.0};
  for (int round = 0; round < 60; ++round) {
    const cv::Mat ink = testing::random_stroke_mask(rng, 36 + round % 10, 44, 1 + round % 7);
    // Skeletons of drawings, and raw pixel soups with rings and junctions.
    const cv::Mat sk = round % 3 == 2 ? testing::random_sparse_mask(rng, 30, 30, 0.35) : mask_to_skeleton(ink);
    // The support must have the size of the skeleton, so the 30 x 30 soups get a full mask of
    // their own.
    const cv::Mat support = round % 3 == 2 ? cv::Mat(cv::Mat::ones(30, 30, CV_8U)) : ink;
    // The two indices run through all 20 pairs of tolerance and minimum length in 20 rounds, so 60
    // rounds meet each pair three times.
    const double s = simplify[round % 5];
    const double l = min_len[(round / 5) % 4];
    ASSERT_EQ(skeleton_to_component_walks(sk, s, l), reference::skeleton_to_component_walks(sk, s, l)) << round;
    ASSERT_EQ(skeleton_to_polylines(sk, s, l), reference::skeleton_to_polylines(sk, s, l, nullptr)) << round;
    ASSERT_EQ(skeleton_to_polylines(sk, s, l, support), reference::skeleton_to_polylines(sk, s, l, &support))
        << round;
    std::optional<Point> hint;
    // Braces evaluate left to right, so x is drawn before y. An extra draw anywhere in the loop
    // changes the inputs of the later rounds.
    if (round % 2) hint = Point{hint_coord(rng), hint_coord(rng)};
    ASSERT_EQ(skeleton_to_main_polyline(sk, hint, s, l), reference::skeleton_to_main_polyline(sk, hint, s, l, nullptr))
        << round;
    ASSERT_EQ(skeleton_to_main_polyline(sk, hint, s, l, support),
              reference::skeleton_to_main_polyline(sk, hint, s, l, &support))
        << round;
  }
}

}  // namespace
}  // namespace karvel
