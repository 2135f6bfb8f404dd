/*
 * Measures, thins and smooths image polylines. clean_extracted_polyline chains the steps: it drops
 * repeated neighbours, smooths, simplifies, then drops repeats again, and the simplification
 * decides by point-to-line distance. Smoothing comes before simplifying because it averages by
 * index, so it needs the closely spaced points that simplifying removes.
 */
#include "calibration/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace karvel {
namespace {

std::vector<Point> consecutive_dedupe(const std::vector<Point>& points) {
  std::vector<Point> out;
  out.reserve(points.size());
  for (const Point& p : points) {
    // Compares with the last point kept, exactly, so a run of equal points shrinks to its first.
    // Equal points that are not neighbours stay, so a closed loop keeps both its ends.
    if (out.empty() || !(out.back().x == p.x && out.back().y == p.y)) out.push_back(p);
  }
  return out;
}

}  // namespace

double _perpendicular_distance(Point point, Point start, Point end) {
  if (start.x == end.x && start.y == end.y) return std::hypot(point.x - start.x, point.y - start.y);
  // Twice the area of the triangle, which divided by its base gives the height. From (0, 0) to
  // (10, 0) with point (5, 3): 30 / 10 = 3.
  const double num = std::abs((end.y - start.y) * point.x - (end.x - start.x) * point.y +
                              end.x * start.y - end.y * start.x);
  return num / std::hypot(end.y - start.y, end.x - start.x);
}

std::vector<Point> simplify_polyline(const std::vector<Point>& points, double epsilon) {
  const std::size_t n = points.size();
  if (n <= 2 || epsilon <= 0.0) return points;
  // The recursive splitting keeps exactly the ends and every split point, in
  // order; a work list of index ranges finds the same points without a call
  // depth that grows with the polyline.
  std::vector<bool> keep(n, false);
  keep.front() = true;
  keep.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> work{{0, n - 1}};
  while (!work.empty()) {
    const auto [lo, hi] = work.back();
    work.pop_back();
    if (hi - lo < 2) continue;  // two points: nothing inside to test
    double best = -1.0;
    std::size_t best_index = 0;
    bool found = false;
    for (std::size_t i = lo + 1; i < hi; ++i) {
      const double d = _perpendicular_distance(points[i], points[lo], points[hi]);
      // Starting at -1 lets a distance of 0 count as found; a NaN distance never does.
      if (d > best) {
        best = d;
        best_index = i;
        found = true;
      }
    }
    if (found && best > epsilon) {
      keep[best_index] = true;
      // Both halves share the split point and are shorter than the range they came from, so the
      // loop ends. Their order is free, since keep is indexed by position.
      work.emplace_back(best_index, hi);
      work.emplace_back(lo, best_index);
    }
  }
  std::vector<Point> out;
  for (std::size_t i = 0; i < n; ++i)
    if (keep[i]) out.push_back(points[i]);
  return out;
}

double polyline_length(const std::vector<Point>& points) {
  double total = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i)
    total += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  return total;
}

std::vector<Point> smooth_polyline(const std::vector<Point>& points, int window_radius, int passes) {
  const std::size_t n = points.size();
  if (n <= 4 || window_radius <= 0 || passes <= 0) return points;
  const std::size_t r = static_cast<std::size_t>(window_radius);
  std::vector<Point> current = points;
  std::vector<Point> next(n);
  for (int pass = 0; pass < passes; ++pass) {
    next.front() = current.front();
    next.back() = current.back();
    for (std::size_t i = 1; i + 1 < n; ++i) {
      // The indexes are unsigned, so i - r is taken only when it cannot wrap. Near an end the
      // window is lopsided: with n = 6, r = 2, i = 1 it covers 0 to 3 and divides by 4.
      const std::size_t lo = i > r ? i - r : 0;
      const std::size_t hi = std::min(n - 1, i + std::min(r, n));
      double sx = 0.0, sy = 0.0;
      for (std::size_t j = lo; j <= hi; ++j) {
        sx += current[j].x;
        sy += current[j].y;
      }
      const double count = static_cast<double>(hi - lo + 1);
      next[i] = Point{sx / count, sy / count};
    }
    // After the swap current holds the finished pass, also after the last one, and next is
    // overwritten in full.
    std::swap(current, next);
  }
  return current;
}

std::vector<Point> clean_extracted_polyline(const std::vector<Point>& points, double simplify_px) {
  if (points.size() < 2) return points;
  std::vector<Point> pts = consecutive_dedupe(points);
  if (pts.size() > 4) pts = smooth_polyline(pts, 2, 2);
  // The floor of 0.8 px governs up to simplify_px = 1: 0.5 gives 0.8, while 2 gives 1.6.
  if (simplify_px > 0.0 && pts.size() > 2) pts = simplify_polyline(pts, std::max(0.8, simplify_px * 0.8));
  return consecutive_dedupe(pts);
}

}  // namespace karvel
