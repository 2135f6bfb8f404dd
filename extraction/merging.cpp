#include "extraction/merging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "extraction/skeleton.h"

namespace karvel {

namespace {

// A connector longer than this would not fit in memory anyway.
constexpr double kMaxSteps = 1e8;

std::int64_t connector_steps(Point a, Point b) {
  const double span = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
  if (!std::isfinite(span)) throw ExtractionError("Coordonnée non finie à l'extrémité d'une polyligne.");
  if (span > kMaxSteps) throw ExtractionError("Écart trop grand pour raccorder deux polylignes.");
  return static_cast<std::int64_t>(span);
}

// Sample k of the straight run from a to b divided into `steps` intervals; the
// last sample is b itself.
Point connector_sample(Point a, Point b, std::int64_t steps, std::int64_t k) {
  if (k == steps) return b;
  const double kd = static_cast<double>(k);
  return {a.x + kd * ((b.x - a.x) / static_cast<double>(steps)), a.y + kd * ((b.y - a.y) / static_cast<double>(steps))};
}

struct SupportTest {
  const cv::Mat& support;  // CV_8U 0/1
  double min_support_ratio;

  bool operator()(Point a, Point b) const {
    const std::int64_t steps = connector_steps(a, b);
    if (steps <= 1) return true;
    if (support.empty()) throw ExtractionError("Le masque d'encre est vide : impossible de tester le raccord.");
    const double w = support.cols;
    const double h = support.rows;
    std::int64_t hits = 0;
    for (std::int64_t k = 0; k <= steps; ++k) {
      const Point s = connector_sample(a, b, steps, k);
      const double x = std::clamp(std::nearbyint(s.x), 0.0, w - 1);
      const double y = std::clamp(std::nearbyint(s.y), 0.0, h - 1);
      if (support.at<std::uint8_t>(static_cast<int>(y), static_cast<int>(x)) == 1) ++hits;
    }
    return static_cast<double>(hits) / static_cast<double>(steps + 1) >= min_support_ratio;
  }
};

Polyline reversed(const Polyline& line) { return Polyline(line.rbegin(), line.rend()); }

struct Join {
  double d2;
  std::uint32_t i;
  std::uint32_t j;
  int orientation;  // 0..3: (reverse_i, reverse_j) = (f,f), (t,f), (f,t), (t,t)
  bool operator<(const Join& o) const { return std::tie(d2, i, j, orientation) < std::tie(o.d2, o.i, o.j, o.orientation); }
};

// The end of line i that orientation o joins, and that of line j.
Point end_of_i(const Polyline& line, int o) { return (o == 1 || o == 3) ? line.front() : line.back(); }
Point end_of_j(const Polyline& line, int o) { return (o == 2 || o == 3) ? line.back() : line.front(); }

// Every orientation within reach, found through a grid of cells one reach wide
// (a pair within reach lies in the same or a neighbouring cell).
std::vector<Join> joins_within_reach(const std::vector<Polyline>& lines, double max_gap2, double cell) {
  const auto cell_of = [cell](double v) {
    return static_cast<std::int64_t>(std::clamp(std::floor(v / cell), -1e12, 1e12));
  };
  struct End {
    std::uint32_t line;
    bool first;
  };
  std::unordered_map<std::int64_t, std::unordered_map<std::int64_t, std::vector<End>>> grid;
  for (std::uint32_t k = 0; k < lines.size(); ++k) {
    for (bool first : {true, false}) {
      const Point p = first ? lines[k].front() : lines[k].back();
      grid[cell_of(p.x)][cell_of(p.y)].push_back({k, first});
    }
  }
  std::vector<Join> out;
  for (std::uint32_t i = 0; i < lines.size(); ++i) {
    for (bool first_i : {true, false}) {
      const Point a = first_i ? lines[i].front() : lines[i].back();
      const std::int64_t cx = cell_of(a.x), cy = cell_of(a.y);
      for (std::int64_t gx = cx - 1; gx <= cx + 1; ++gx) {
        const auto col = grid.find(gx);
        if (col == grid.end()) continue;
        for (std::int64_t gy = cy - 1; gy <= cy + 1; ++gy) {
          const auto cellit = col->second.find(gy);
          if (cellit == col->second.end()) continue;
          for (const End& e : cellit->second) {
            if (e.line <= i) continue;
            const Point b = e.first ? lines[e.line].front() : lines[e.line].back();
            const double dx = a.x - b.x;
            const double dy = a.y - b.y;
            const double d2 = dx * dx + dy * dy;
            if (d2 > max_gap2) continue;
            // (i's first?, j's first?) -> orientation
            const int o = first_i ? (e.first ? 1 : 3) : (e.first ? 0 : 2);
            out.push_back({d2, i, e.line, o});
          }
        }
      }
    }
  }
  return out;
}

void require_finite_ends(const std::vector<Polyline>& lines) {
  for (const Polyline& l : lines) {
    for (const Point& p : {l.front(), l.back()}) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        throw ExtractionError("Coordonnée non finie à l'extrémité d'une polyligne.");
      }
    }
  }
}

template <typename Supported>
std::vector<Polyline> merge_lines(const std::vector<Polyline>& polylines, double max_gap_px, int max_passes,
                                  const Supported& supported) {
  if (std::isnan(max_gap_px)) throw ExtractionError("L'écart maximal entre polylignes doit être un nombre.");
  const double max_gap2 = max_gap_px * max_gap_px;
  std::vector<Polyline> lines;
  for (const Polyline& l : polylines) {
    if (l.size() >= 2) lines.push_back(l);
  }
  require_finite_ends(lines);
  const double cell = std::max(1.0, std::fabs(max_gap_px));
  for (int pass = 0; pass < max_passes; ++pass) {
    std::vector<Join> joins = joins_within_reach(lines, max_gap2, cell);
    std::sort(joins.begin(), joins.end());
    std::optional<Join> best;
    for (const Join& j : joins) {
      if (supported(end_of_i(lines[j.i], j.orientation), end_of_j(lines[j.j], j.orientation))) {
        best = j;
        break;
      }
    }
    if (!best) break;
    const bool rev_i = best->orientation == 1 || best->orientation == 3;
    const bool rev_j = best->orientation == 2 || best->orientation == 3;
    const Polyline a = rev_i ? reversed(lines[best->i]) : lines[best->i];
    const Polyline b = rev_j ? reversed(lines[best->j]) : lines[best->j];
    const Polyline connector = build_connector(a.back(), b.front());
    Polyline merged;
    merged.reserve(a.size() + connector.size() + b.size());
    merged.insert(merged.end(), a.begin(), a.end());
    merged.insert(merged.end(), connector.begin(), connector.end());
    merged.insert(merged.end(), b.begin(), b.end());
    lines.erase(lines.begin() + best->j);  // j > i: erase it first
    lines.erase(lines.begin() + best->i);
    lines.push_back(std::move(merged));
  }
  std::vector<Polyline> result;
  for (const Polyline& l : lines) {
    Polyline kept;
    kept.reserve(l.size());
    for (const Point& p : l) {
      if (kept.empty() || p.x != kept.back().x || p.y != kept.back().y) kept.push_back(p);
    }
    if (kept.size() >= 2) result.push_back(std::move(kept));
  }
  return result;
}

}  // namespace

Polyline build_connector(Point a, Point b) {
  const std::int64_t steps = connector_steps(a, b);
  Polyline out;
  if (steps <= 1) return out;
  out.reserve(static_cast<std::size_t>(steps - 1));
  for (std::int64_t k = 1; k < steps; ++k) out.push_back(connector_sample(a, b, steps, k));
  return out;
}

std::vector<Polyline> merge_nearby_polylines(const std::vector<Polyline>& polylines, const cv::Mat& support_mask,
                                             double max_gap_px, double min_support_ratio, int max_passes) {
  if (polylines.size() < 2) return polylines;
  const cv::Mat support = normalize_mask(support_mask);
  return merge_lines(polylines, max_gap_px, max_passes, SupportTest{support, min_support_ratio});
}

std::vector<Polyline> merge_nearby_polylines_virtual(const std::vector<Polyline>& polylines, double max_gap_px,
                                                     int max_passes) {
  if (polylines.size() < 2 || max_gap_px <= 0.0) return polylines;
  return merge_lines(polylines, max_gap_px, max_passes, [](Point, Point) { return true; });
}

}  // namespace karvel
