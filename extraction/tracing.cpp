/*
 * Turns the pixel graph of a skeleton into polylines in three ways: closed walks, chains between
 * nodes, or one main path. Each entry point builds the graph, works on pixel indices, and converts
 * to points just before the final geometry steps. Edges rather than pixels are marked as used in
 * the first two ways, because a junction pixel belongs to several lines; the third relies on a
 * breadth-first tree. Simplification and recentring can shorten a line, so the length filter comes
 * last and measures the final shape.
 */
#include "extraction/tracing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "calibration/polyline.h"
#include "extraction/recenter.h"
#include "extraction/skeleton.h"

namespace karvel {

namespace {

// Called after the graph is built, so a malformed skeleton is reported before a size mismatch, and
// a mismatch is reported even when the skeleton has no ink.
void require_same_size(const cv::Mat& skeleton, const std::optional<cv::Mat>& support_mask) {
  if (support_mask && (support_mask->rows != skeleton.rows || support_mask->cols != skeleton.cols)) {
    throw ExtractionError("Le masque d'encre doit avoir la taille du squelette.");
  }
}

bool passes_length_filter(const Polyline& line, double min_segment_length_px) {
  return line.size() >= 2 && polyline_length(line) >= min_segment_length_px;
}

Polyline to_points(const PixelAdjacency& g, const std::vector<std::uint32_t>& indices) {
  Polyline out;
  out.reserve(indices.size());
  for (std::uint32_t i : indices) {
    const Pixel p = g.pixel(i);
    out.push_back(Point{static_cast<double>(p.x), static_cast<double>(p.y)});
  }
  return out;
}

// Marks on undirected edges, one bit per neighbour slot on each side.
class EdgeMarks {
 public:
  // Keeps a reference to the graph, which must outlive the marks. One byte per pixel is enough
  // because a pixel has at most four neighbours.
  explicit EdgeMarks(const PixelAdjacency& g) : g_(g), bits_(g.size(), 0) {}
  bool marked(std::uint32_t u, std::size_t slot_in_u) const { return (bits_[u] >> slot_in_u) & 1u; }
  bool marked_between(std::uint32_t u, std::uint32_t v) const { return marked(u, slot_of(u, v)); }
  // Sets both sides, since u and v hold each other in different slots and either end may be asked
  // later.
  void mark(std::uint32_t u, std::uint32_t v) {
    bits_[u] |= static_cast<std::uint8_t>(1u << slot_of(u, v));
    bits_[v] |= static_cast<std::uint8_t>(1u << slot_of(v, u));
  }

 private:
  // Requires v to be a neighbour of u: otherwise the result is the list's length, a slot that
  // stands for no neighbour.
  std::size_t slot_of(std::uint32_t u, std::uint32_t v) const {
    const auto n = g_.neighbor_indices(u);
    return static_cast<std::size_t>(std::find(n.begin(), n.end(), v) - n.begin());
  }
  const PixelAdjacency& g_;
  std::vector<std::uint8_t> bits_;
};

// The out-and-back walk of the part of `root`, neighbours in pixel order (which
// is index order), on an explicit stack so a long branch cannot exhaust the
// call stack.
std::vector<std::uint32_t> walk_component(const PixelAdjacency& g, EdgeMarks& marks, std::uint32_t root) {
  std::vector<std::uint32_t> walk{root};
  std::vector<std::uint32_t> stack{root};
  // An edge is marked when first crossed and crossed again when its far end is popped, hence twice
  // in total. Three pixels a-b-c give a b c b a. A ring a-b-c-d gives a b c d a, then d c b a on
  // the way back: 9 entries for 4 edges.
  while (!stack.empty()) {
    const std::uint32_t cur = stack.back();
    // Neighbours in pixel order: at most four, sorted by insertion.
    std::array<std::uint32_t, 4> sorted{};
    const auto n = g.neighbor_indices(cur);
    // The graph's neighbour order starts with x+1, whose index is higher than that of x-1, so the
    // list must be sorted to follow pixel order.
    for (std::size_t k = 0; k < n.size(); ++k) {
      std::size_t at = k;
      while (at > 0 && sorted[at - 1] > n[k]) {
        sorted[at] = sorted[at - 1];
        --at;
      }
      sorted[at] = n[k];
    }
    bool moved = false;
    for (std::size_t k = 0; k < n.size(); ++k) {
      const std::uint32_t next = sorted[k];
      if (marks.marked_between(cur, next)) continue;
      marks.mark(cur, next);
      walk.push_back(next);
      stack.push_back(next);
      moved = true;
      break;
    }
    if (!moved) {
      stack.pop_back();
      if (!stack.empty()) walk.push_back(stack.back());
    }
  }
  return walk;
}

}  // namespace

std::vector<Polyline> skeleton_to_component_walks(const cv::Mat& skeleton, double simplify_px,
                                                  double min_segment_length_px) {
  const SkeletonGraph graph = build_skeleton_graph(skeleton);
  const PixelAdjacency& g = graph.adjacency;
  std::vector<Polyline> result;
  std::vector<bool> seen(g.size(), false);
  EdgeMarks marks(g);
  std::vector<std::uint32_t> part;
  for (std::uint32_t start = 0; start < g.size(); ++start) {
    if (seen[start]) continue;
    part.assign(1, start);
    seen[start] = true;
    // The list is also the queue of the search. It grows inside the loop, so it is read by index:
    // an iterator could be invalidated by push_back.
    for (std::size_t head = 0; head < part.size(); ++head) {
      for (std::uint32_t n : g.neighbor_indices(part[head])) {
        if (!seen[n]) {
          seen[n] = true;
          part.push_back(n);
        }
      }
    }
    std::uint32_t root = start;  // the smallest pixel of the part
    bool has_end = false;
    // The part is in discovery order, not pixel order, hence the comparison of indices. The first
    // end point replaces the start even with a higher index; later ones must be smaller.
    for (std::uint32_t i : part) {
      if (g.degree(i) <= 1 && (!has_end || i < root)) {
        root = i;
        has_end = true;
      }
    }
    // Marks are shared by the parts without conflict, as no edge joins two of them.
    const std::vector<std::uint32_t> walk = walk_component(g, marks, root);
    if (walk.size() < 2) continue;
    Polyline line = to_points(g, walk);  // a walk never repeats a pixel at once
    if (simplify_px > 0.0 && line.size() > 2) line = simplify_polyline(line, simplify_px);
    if (passes_length_filter(line, min_segment_length_px)) result.push_back(std::move(line));
  }
  return result;
}

std::vector<Polyline> skeleton_to_polylines(const cv::Mat& skeleton, double simplify_px, double min_segment_length_px,
                                            const std::optional<cv::Mat>& support_mask) {
  const SkeletonGraph graph = build_skeleton_graph(skeleton);
  require_same_size(skeleton, support_mask);
  const PixelAdjacency& g = graph.adjacency;
  if (g.empty()) return {};
  EdgeMarks marks(g);
  std::vector<std::vector<std::uint32_t>> traced;

  // A chain runs from a node through degree-2 pixels to the next node. A T with three arms gives
  // three chains. A loop that returns to its own node marks the slot it comes back by, so the test
  // on each slot keeps it from being traced again backwards.
  for (std::uint32_t node = 0; node < g.size(); ++node) {
    if (g.degree(node) == 2) continue;
    const auto nbrs = g.neighbor_indices(node);
    for (std::size_t k = 0; k < nbrs.size(); ++k) {
      if (marks.marked(node, k)) continue;
      std::vector<std::uint32_t> chain{node, nbrs[k]};
      marks.mark(node, nbrs[k]);
      std::uint32_t prev = node;
      std::uint32_t cur = nbrs[k];
      while (g.degree(cur) == 2) {
        const auto cn = g.neighbor_indices(cur);
        // A degree-2 pixel has exactly one neighbour other than the one just left.
        const std::uint32_t next = cn[0] != prev ? cn[0] : cn[1];
        if (marks.marked_between(cur, next)) break;
        marks.mark(cur, next);
        chain.push_back(next);
        prev = cur;
        cur = next;
      }
      traced.push_back(std::move(chain));
    }
  }

  // What is still unmarked are rings of degree-2 pixels.
  for (std::uint32_t first = 0; first < g.size(); ++first) {
    const auto nbrs = g.neighbor_indices(first);
    for (std::size_t k = 0; k < nbrs.size(); ++k) {
      if (marks.marked(first, k)) continue;
      std::vector<std::uint32_t> ring{first, nbrs[k]};
      marks.mark(first, nbrs[k]);
      std::uint32_t prev = first;
      std::uint32_t cur = nbrs[k];
      for (;;) {
        const auto cn = g.neighbor_indices(cur);
        // Steps away from the previous pixel until the ring is back at its first one, which is
        // then stored twice. Four pixels p q r s give p q r s p, and the second slot of p is
        // marked by the closing step.
        const auto it = std::find_if(cn.begin(), cn.end(), [&](std::uint32_t v) { return v != prev; });
        if (it == cn.end() || marks.marked_between(cur, *it)) break;
        marks.mark(cur, *it);
        ring.push_back(*it);
        if (*it == first) break;
        prev = cur;
        cur = *it;
      }
      if (ring.size() >= 3) traced.push_back(std::move(ring));
    }
  }

  // Built once and shared by the lines, and only when a mask is given.
  std::optional<RecenterMap> map;
  if (support_mask) map.emplace(*support_mask);
  std::vector<Polyline> result;
  for (const auto& indices : traced) {
    Polyline line = to_points(g, indices);
    // Recentring comes before cleaning so that it works on the full pixel chain rather than on a
    // simplified one.
    if (map) line = recenter_polyline_on_mask(line, *map, 4);
    line = clean_extracted_polyline(line, simplify_px);
    if (passes_length_filter(line, min_segment_length_px)) result.push_back(std::move(line));
  }
  return result;
}

std::vector<Polyline> skeleton_to_main_polyline(const cv::Mat& skeleton, const std::optional<Point>& root_hint,
                                                double simplify_px, double min_segment_length_px,
                                                const std::optional<cv::Mat>& support_mask) {
  const SkeletonGraph graph = build_skeleton_graph(skeleton);
  require_same_size(skeleton, support_mask);
  if (root_hint && (!std::isfinite(root_hint->x) || !std::isfinite(root_hint->y))) {
    throw ExtractionError("Le point de départ du tracé doit avoir des coordonnées finies.");
  }
  const PixelAdjacency& g = graph.adjacency;
  if (g.empty()) return {};

  std::vector<std::uint32_t> ends;
  for (std::uint32_t i = 0; i < g.size(); ++i) {
    if (g.degree(i) <= 1) ends.push_back(i);
  }
  std::uint32_t root = 0;
  if (root_hint) {
    double best = 0.0;
    for (std::uint32_t i = 0; i < g.size(); ++i) {
      const double dx = g.pixel(i).x - root_hint->x;
      const double dy = g.pixel(i).y - root_hint->y;
      const double d = dx * dx + dy * dy;
      // The strict comparison keeps the first pixel in pixel order when several are equally near
      // the hint.
      if (i == 0 || d < best) {
        best = d;
        root = i;
      }
    }
  } else if (!ends.empty()) {
    root = ends.front();
  }

  // One breadth-first tree from the root gives every target's path exactly as a
  // search per target would; lengths accumulate along it in path order.
  const BreadthFirstTree tree = breadth_first_tree(g, root);
  std::vector<double> length(g.size(), 0.0);
  // Discovery order puts a parent before its children, so length[p] is final here. One straight
  // and one diagonal step give 1 + 1.414 = 2.414. The tree minimises steps, while targets are
  // compared by this length.
  for (std::size_t k = 1; k < tree.order.size(); ++k) {
    const std::uint32_t v = tree.order[k];
    const std::uint32_t p = tree.parent[v];
    length[v] = length[p] + std::hypot(static_cast<double>(g.pixel(v).x - g.pixel(p).x),
                                       static_cast<double>(g.pixel(v).y - g.pixel(p).y));
  }
  double best_length = -1.0;
  std::optional<std::uint32_t> best_target;
  const auto consider = [&](std::uint32_t target) {
    // Excludes the root itself and pixels in other parts of the skeleton, whose length is still 0.
    if (target == root || tree.parent[target] == kNoParent) return;
    if (length[target] > best_length) {
      best_length = length[target];
      best_target = target;
    }
  };
  if (!ends.empty()) {
    for (std::uint32_t t : ends) consider(t);
  } else {
    for (std::uint32_t t = 0; t < g.size(); ++t) consider(t);
  }
  // Happens when the root is an isolated pixel: the result is then empty, even with a hint.
  if (!best_target) return {};

  std::vector<std::uint32_t> path;
  // The root is its own parent, so the loop has to stop on it explicitly.
  for (std::uint32_t v = *best_target;; v = tree.parent[v]) {
    path.push_back(v);
    if (v == root) break;
  }
  std::reverse(path.begin(), path.end());
  Polyline line = to_points(g, path);
  if (support_mask) line = recenter_polyline_perpendicular_on_mask(line, RecenterMap(*support_mask), 10);
  if (root_hint) {
    const Point hint = *root_hint;
    // Measured after recentring, which may have moved the first point. From (10, 5), a hint at
    // (10.4, 5.3) is 0.5 px away and is left out; one at (11, 5) is 1 px away and is added.
    if (line.empty() || std::hypot(line.front().x - hint.x, line.front().y - hint.y) > 0.75) {
      line.insert(line.begin(), hint);
    }
  }
  line = clean_extracted_polyline(line, simplify_px);
  if (!passes_length_filter(line, min_segment_length_px)) return {};
  return {line};
}

}  // namespace karvel
