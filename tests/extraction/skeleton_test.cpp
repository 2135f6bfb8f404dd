/*
 * Checks the chain from mask to skeleton, from skeleton to pixel graph, and from graph to shortest
 * path. Small text masks fix the rules by hand: which pixels survive, in which order neighbours
 * are listed and which of several equal paths is taken. Random masks then compare each step with
 * its plain counterpart in karvel::reference. Neighbour order matters throughout, because the path
 * search settles ties by it.
 */
#include <gtest/gtest.h>

#include <random>

#include "calibration/dornel_core.h"
#include "support/masks.h"
#include "support/reference.h"

namespace karvel {
namespace {

using testing::ink_pixels;
using testing::mask_from_pixels;
using testing::mask_from_text;

// Size and type are compared first because the pixel comparison needs matching matrices; the short
// circuit turns a mismatch into false instead of an OpenCV error.
bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a != b) == 0;
}

TEST(MaskToSkeleton, AllBackgroundGivesZerosOfTheSameSize) {
  const cv::Mat sk = mask_to_skeleton(cv::Mat::zeros(7, 9, CV_8U));
  EXPECT_EQ(sk.rows, 7);
  EXPECT_EQ(sk.cols, 9);
  EXPECT_EQ(sk.type(), CV_8U);
  EXPECT_EQ(cv::countNonZero(sk), 0);
}

TEST(MaskToSkeleton, ScaleAndDepthOfTheMaskDoNotMatter) {
  const cv::Mat m01 = mask_from_text({
      "..........",
      ".######...",
      ".######...",
      ".#########",
      "....####..",
      "..........",
  });
  const cv::Mat expected = mask_to_skeleton(m01);
  // Guards the comparisons below: if the skeleton came out blank, they could all agree without
  // showing anything.
  ASSERT_GT(cv::countNonZero(expected), 0);
  cv::Mat m255 = m01 * 255;
  cv::Mat m16;
  m01.convertTo(m16, CV_16U, 256);  // 256 must stay ink, not wrap to 0
  cv::Mat mf;
  m01.convertTo(mf, CV_32F, 255);
  EXPECT_TRUE(same_pixels(mask_to_skeleton(m255), expected));
  EXPECT_TRUE(same_pixels(mask_to_skeleton(m16), expected));
  EXPECT_TRUE(same_pixels(mask_to_skeleton(mf), expected));
}

TEST(MaskToSkeleton, FloatFractionsBelowOneAreBackgroundAfterTheCast) {
  cv::Mat m = cv::Mat::zeros(5, 7, CV_64F);
  m(cv::Rect(1, 2, 5, 1)) = 0.9;
  EXPECT_EQ(cv::countNonZero(mask_to_skeleton(m)), 0);
  m(cv::Rect(1, 2, 5, 1)) = 1.0;
  EXPECT_EQ(cv::countNonZero(mask_to_skeleton(m)), 5);
}

// The cross-shaped erosion needs ink above and below a pixel, so the line vanishes in the first
// pass. Its opening is then empty and the whole line is left over as skeleton.
TEST(MaskToSkeleton, ThinLineIsItsOwnSkeleton) {
  const cv::Mat m = mask_from_text({
      "........",
      ".######.",
      "........",
  });
  EXPECT_TRUE(same_pixels(mask_to_skeleton(m), m));
}

// The first erosion leaves only the centre, whose dilation is a cross, so the four corners are
// left over. The second erosion removes the centre, which adds it too. The diagonals are linked
// since no ink lies beside them.
TEST(MaskToSkeleton, BlockGivesCentreAndCorners) {
  const cv::Mat m = mask_from_text({
      ".....",
      ".###.",
      ".###.",
      ".###.",
      ".....",
  });
  const cv::Mat sk = mask_to_skeleton(m);
  EXPECT_TRUE(same_pixels(sk, mask_from_pixels(5, 5, {{2, 2}, {1, 1}, {3, 1}, {1, 3}, {3, 3}})));

  const SkeletonGraph g = build_skeleton_graph(sk);
  EXPECT_EQ(g.adjacency.neighbors({2, 2}), (std::vector<Pixel>{{3, 3}, {3, 1}, {1, 3}, {1, 1}}));
  for (Pixel corner : {Pixel{1, 1}, Pixel{3, 1}, Pixel{1, 3}, Pixel{3, 3}}) {
    EXPECT_EQ(g.adjacency.neighbors(corner), (std::vector<Pixel>{Pixel{2, 2}}));
  }
}

// Pixels beyond the border count as ink for the erosion, so only the right pixel goes in the first
// pass. Dilation restores it, leaving no residue, and the left pixel becomes the skeleton in the
// second pass.
TEST(MaskToSkeleton, InkAtTheImageEdgeGoesOnBeyondIt) {
  const cv::Mat m = mask_from_text({"##."});
  EXPECT_TRUE(same_pixels(mask_to_skeleton(m), mask_from_text({"#.."})));
}

TEST(MaskToSkeleton, MaskWithoutBackgroundEnds) {
  // The erosion never shrinks it (the border counts as ink); it must still end.
  cv::Mat full(6, 6, CV_8U, cv::Scalar(1));
  const cv::Mat sk = mask_to_skeleton(full);
  EXPECT_EQ(sk.size(), full.size());
  // Opening a full mask changes nothing, so no residue arises and the result is blank. The
  // reference is given a blank mask because it ends after one pass there, while a full one would
  // take it through its whole pass limit.
  EXPECT_TRUE(same_pixels(sk, reference::mask_to_skeleton(cv::Mat::zeros(6, 6, CV_8U))));
  // Grey levels without background: erosions lower the 2s, then change nothing.
  cv::Mat grey(7, 7, CV_8U, cv::Scalar(2));
  // Each erosion spreads the 1 by one horizontal or vertical step. The corners are six steps away,
  // so they are the last 2s to fall, and from then on the image stays at 1 and never becomes
  // empty.
  grey.at<uchar>(3, 3) = 1;
  const cv::Mat gsk = mask_to_skeleton(grey);
  EXPECT_EQ(gsk.size(), grey.size());
  EXPECT_EQ(gsk.at<uchar>(0, 0), 1);  // the 2s farthest from the dip leave a residue
}

TEST(MaskToSkeleton, RefusesAnEmptyOrManyChannelMask) {
  EXPECT_THROW(mask_to_skeleton(cv::Mat()), ExtractionError);
  EXPECT_THROW(mask_to_skeleton(cv::Mat::zeros(4, 4, CV_8UC3)), ExtractionError);
}

TEST(MaskToSkeleton, LeavesItsInputAlone) {
  cv::Mat m = mask_from_text({".....", ".###.", ".###.", "....."});
  const cv::Mat before = m.clone();
  mask_to_skeleton(m);
  EXPECT_TRUE(same_pixels(m, before));
}

TEST(MaskToSkeleton, SameAsTheLiteralLoopOnRandomMasks) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 40; ++round) {
    const cv::Mat m = testing::random_stroke_mask(rng, 20 + round % 30, 25 + (round * 7) % 40, 1 + round % 8);
    ASSERT_TRUE(same_pixels(mask_to_skeleton(m), reference::mask_to_skeleton(m))) << "round " << round;
    // Grey levels 0..3 are eroded and dilated as such.
    const cv::Mat grey = m * 2 + testing::random_stroke_mask(rng, m.rows, m.cols, 3);
    ASSERT_TRUE(same_pixels(mask_to_skeleton(grey), reference::mask_to_skeleton(grey))) << "grey round " << round;
    // Fractions are cut toward zero by the cast, not rounded: 0.7 is background.
    cv::Mat fractions;
    // Levels 0, 1, 2, 3 become 0, 0.7, 1.4, 2.1, which the cast cuts to 0, 0, 1, 2.
    grey.convertTo(fractions, CV_32F, 0.7);
    ASSERT_TRUE(same_pixels(mask_to_skeleton(fractions), reference::mask_to_skeleton(fractions)))
        << "fraction round " << round;
  }
}

// (0, 0) and (1, 1) touch diagonally but are already joined through (1, 0), so they are not listed
// for each other. The same rule hides (1, 1) from the outside point (2, 0).
TEST(GraphNeighbors, CornerPairIsNotLinkedWhenAnOrthogonalPixelJoinsThem) {
  const PixelSet set{{0, 0}, {1, 0}, {1, 1}};
  EXPECT_EQ(_graph_neighbors({0, 0}, set), (std::vector<Pixel>{Pixel{1, 0}}));
  EXPECT_EQ(_graph_neighbors({1, 0}, set), (std::vector<Pixel>{{0, 0}, {1, 1}}));
  EXPECT_EQ(_graph_neighbors({1, 1}, set), (std::vector<Pixel>{Pixel{1, 0}}));
  // pt need not belong to the set
  EXPECT_EQ(_graph_neighbors({2, 0}, set), (std::vector<Pixel>{{1, 0}}));
}

TEST(BuildSkeletonGraph, ImageWithoutInkGivesAnEmptyGraph) {
  const SkeletonGraph g = build_skeleton_graph(cv::Mat::zeros(4, 5, CV_8U));
  EXPECT_TRUE(g.pixels.empty());
  EXPECT_TRUE(g.adjacency.empty());
}

// The order is by x first and then by y, not row by row: (0, 5) precedes (2, 1) although it lies
// lower in the image.
TEST(BuildSkeletonGraph, PixelsComeInPixelOrder) {
  const SkeletonGraph g = build_skeleton_graph(mask_from_pixels(10, 4, {{3, 0}, {2, 9}, {0, 5}, {2, 1}}));
  EXPECT_EQ(g.pixels, (std::vector<Pixel>{{0, 5}, {2, 1}, {2, 9}, {3, 0}}));
}

TEST(BuildSkeletonGraph, RefusesAnImageOfOtherShape) {
  const int sizes[3] = {2, 2, 2};
  EXPECT_THROW(build_skeleton_graph(cv::Mat(3, sizes, CV_8U, cv::Scalar(0))), ExtractionError);
}

TEST(BuildSkeletonGraph, SameAsTheLiteralGraphOnRandomImages) {
  std::mt19937 rng(99);
  for (int round = 0; round < 30; ++round) {
    const cv::Mat m = testing::random_sparse_mask(rng, 15 + round, 20, 0.2 + 0.02 * round);
    const SkeletonGraph g = build_skeleton_graph(m);
    const reference::AdjacencyRef ref = reference::build_skeleton_graph(m);
    ASSERT_EQ(g.pixels.size(), ref.size());
    std::size_t i = 0;
    // The reference map iterates in pixel order, so stepping through g.pixels alongside it checks
    // the order as well as the contents.
    for (const auto& [p, nbrs] : ref) {
      ASSERT_EQ(g.pixels[i++], p);
      ASSERT_EQ(g.adjacency.neighbors(p), nbrs);
    }
  }
}

// The diagonal is not an edge here, so two routes of equal length remain. Neighbours to the right
// are listed before those below, which makes (1, 0) the way through.
TEST(ShortestPathPixels, ThroughABlockTakesTheFirstNeighbour) {
  const SkeletonGraph g = build_skeleton_graph(mask_from_text({"##", "##"}));
  EXPECT_EQ(shortest_path_pixels(g.adjacency, {0, 0}, {1, 1}), (PixelPath{{0, 0}, {1, 0}, {1, 1}}));
}

TEST(ShortestPathPixels, StartEqualToEndNeedsNoMap) {
  EXPECT_EQ(shortest_path_pixels(PixelAdjacency{}, {4, 7}, {4, 7}), (PixelPath{Pixel{4, 7}}));
}

TEST(ShortestPathPixels, NoneForAMissingOrUnreachableEnd) {
  const SkeletonGraph g = build_skeleton_graph(mask_from_text({"##..#", "....#"}));
  EXPECT_FALSE(shortest_path_pixels(g.adjacency, {0, 0}, {3, 1}).has_value());  // not a key
  EXPECT_FALSE(shortest_path_pixels(g.adjacency, {9, 9}, {0, 0}).has_value());
  EXPECT_FALSE(shortest_path_pixels(g.adjacency, {0, 0}, {4, 1}).has_value());  // other part
}

TEST(ShortestPathPixels, SameAsTheLiteralSearchOnRandomGraphs) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    const cv::Mat m = testing::random_sparse_mask(rng, 25, 25, 0.45);
    const SkeletonGraph g = build_skeleton_graph(m);
    const reference::AdjacencyRef ref = reference::build_skeleton_graph(m);
    // The range needs at least one pixel, as size() - 1 would wrap around at zero. A density of
    // 0.45 on 625 pixels gives about 281. The two picks may be equal or lie in separate parts, so
    // those outcomes are drawn too.
    std::uniform_int_distribution<std::size_t> pick(0, g.pixels.size() - 1);
    for (int q = 0; q < 30; ++q) {
      const Pixel a = g.pixels[pick(rng)], b = g.pixels[pick(rng)];
      ASSERT_EQ(shortest_path_pixels(g.adjacency, a, b), reference::shortest_path_pixels(ref, a, b));
    }
  }
}

}  // namespace
}  // namespace karvel
