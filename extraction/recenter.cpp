/*
 * Moves polyline points toward the middle of a stroke by reading a distance map whose values grow
 * with depth inside the ink. One way snaps a point to nearby ink and climbs uphill pixel by pixel;
 * the other samples along the local normal and keeps the best-scoring pixel. Both work from the
 * original positions, so moving one point never affects the next, and both finish by dropping
 * consecutive repeats. The overloads that take a mask build a fresh RecenterMap per call, so
 * callers with many polylines on one mask save work by building it once.
 */
#include "extraction/recenter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <opencv2/imgproc.hpp>

#include "extraction/skeleton.h"

namespace karvel {

namespace {

// Far beyond any image, yet safe to hold in 64 bits together with any radius.
constexpr double kFar = 1e15;

// Clamps before the cast because converting a double outside the 64-bit range is undefined. NaN
// would pass through the clamp, so require_finite has to run first.
std::int64_t to_index(double rounded) {
  return static_cast<std::int64_t>(std::clamp(rounded, -kFar, kFar));
}

void require_finite(const Polyline& points) {
  for (const Point& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      throw ExtractionError("Coordonnée non finie dans la polyligne : impossible de la recentrer.");
    }
  }
}

// Keeps the first point and every point that differs from the last one kept.
Polyline drop_consecutive_duplicates(const Polyline& in) {
  Polyline out;
  out.reserve(in.size());
  for (const Point& p : in) {
    if (out.empty() || p.x != out.back().x || p.y != out.back().y) out.push_back(p);
  }
  return out;
}

struct SnappedPixel {
  std::int64_t x;
  std::int64_t y;
};

// The window is centred on the rounded point, but distances are measured from the exact one: for x
// = 4.4 with ink at 3 and 5 in the same row, 5 wins (0.36 against 1.96). A window wholly outside
// the image leaves the loops empty.
SnappedPixel snap_to_mask(const RecenterMap& map, std::int64_t r, double x, double y) {
  const std::int64_t cx = to_index(std::nearbyint(x));
  const std::int64_t cy = to_index(std::nearbyint(y));
  const std::int64_t w = map.cols();
  const std::int64_t h = map.rows();
  const std::int64_t x_min = std::max<std::int64_t>(0, cx - r);
  const std::int64_t x_max = std::min<std::int64_t>(w - 1, cx + r);
  const std::int64_t y_min = std::max<std::int64_t>(0, cy - r);
  const std::int64_t y_max = std::min<std::int64_t>(h - 1, cy + r);
  bool kept = false;
  SnappedPixel best{0, 0};
  double best_d = 0.0;
  for (std::int64_t yy = y_min; yy <= y_max; ++yy) {
    for (std::int64_t xx = x_min; xx <= x_max; ++xx) {
      if (!map.ink(static_cast<int>(xx), static_cast<int>(yy))) continue;
      const double dx = static_cast<double>(xx) - x;
      const double dy = static_cast<double>(yy) - y;
      const double d = dx * dx + dy * dy;
      if (!kept || d < best_d) {
        kept = true;
        best = {xx, yy};
        best_d = d;
      }
    }
  }
  if (kept) return best;
  // No ink was found, so this pixel may be background; clamping it keeps the caller's ink() lookup
  // inside the image.
  return {std::min(std::max<std::int64_t>(cx, 0), w - 1), std::min(std::max<std::int64_t>(cy, 0), h - 1)};
}

Point climb_to_ridge(const RecenterMap& map, std::int64_t r, double x, double y) {
  static constexpr int kOffsets[9][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  const SnappedPixel snapped = snap_to_mask(map, r, x, y);
  int cx = static_cast<int>(snapped.x);
  int cy = static_cast<int>(snapped.y);
  if (!map.ink(cx, cy)) return {x, y};
  const int w = map.cols();
  const int h = map.rows();
  for (std::int64_t pass = 0; pass < 3 * r; ++pass) {
    int bx = cx;
    int by = cy;
    double best_score = map.distance(cx, cy);
    for (const auto& o : kOffsets) {
      const int nx = cx + o[0];
      const int ny = cy + o[1];
      if (nx < 0 || ny < 0 || nx >= w || ny >= h || !map.ink(nx, ny)) continue;
      const double score = map.distance(nx, ny);
      // The margin demands a real gain, so a plateau ends the climb and the walk cannot circle
      // between equal pixels. Side steps come before diagonals in kOffsets and win ties.
      if (score > best_score + 1e-6) {
        bx = nx;
        by = ny;
        best_score = score;
      }
    }
    if (bx == cx && by == cy) break;
    cx = bx;
    cy = by;
  }
  return {static_cast<double>(cx), static_cast<double>(cy)};
}

Point local_best(const RecenterMap& map, std::int64_t r, std::int64_t sample_count, double x, double y, double nx,
                 double ny) {
  Point best{x, y};
  double best_score = -1e18;
  const double rd = static_cast<double>(r);
  const double step = 2.0 * rd / static_cast<double>(sample_count - 1);
  const double w = map.cols();
  const double h = map.rows();
  for (std::int64_t k = 0; k < sample_count; ++k) {
    const double t = (k == sample_count - 1) ? rd : static_cast<double>(k) * step + -rd;
    const double xx = std::nearbyint(x + nx * t);
    const double yy = std::nearbyint(y + ny * t);
    // Tested as doubles, before the cast to int, so a sample far outside the image is skipped
    // without an out-of-range conversion.
    if (!(xx >= 0.0 && xx < w && yy >= 0.0 && yy < h)) continue;
    const int ix = static_cast<int>(xx);
    const int iy = static_cast<int>(yy);
    if (!map.ink(ix, iy)) continue;
    // Depth dominates: one more pixel of distance outweighs 37.5 pixels of offset, so the penalty
    // mainly separates samples of equal depth, favouring the one nearest the original point.
    const double score = 3.0 * map.distance(ix, iy) - 0.08 * std::fabs(t);
    if (score > best_score) {
      best_score = score;
      best = {xx, yy};
    }
  }
  return best;
}

}  // namespace

// Without ink dist_ stays empty, so distance() may be called only after has_ink() has returned
// true.
RecenterMap::RecenterMap(const cv::Mat& support_mask) : ink_(normalize_mask(support_mask)) {
  has_ink_ = !ink_.empty() && cv::countNonZero(ink_) > 0;
  if (has_ink_) cv::distanceTransform(ink_, dist_, cv::DIST_L2, 3, CV_32F);
}

Polyline recenter_polyline_on_mask(const Polyline& points, const RecenterMap& map, int search_radius) {
  if (points.size() < 2 || search_radius <= 0 || !map.has_ink()) return points;
  require_finite(points);
  Polyline recentered;
  recentered.reserve(points.size());
  for (const Point& p : points) recentered.push_back(climb_to_ridge(map, search_radius, p.x, p.y));
  // Neighbouring points often climb to the same pixel, so the result can shrink to a single point.
  return drop_consecutive_duplicates(recentered);
}

Polyline recenter_polyline_on_mask(const Polyline& points, const cv::Mat& support_mask, int search_radius) {
  if (points.size() < 2 || search_radius <= 0) return points;
  return recenter_polyline_on_mask(points, RecenterMap(support_mask), search_radius);
}

Polyline recenter_polyline_perpendicular_on_mask(const Polyline& points, const RecenterMap& map, int search_radius) {
  if (points.size() < 2 || search_radius <= 0 || !map.has_ink()) return points;
  require_finite(points);
  const std::int64_t r = search_radius;
  // Gives a spacing of a third of a pixel for r >= 2 (r = 8: 49 samples over 16 pixels); for r = 1
  // the minimum of 9 gives a quarter.
  const std::int64_t sample_count = std::max<std::int64_t>(9, 6 * r + 1);
  const std::size_t n = points.size();
  Polyline recentered;
  recentered.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point& a = i == 0 ? points[0] : (i == n - 1 ? points[n - 2] : points[i - 1]);
    const Point& b = i == 0 ? points[1] : (i == n - 1 ? points[n - 1] : points[i + 1]);
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double norm = std::hypot(dx, dy);
    // Neighbours that coincide, as where a line doubles back on itself, define no direction, so
    // the point stays put.
    if (norm < 1e-6) {
      recentered.push_back(points[i]);
      continue;
    }
    recentered.push_back(local_best(map, r, sample_count, points[i].x, points[i].y, -dy / norm, dx / norm));
  }
  return drop_consecutive_duplicates(recentered);
}

Polyline recenter_polyline_perpendicular_on_mask(const Polyline& points, const cv::Mat& support_mask,
                                                 int search_radius) {
  if (points.size() < 2 || search_radius <= 0) return points;
  return recenter_polyline_perpendicular_on_mask(points, RecenterMap(support_mask), search_radius);
}

}  // namespace karvel
