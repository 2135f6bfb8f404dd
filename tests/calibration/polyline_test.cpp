// Plane polyline geometry: distance to a line, Douglas-Peucker, length,
// smoothing and the cleaning of traced polylines.
#include <pthread.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calibration/dornel_core.h"
#include "calibration/test_printers.h"

namespace karvel {
namespace {

using Line = std::vector<Point>;

void expect_points_near(const Line& want, const Line& got, double tol = 1e-12) {
  ASSERT_EQ(want.size(), got.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(want[i].x, got[i].x, tol) << "point " << i;
    EXPECT_NEAR(want[i].y, got[i].y, tol) << "point " << i;
  }
}

TEST(PerpendicularDistance, InfiniteLineAndCoincidentEnds) {
  EXPECT_EQ(0.0, _perpendicular_distance({5, 0}, {0, 0}, {1, 0}));  // on the extension
  EXPECT_EQ(5.0, _perpendicular_distance({4, 5}, {1, 1}, {1, 1}));
  EXPECT_DOUBLE_EQ(std::sqrt(2.0), _perpendicular_distance({0, 2}, {0, 0}, {3, 3}));
}

struct SimplifyCase {
  const char* name;
  Line input;
  double epsilon;
  Line want;
};

TEST(SimplifyPolyline, ReferenceCases) {
  const Line zigzag = {{0, 0}, {1, 2}, {2, 0}, {3, 1}, {4, 0}};
  const std::vector<SimplifyCase> table = {
      // (3, 1) lies exactly 1.0 from the chord (2, 0)-(4, 0): equal does not split.
      {"tolerance_equal_keeps_out", zigzag, 1.0, {{0, 0}, {1, 2}, {2, 0}, {4, 0}}},
      {"tight_tolerance_keeps_all", zigzag, 0.9, zigzag},
      {"farthest_equal_to_tolerance", zigzag, 2.0, {{0, 0}, {4, 0}}},
      {"tie_goes_to_the_earliest", {{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 0.5, {{0, 0}, {1, 1}, {3, 0}}},
      {"zero_epsilon_copies", {{0, 0}, {1, 0}, {2, 0}}, 0.0, {{0, 0}, {1, 0}, {2, 0}}},
      {"negative_epsilon_copies", {{0, 0}, {1, 0}, {2, 0}}, -1.0, {{0, 0}, {1, 0}, {2, 0}}},
      {"two_points", {{0, 0}, {9, 9}}, 5.0, {{0, 0}, {9, 9}}},
      {"empty", {}, 1.0, {}},
      // Closed: distances are taken to the common end point.
      {"closed", {{0, 0}, {3, 0}, {3, 3}, {0, 0.5}, {0, 0}}, 1.0, {{0, 0}, {3, 0}, {3, 3}, {0, 0}}},
  };
  for (const SimplifyCase& c : table) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, simplify_polyline(c.input, c.epsilon));
  }
}

TEST(SimplifyPolyline, DeepSplittingNeedsNoDeepRecursion) {
  // A zigzag between y = -1 and y = +1: every split peels one point off an end
  // of the range, so the splitting nests as deep as the polyline is long. Run
  // on a small stack that a call per level would overflow.
  Line zigzag;
  const int n = 8000;
  for (int i = 0; i < n; ++i) zigzag.push_back({static_cast<double>(i), i % 2 == 0 ? -1.0 : 1.0});
  struct Job {
    const Line* in;
    Line out;
  } job{&zigzag, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  ASSERT_EQ(0, pthread_create(
                   &thread, &attr,
                   [](void* arg) -> void* {
                     auto* j = static_cast<Job*>(arg);
                     j->out = simplify_polyline(*j->in, 0.5);
                     return nullptr;
                   },
                   &job));
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(zigzag, job.out);
}

TEST(PolylineLength, SumsSegments) {
  EXPECT_EQ(0.0, polyline_length({}));
  EXPECT_EQ(0.0, polyline_length({{3, 4}}));
  EXPECT_EQ(9.0, polyline_length({{0, 0}, {3, 4}, {3, 0}}));
}

TEST(SmoothPolyline, MovingAverageWithFixedEnds) {
  const Line bump = {{0, 0}, {1, 0}, {2, 3}, {3, 0}, {4, 0}};
  expect_points_near({{0, 0}, {1.5, 0.75}, {2, 0.6}, {2.5, 0.75}, {4, 0}}, smooth_polyline(bump, 2, 1));
  expect_points_near({{0, 0}, {1.5, 0.525}, {2, 0.42}, {2.5, 0.525}, {4, 0}}, smooth_polyline(bump));
  const Line four = {{0, 0}, {1, 5}, {2, -5}, {3, 0}};
  EXPECT_EQ(four, smooth_polyline(four, 3, 7));
  EXPECT_EQ(bump, smooth_polyline(bump, 0, 2));
  EXPECT_EQ(bump, smooth_polyline(bump, 2, 0));
  // A huge radius averages everything without overflowing the window bounds.
  expect_points_near({{0, 0}, {2, 0.6}, {2, 0.6}, {2, 0.6}, {4, 0}}, smooth_polyline(bump, 2147483647, 1));
}

struct CleanCase {
  const char* name;
  Line input;
  double simplify_px;
  Line want;
};

TEST(CleanExtractedPolyline, ReferenceCases) {
  const std::vector<CleanCase> table = {
      {"empty", {}, 0.0, {}},
      {"one_point", {{7, 8}}, 0.0, {{7.0, 8.0}}},
      {"too_few_after_dedupe", {{0, 0}, {0, 0}, {1, 1}}, 3.0, {{0.0, 0.0}, {1.0, 1.0}}},
      {"dedupe_then_smooth",
       {{0, 0}, {1, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 0}},
       0.0,
       {{0, 0}, {1.5, 0}, {2, 0}, {2.5, 0}, {4, 0}}},
      {"straight_simplified", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, 1.0, {{0.0, 0.0}, {5.0, 0.0}}},
      // Everything within 0.8 px of the common end point collapses to it.
      {"small_ring_collapses", {{0, 0}, {0.3, 0}, {0.3, 0.3}, {0, 0.3}, {0, 0}}, 1.0, {{0.0, 0.0}}},
  };
  for (const CleanCase& c : table) {
    SCOPED_TRACE(c.name);
    expect_points_near(c.want, clean_extracted_polyline(c.input, c.simplify_px));
  }
}

TEST(CleanExtractedPolyline, ToleranceIsAtLeastPointEightPixel) {
  // A 0.7 px bump survives a 0.5 px request only if the tolerance were 0.4.
  Line line = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}};
  line[3].y = 1.9;  // after smoothing the bump is about 0.7 px
  const Line smoothed = smooth_polyline(line);
  const double bump = smoothed[3].y;
  ASSERT_GT(bump, 0.4);
  ASSERT_LT(bump, 0.8);
  EXPECT_EQ(2u, clean_extracted_polyline(line, 0.5).size());
  EXPECT_EQ(7u, clean_extracted_polyline(line, 0.0).size());
}

}  // namespace
}  // namespace karvel
