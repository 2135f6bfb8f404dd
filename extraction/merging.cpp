#include "extraction/merging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <queue>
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

// A possible join of line `lo`'s end to line `hi`'s end. Lines are numbered in
// the order they enter the working list (a joined line gets the next number),
// and removing two lines keeps the others in order, so comparing numbers is
// comparing positions in the list: the tie rule (first line, then second, then
// orientation) holds across passes.
struct Join {
  double d2;
  std::uint32_t lo;
  std::uint32_t hi;
  int orientation;  // 0..3: (reverse lo, reverse hi) = (f,f), (t,f), (f,t), (t,t)
  bool operator>(const Join& o) const { return std::tie(d2, lo, hi, orientation) > std::tie(o.d2, o.lo, o.hi, o.orientation); }
};

// The end of line lo that orientation o joins, and that of line hi.
Point end_of_lo(const Polyline& line, int o) { return (o == 1 || o == 3) ? line.front() : line.back(); }
Point end_of_hi(const Polyline& line, int o) { return (o == 2 || o == 3) ? line.back() : line.front(); }

// Line ends in cells one reach wide: a pair within reach lies in the same or a
// neighbouring cell.
class EndGrid {
 public:
  EndGrid(double cell) : cell_(cell) {}

  void add(const Polyline& line, std::uint32_t id) {
    cells_[key(line.front())].push_back({id, true});
    cells_[key(line.back())].push_back({id, false});
  }

  // Every orientation within reach between line `id` and a live line numbered
  // below `id` (when `below`) or above it.
  void joins_of(const std::vector<Polyline>& lines, const std::vector<bool>& alive, std::uint32_t id, bool below,
                double max_gap2, std::vector<Join>& out) const {
    for (bool first_id : {true, false}) {
      const Point a = first_id ? lines[id].front() : lines[id].back();
      const auto [cx, cy] = cell_of(a);
      for (std::int64_t gx = cx - 1; gx <= cx + 1; ++gx) {
        for (std::int64_t gy = cy - 1; gy <= cy + 1; ++gy) {
          const auto it = cells_.find(pack(gx, gy));
          if (it == cells_.end()) continue;
          for (const End& e : it->second) {
            if (!alive[e.line] || (below ? e.line >= id : e.line <= id)) continue;
            const Point b = e.first ? lines[e.line].front() : lines[e.line].back();
            // (lo's end, hi's end), measured from lo's end as the scan does.
            const bool lo_is_id = !below;
            const Point lo_end = lo_is_id ? a : b;
            const Point hi_end = lo_is_id ? b : a;
            const bool lo_first = lo_is_id ? first_id : e.first;
            const bool hi_first = lo_is_id ? e.first : first_id;
            const double dx = lo_end.x - hi_end.x;
            const double dy = lo_end.y - hi_end.y;
            const double d2 = dx * dx + dy * dy;
            if (d2 > max_gap2) continue;
            const int o = lo_first ? (hi_first ? 1 : 3) : (hi_first ? 0 : 2);
            out.push_back({d2, lo_is_id ? id : e.line, lo_is_id ? e.line : id, o});
          }
        }
      }
    }
  }

 private:
  struct End {
    std::uint32_t line;
    bool first;
  };
  std::pair<std::int64_t, std::int64_t> cell_of(Point p) const {
    const auto c = [this](double v) {
      return static_cast<std::int64_t>(std::clamp(std::floor(v / cell_), -1e12, 1e12));
    };
    return {c(p.x), c(p.y)};
  }
  static std::uint64_t pack(std::int64_t x, std::int64_t y) {
    return (static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(y);
  }
  std::uint64_t key(Point p) const {
    const auto [x, y] = cell_of(p);
    return pack(x, y);
  }
  double cell_;
  std::unordered_map<std::uint64_t, std::vector<End>> cells_;
};

void require_finite_ends(const std::vector<Polyline>& lines) {
  for (const Polyline& l : lines) {
    for (const Point& p : {l.front(), l.back()}) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        throw ExtractionError("Coordonnée non finie à l'extrémité d'une polyligne.");
      }
    }
  }
}

// Each pass of the exhaustive scan takes the smallest supported join; here the
// joins wait in one queue for the whole call. A join whose lines are gone is
// dropped, and so is an unsupported one: the test reads only its two end points
// and the mask, so it would fail in every later pass too.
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
  std::vector<bool> alive(lines.size(), true);
  if (max_passes > 0 && lines.size() >= 2) {
    EndGrid grid(std::max(1.0, std::fabs(max_gap_px)));
    for (std::uint32_t id = 0; id < lines.size(); ++id) grid.add(lines[id], id);
    std::vector<Join> joins;
    for (std::uint32_t id = 0; id < lines.size(); ++id) grid.joins_of(lines, alive, id, false, max_gap2, joins);
    std::priority_queue<Join, std::vector<Join>, std::greater<Join>> queue(std::greater<Join>{}, std::move(joins));
    for (int pass = 0; pass < max_passes; ++pass) {
      std::optional<Join> best;
      while (!queue.empty()) {
        const Join j = queue.top();
        queue.pop();
        if (!alive[j.lo] || !alive[j.hi]) continue;
        if (!supported(end_of_lo(lines[j.lo], j.orientation), end_of_hi(lines[j.hi], j.orientation))) continue;
        best = j;
        break;
      }
      if (!best) break;
      const bool rev_lo = best->orientation == 1 || best->orientation == 3;
      const bool rev_hi = best->orientation == 2 || best->orientation == 3;
      const Polyline a = rev_lo ? reversed(lines[best->lo]) : lines[best->lo];
      const Polyline b = rev_hi ? reversed(lines[best->hi]) : lines[best->hi];
      const Polyline connector = build_connector(a.back(), b.front());
      Polyline merged;
      merged.reserve(a.size() + connector.size() + b.size());
      merged.insert(merged.end(), a.begin(), a.end());
      merged.insert(merged.end(), connector.begin(), connector.end());
      merged.insert(merged.end(), b.begin(), b.end());
      alive[best->lo] = false;
      alive[best->hi] = false;
      Polyline().swap(lines[best->lo]);
      Polyline().swap(lines[best->hi]);
      const auto id = static_cast<std::uint32_t>(lines.size());
      lines.push_back(std::move(merged));
      alive.push_back(true);
      grid.add(lines[id], id);
      std::vector<Join> fresh;
      grid.joins_of(lines, alive, id, true, max_gap2, fresh);
      for (const Join& j : fresh) queue.push(j);
    }
  }
  std::vector<Polyline> result;
  for (std::size_t id = 0; id < lines.size(); ++id) {
    if (!alive[id]) continue;
    Polyline kept;
    kept.reserve(lines[id].size());
    for (const Point& p : lines[id]) {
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
