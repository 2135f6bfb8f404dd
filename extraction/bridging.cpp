/*
 * Joins nearby loose ends of a skeleton with paths that stay on the ink of a support mask and
 * favour its middle. Bridging labels the connected parts, collects their end points, uses a grid
 * to pair ends of different parts within reach, and tries the pairs from nearest to farthest. Each
 * try is a least-cost search in a window around the two ends; a path that is found is drawn into
 * the result and retires both ends. Parts are labelled once, before any drawing, so the labels do
 * not follow the bridges. The same search can also be called for a single pair of pixels.
 */
#include "extraction/bridging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "extraction/skeleton.h"

namespace karvel {

namespace {

// max() as the algorithms are written: the first argument unless the second is
// strictly greater, so a NaN second argument gives the first.
double first_max(double a, double b) { return b > a ? b : a; }

// The search on a mask already normalised to 0/1.
std::optional<PixelPath> centered_path(const cv::Mat& ink, Pixel start, Pixel end, std::int64_t margin,
                                       double max_path_factor) {
  // Comes before the bounds and ink tests, so a pixel paired with itself yields a one-pixel path
  // wherever it lies.
  if (start == end) return PixelPath{start};
  const int h = ink.rows;
  const int w = ink.cols;
  const auto outside = [&](Pixel p) { return p.x < 0 || p.y < 0 || p.x >= w || p.y >= h; };
  if (outside(start) || outside(end)) return std::nullopt;
  if (!ink.at<std::uint8_t>(start.y, start.x) || !ink.at<std::uint8_t>(end.y, end.x)) return std::nullopt;

  // The 64-bit margin keeps these sums from overflowing int. With x from 5 to 20, margin 10 and
  // width 25, the window is clamped from -5..30 to 0..24.
  const int x_min = static_cast<int>(std::max<std::int64_t>(0, std::min(start.x, end.x) - margin));
  const int x_max = static_cast<int>(std::min<std::int64_t>(w - 1, std::max(start.x, end.x) + margin));
  const int y_min = static_cast<int>(std::max<std::int64_t>(0, std::min(start.y, end.y) - margin));
  const int y_max = static_cast<int>(std::min<std::int64_t>(h - 1, std::max(start.y, end.y) + margin));
  const int cw = x_max - x_min + 1;
  const int ch = y_max - y_min + 1;
  if (cw <= 0 || ch <= 0) return std::nullopt;
  const cv::Mat roi = ink(cv::Rect(x_min, y_min, cw, ch));
  cv::Mat dist;
  // Gives each ink pixel its distance to the nearest background pixel inside the window, so larger
  // values lie nearer the middle of a stroke.
  cv::distanceTransform(roi, dist, cv::DIST_L2, 3, CV_32F);

  const int sx = start.x - x_min, sy = start.y - y_min;
  const int ex = end.x - x_min, ey = end.y - y_min;
  const double direct = std::hypot(static_cast<double>(start.x - end.x), static_cast<double>(start.y - end.y));
  // Caps the detour: ends 10 apart with factor 1.8 allow a length of 18, while the floor of 4
  // leaves very close ends some room to turn.
  const double max_len = first_max(4.0, direct * max_path_factor);

  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Both markers are negative so they cannot clash with a pixel index: one means never reached,
  // the other ends the walk back.
  constexpr std::int32_t kNoEntry = -2;
  constexpr std::int32_t kStart = -1;
  std::vector<double> best(static_cast<std::size_t>(cw) * ch, kInf);
  std::vector<std::int32_t> prev(best.size(), kNoEntry);
  const auto at = [cw](int x, int y) { return static_cast<std::size_t>(y) * cw + x; };

  // Entries compare as (cost, length, x, y), smallest first.
  using Entry = std::tuple<double, double, int, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
  heap.emplace(0.0, 0.0, sx, sy);
  best[at(sx, sy)] = 0.0;
  prev[at(sx, sy)] = kStart;
  // The four straight moves must stay first, because the step length is chosen by k < 4.
  static constexpr int kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  const double root2 = std::sqrt(2.0);
  while (!heap.empty()) {
    const auto [cost, length, cx, cy] = heap.top();
    heap.pop();
    if (cx == ex && cy == ey) break;
    // An improved pixel is pushed again rather than updated in the heap, so its older, dearer
    // entries are skipped here.
    if (cost > best[at(cx, cy)]) continue;
    for (int k = 0; k < 8; ++k) {
      const int nx = cx + kSteps[k][0];
      const int ny = cy + kSteps[k][1];
      if (nx < 0 || ny < 0 || nx >= cw || ny >= ch || !roi.at<std::uint8_t>(ny, nx)) continue;
      const double step = k < 4 ? 1.0 : root2;
      const double next_length = length + step;
      if (next_length > max_len) continue;
      const double center_bonus = static_cast<double>(dist.at<float>(ny, nx));
      // A straight step onto a pixel at distance 5 costs 1.5, and at distance 1 it costs 3.5. The
      // 0.75 floor limits the cost to about 4.33 per unit of length.
      const double step_cost = step * (1.0 + 2.5 / first_max(0.75, center_bonus));
      const double next_cost = cost + step_cost;
      // Only cost is compared, not length; on a tie the earlier predecessor stays.
      if (next_cost >= best[at(nx, ny)]) continue;
      best[at(nx, ny)] = next_cost;
      prev[at(nx, ny)] = static_cast<std::int32_t>(at(cx, cy));
      heap.emplace(next_cost, next_length, nx, ny);
    }
  }
  if (prev[at(ex, ey)] == kNoEntry) return std::nullopt;
  PixelPath path;
  for (std::int32_t i = static_cast<std::int32_t>(at(ex, ey)); i != kStart; i = prev[static_cast<std::size_t>(i)]) {
    // Undoes the row-by-row index and the crop: with cw 20, index 45 is window pixel (5, 2). The
    // walk runs from end to start, hence the reversal below.
    path.push_back(Pixel{i % cw + x_min, i / cw + y_min});
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// Flood-fills from each unlabelled pixel in turn, numbering the parts from 0; kNoParent marks a
// pixel not yet visited.
std::vector<std::uint32_t> component_labels(const PixelAdjacency& g) {
  std::vector<std::uint32_t> label(g.size(), kNoParent);
  std::vector<std::uint32_t> queue;
  std::uint32_t next_label = 0;
  for (std::uint32_t s = 0; s < g.size(); ++s) {
    if (label[s] != kNoParent) continue;
    label[s] = next_label;
    queue.assign(1, s);
    // Walks by index because push_back may reallocate the queue during the loop.
    for (std::size_t head = 0; head < queue.size(); ++head) {
      for (std::uint32_t n : g.neighbor_indices(queue[head])) {
        if (label[n] == kNoParent) {
          label[n] = next_label;
          queue.push_back(n);
        }
      }
    }
    ++next_label;
  }
  return label;
}

// A pair of ends from different parts with its squared distance; a is less than b by construction.
struct Candidate {
  double d2;
  std::uint32_t a;  // positions in the end-point list
  std::uint32_t b;
};

}  // namespace

std::optional<PixelPath> shortest_centered_path_in_mask(const cv::Mat& support_mask, Pixel start, Pixel end,
                                                        int margin_px, double max_path_factor) {
  if (start == end) return PixelPath{start};
  // Tested after the trivial case, so equal ends succeed even with a negative margin.
  if (margin_px < 0) throw ExtractionError("La marge de recherche du chemin doit être positive ou nulle.");
  return centered_path(normalize_mask(support_mask), start, end, margin_px, max_path_factor);
}

cv::Mat bridge_nearby_skeleton_gaps(const cv::Mat& skeleton, const cv::Mat& support_mask, double max_gap_px,
                                    double min_support_ratio) {
  cv::Mat work = normalize_mask(skeleton);
  const cv::Mat support = normalize_mask(support_mask);
  if (support.rows != work.rows || support.cols != work.cols) {
    throw ExtractionError("Le masque d'encre doit avoir la taille du squelette.");
  }
  const PixelAdjacency g = PixelAdjacency::from_binary(work);
  if (g.empty()) return work;
  const std::vector<std::uint32_t> component = component_labels(g);
  std::vector<std::uint32_t> ends;
  for (std::uint32_t i = 0; i < g.size(); ++i) {
    // Degree 0 is included, so an isolated pixel can be bridged too.
    if (g.degree(i) <= 1) ends.push_back(i);
  }
  if (ends.size() < 2) return work;

  // A non-finite reach is an error only if ends of different parts exist; otherwise there is
  // nothing to join and the skeleton is returned as it is.
  if (!std::isfinite(max_gap_px)) {
    const bool all_one_part = std::all_of(ends.begin(), ends.end(),
                                          [&](std::uint32_t e) { return component[e] == component[ends[0]]; });
    if (all_one_part) return work;
    throw ExtractionError("L'écart maximal entre morceaux de squelette doit être un nombre fini.");
  }
  const double max_gap2 = max_gap_px * max_gap_px;

  // Pairs within reach through a grid of cells at least one reach wide: a pair
  // within reach lies in the same or a neighbouring cell.
  const double cell = std::max(1.0, std::fabs(max_gap_px));
  const auto cell_of = [cell](int v) {
    return static_cast<std::int64_t>(std::floor(static_cast<double>(v) / cell));
  };
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> grid;
  const auto key = [](std::int64_t cx, std::int64_t cy) {
    // A neighbour cell of -1 wraps to the largest 32-bit value, which no pixel's cell reaches, so
    // the lookup simply misses.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) |
           static_cast<std::uint32_t>(cy);
  };
  for (std::uint32_t k = 0; k < ends.size(); ++k) {
    const Pixel p = g.pixel(ends[k]);
    grid[key(cell_of(p.x), cell_of(p.y))].push_back(k);
  }
  std::vector<Candidate> candidates;
  for (std::uint32_t i = 0; i < ends.size(); ++i) {
    const Pixel a = g.pixel(ends[i]);
    const std::int64_t cx = cell_of(a.x), cy = cell_of(a.y);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        const auto it = grid.find(key(cx + dx, cy + dy));
        if (it == grid.end()) continue;
        for (std::uint32_t j : it->second) {
          // Taking only j > i records each pair once, though both ends see each other through the
          // grid.
          if (j <= i || component[ends[i]] == component[ends[j]]) continue;
          const Pixel b = g.pixel(ends[j]);
          const double ddx = static_cast<double>(a.x) - b.x;
          const double ddy = static_cast<double>(a.y) - b.y;
          const double d2 = ddx * ddx + ddy * ddy;
          if (d2 > max_gap2) continue;
          candidates.push_back({d2, i, j});
        }
      }
    }
  }
  // The pairs as the double loop over the list meets them, stably by distance.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& l, const Candidate& r) {
    return std::tie(l.d2, l.a, l.b) < std::tie(r.d2, r.a, r.b);
  });

  const double rounded_gap = std::nearbyint(max_gap_px);
  // The search margin is at least 10 pixels: a reach of 6 gives 10 and a reach of 25 gives 25. The
  // 1e9 cap keeps the cast in range.
  const std::int64_t margin = rounded_gap > 10.0 ? static_cast<std::int64_t>(std::min(rounded_gap, 1e9)) : 10;
  // The support ratio is not measured on the path; it only sets the allowed detour. A ratio of 0.4
  // gives 2.5, 0.8 gives the minimum 1.8, and anything below 0.05 gives 20.
  const double factor = first_max(1.8, 1.0 / first_max(0.05, min_support_ratio));
  // Paths depend only on the support mask, so searching them lazily in sorted
  // order and skipping used end points first gives the same bridges.
  std::vector<bool> used(ends.size(), false);
  for (const Candidate& c : candidates) {
    if (used[c.a] || used[c.b]) continue;
    const auto path = centered_path(support, g.pixel(ends[c.a]), g.pixel(ends[c.b]), margin, factor);
    // A failed search leaves both ends free for a later, longer pair.
    if (!path || path->size() < 2) continue;
    for (const Pixel& p : *path) work.at<std::uint8_t>(p.y, p.x) = 1;
    used[c.a] = true;
    used[c.b] = true;
  }
  return work;
}

}  // namespace karvel
