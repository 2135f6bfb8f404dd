/*
 * Plain, slow versions of the mask, skeleton, graph and polyline algorithms, which the tests hold
 * against the main ones. A mask is thinned to a skeleton, the skeleton becomes a map from pixel to
 * neighbours, and paths or polylines are traced through that map, then recentred on the ink,
 * bridged or merged. The functions share no state and work on their own copies. Results depend on
 * order: ordered maps and sets, fixed neighbour lists and strict comparisons decide each tie, so
 * changing any of them can change the expected output.
 */
#include "reference.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <tuple>

#include <opencv2/imgproc.hpp>

#include "calibration/polyline.h"

namespace karvel::reference {

namespace {

// compare writes 255 where the value is above 0, and the division brings that to 1. The result is
// a new matrix, so callers may write to it without touching their input.
cv::Mat binary01(const cv::Mat& m) {
  cv::Mat out;
  cv::compare(m, 0, out, cv::CMP_GT);
  return out / 255;
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// The value must be finite and fit an int.
int round_px(double v) { return static_cast<int>(std::nearbyint(v)); }

// Drops a point only if it exactly equals the last one kept, so a, a, b, a becomes a, b, a and a
// closed line keeps its closing point.
Polyline dedupe(const Polyline& in) {
  Polyline out;
  for (const Point& p : in) {
    if (out.empty() || p.x != out.back().x || p.y != out.back().y) out.push_back(p);
  }
  return out;
}

Polyline to_float(const PixelPath& path) {
  Polyline out;
  for (const Pixel& p : path) out.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
  return out;
}

using Edge = std::pair<Pixel, Pixel>;
// Puts the smaller pixel first, so an edge has the same key from either side and marking it in one
// direction marks it in both.
Edge edge_key(Pixel a, Pixel b) { return a < b ? Edge{a, b} : Edge{b, a}; }

double py_max(double a, double b) { return b > a ? b : a; }

}  // namespace

// Builds the skeleton as the union of what an opening removes at each stage of erosion. The mask
// must have one channel, since values are read as single doubles.
cv::Mat mask_to_skeleton(const cv::Mat& mask) {
  // A plain cast, saturating: values are cut toward zero, below 0 gives 0 and
  // above 255 gives 255 (NaN is no ink).
  cv::Mat wide;
  mask.convertTo(wide, CV_64F);
  cv::Mat work(mask.size(), CV_8U);
  for (int y = 0; y < wide.rows; ++y)
    for (int x = 0; x < wide.cols; ++x) {
      const double v = wide.at<double>(y, x);
      work.at<uchar>(y, x) = !(v >= 0) ? 0 : v >= 255 ? 255 : static_cast<uchar>(std::trunc(v));
    }
  double mx = 0;
  cv::minMaxLoc(work, nullptr, &mx);
  // A mask of 0 and 1 is stretched to 0 and 255. Once a value exceeds 1 the levels stay as they
  // are, so 1, 2 and 3 are eroded as different greys.
  if (mx <= 1) work = work * 255;
  cv::Mat skel = cv::Mat::zeros(work.size(), CV_8U);
  const cv::Mat element = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3));
  // The limit ends masks that never erode to nothing: pixels beyond the border count as ink, so a
  // mask without background keeps its size.
  for (int guard = 0; guard < 100000; ++guard) {
    cv::Mat eroded, opened, temp;
    cv::erode(work, eroded, element);
    cv::dilate(eroded, opened, element);
    cv::subtract(work, opened, temp);
    // The residue is added before the emptiness test below, otherwise the last and innermost layer
    // would be lost.
    cv::bitwise_or(skel, temp, skel);
    work = eroded.clone();
    if (cv::countNonZero(work) == 0) break;
  }
  return binary01(skel);
}

// Lists the right, left, lower and upper neighbours, then the diagonals. The order is part of the
// result, because path search and tracing follow it.
std::vector<Pixel> graph_neighbors(Pixel pt, const PixelSetRef& pixels) {
  const int x = pt.x, y = pt.y;
  std::vector<Pixel> out;
  for (Pixel q : {Pixel{x + 1, y}, Pixel{x - 1, y}, Pixel{x, y + 1}, Pixel{x, y - 1}}) {
    if (pixels.count(q)) out.push_back(q);
  }
  for (auto [dx, dy] : {std::pair{1, 1}, std::pair{1, -1}, std::pair{-1, 1}, std::pair{-1, -1}}) {
    const Pixel q{x + dx, y + dy};
    // A diagonal counts only if neither pixel beside it is ink. Otherwise each corner of a line
    // would close a small triangle, and its pixels would look like junctions.
    if (pixels.count(q) && !pixels.count(Pixel{x + dx, y}) && !pixels.count(Pixel{x, y + dy})) out.push_back(q);
  }
  return out;
}

// Every ink pixel becomes a key, an isolated one with an empty list. Listed neighbours are
// therefore keys as well, which the later adj.at calls rely on.
AdjacencyRef build_skeleton_graph(const cv::Mat& skeleton) {
  const cv::Mat b = binary01(skeleton);
  PixelSetRef pixels;
  for (int y = 0; y < b.rows; ++y)
    for (int x = 0; x < b.cols; ++x)
      if (b.at<uchar>(y, x)) pixels.insert({x, y});
  AdjacencyRef adj;
  for (const Pixel& p : pixels) adj[p] = graph_neighbors(p, pixels);
  return adj;
}

// Breadth-first search for the path with the fewest steps, where a diagonal counts as one step.
// Equal ends give a one-pixel path even when they are not in the map; otherwise both must be keys.
std::optional<PixelPath> shortest_path_pixels(const AdjacencyRef& adjacency, Pixel start, Pixel end) {
  if (start == end) return PixelPath{start};
  if (!adjacency.count(start) || !adjacency.count(end)) return std::nullopt;
  std::queue<Pixel> queue;
  queue.push(start);
  // Serves as the visited set too. The start has no predecessor, which is what stops the walk back
  // from the end.
  std::map<Pixel, std::optional<Pixel>> prev{{start, std::nullopt}};
  bool found = false;
  while (!queue.empty() && !found) {
    const Pixel cur = queue.front();
    queue.pop();
    const auto it = adjacency.find(cur);
    if (it == adjacency.end()) continue;
    for (const Pixel& n : it->second) {
      if (prev.count(n)) continue;
      prev[n] = cur;
      if (n == end) {
        found = true;
        break;
      }
      queue.push(n);
    }
  }
  if (!prev.count(end)) return std::nullopt;
  PixelPath path;
  std::optional<Pixel> cur = end;
  while (cur) {
    path.push_back(*cur);
    cur = prev[*cur];
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// Works in two stages for each point: snap to the nearest ink in a square window, then climb the
// distance field towards the middle of the stroke. The early returns hand back the input with its
// duplicates; only the full run removes them.
Polyline recenter_polyline_on_mask(const Polyline& points, const cv::Mat& support_mask, int r) {
  if (points.size() < 2 || r <= 0) return points;
  const cv::Mat mask = binary01(support_mask);
  if (cv::countNonZero(mask) == 0) return points;
  const int h = mask.rows, w = mask.cols;
  cv::Mat dist;
  cv::distanceTransform(mask, dist, cv::DIST_L2, 3);
  const int nb[9][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  auto snap = [&](double x, double y) {
    const int cx = round_px(x), cy = round_px(y);
    const int x_min = std::max(0, cx - r), x_max = std::min(w - 1, cx + r);
    const int y_min = std::max(0, cy - r), y_max = std::min(h - 1, cy + r);
    std::optional<std::pair<int, int>> best;
    double best_d = 0;
    for (int yy = y_min; yy <= y_max; ++yy)
      for (int xx = x_min; xx <= x_max; ++xx) {
        if (!mask.at<uchar>(yy, xx)) continue;
        const double d = (xx - x) * (xx - x) + (yy - y) * (yy - y);
        // The strict comparison keeps the first of equally near pixels, in row order and then by
        // column.
        if (!best || d < best_d) {
          best = {xx, yy};
          best_d = d;
        }
      }
    if (best) return *best;
    // If the window overlaps the image, this clamped pixel lies inside it and is known to be
    // background, so the caller keeps the point. It can be ink only when the window lies wholly
    // outside.
    return std::pair{std::min(std::max(cx, 0), w - 1), std::min(std::max(cy, 0), h - 1)};
  };
  Polyline out;
  for (const Point& p : points) {
    auto [cx, cy] = snap(p.x, p.y);
    if (!mask.at<uchar>(cy, cx)) {
      out.push_back(p);
      continue;
    }
    for (int pass = 0; pass < 3 * r; ++pass) {
      int bx = cx, by = cy;
      double best_score = dist.at<float>(cy, cx);
      for (const auto& o : nb) {
        const int nx = cx + o[0], ny = cy + o[1];
        if (nx < 0 || nx >= w || ny < 0 || ny >= h || !mask.at<uchar>(ny, nx)) continue;
        const double score = dist.at<float>(ny, nx);
        // Each move must gain more than the tolerance, so the climb cannot circle on a plateau.
        // Among equal gains the earlier entry of nb wins, which puts straight moves before
        // diagonal ones.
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
    out.push_back({double(cx), double(cy)});
  }
  return dedupe(out);
}

// Samples the normal through each point and takes the ink pixel with the best score. Directions
// come from the input points, not from those already moved, so one shift does not turn the next
// normal.
Polyline recenter_polyline_perpendicular_on_mask(const Polyline& points, const cv::Mat& support_mask, int r) {
  if (points.size() < 2 || r <= 0) return points;
  const cv::Mat mask = binary01(support_mask);
  if (cv::countNonZero(mask) == 0) return points;
  const int h = mask.rows, w = mask.cols;
  cv::Mat dist;
  cv::distanceTransform(mask, dist, cv::DIST_L2, 3);
  // At least nine samples: radius 1 gives 9 at steps of 0.25, radius 4 gives 25 at steps of a
  // third. The last value is then set to r itself so that no rounding error remains in it.
  const int count = std::max(9, 6 * r + 1);
  std::vector<double> ts(count);
  const double step = (2.0 * r) / (count - 1);
  for (int k = 0; k < count; ++k) ts[k] = k * step + (-double(r));
  ts.back() = r;
  const std::size_t n = points.size();
  Polyline out;
  for (std::size_t i = 0; i < n; ++i) {
    Point a, b;
    if (i == 0) {
      a = points[0];
      b = points[1];
    } else if (i == n - 1) {
      a = points[n - 2];
      b = points[n - 1];
    } else {
      a = points[i - 1];
      b = points[i + 1];
    }
    const double dx = b.x - a.x, dy = b.y - a.y, norm = std::hypot(dx, dy);
    const Point p = points[i];
    // Without a direction there is no normal. This happens with repeated points and also where a
    // line turns straight back, so that the points before and after are the same.
    if (norm < 1e-6) {
      out.push_back(p);
      continue;
    }
    const double nx = -dy / norm, ny = dx / norm;
    Point best = p;
    double best_score = -1e18;
    for (double t : ts) {
      const int xx = round_px(p.x + nx * t), yy = round_px(p.y + ny * t);
      if (!(xx >= 0 && xx < w && yy >= 0 && yy < h) || !mask.at<uchar>(yy, xx)) continue;
      // Depth in the ink dominates: a shift of 4 px costs 0.32, about as much as a tenth of a
      // pixel of distance. On an exact tie the earlier, more negative t stays.
      const double score = 3.0 * double(dist.at<float>(yy, xx)) - 0.08 * std::abs(t);
      if (score > best_score) {
        best_score = score;
        best = {double(xx), double(yy)};
      }
    }
    out.push_back(best);
  }
  return dedupe(out);
}

// Gives one walk for each connected part, running along each edge out and back, so branches need
// no separate lines. The parts come in the order of their smallest pixel.
std::vector<Polyline> skeleton_to_component_walks(const cv::Mat& skeleton, double simplify_px, double min_len) {
  const AdjacencyRef adj = build_skeleton_graph(skeleton);
  std::vector<Polyline> result;
  std::set<Pixel> seen;
  for (const auto& [start, _] : adj) {
    if (seen.count(start)) continue;
    std::vector<Pixel> part;
    std::vector<Pixel> stack{start};
    seen.insert(start);
    while (!stack.empty()) {
      const Pixel p = stack.back();
      stack.pop_back();
      part.push_back(p);
      for (const Pixel& n : adj.at(p))
        if (!seen.count(n)) {
          seen.insert(n);
          stack.push_back(n);
        }
    }
    std::sort(part.begin(), part.end());
    // Starts at the smallest pixel with at most one neighbour. A part without such a pixel, for
    // example a plain ring, starts at its smallest pixel.
    Pixel root = part.front();
    for (const Pixel& p : part)
      if (adj.at(p).size() <= 1) {
        root = p;
        break;
      }
    std::set<Edge> used;
    PixelPath walk{root};
    // Edges are marked, not pixels, and each adds two entries. A line a-b-c gives a, b, c, b, a.
    // The recursion goes as deep as the longest run of unused edges it follows.
    std::function<void(Pixel)> visit = [&](Pixel u) {
      std::vector<Pixel> ns = adj.at(u);
      std::sort(ns.begin(), ns.end());
      for (const Pixel& v : ns) {
        if (used.count(edge_key(u, v))) continue;
        used.insert(edge_key(u, v));
        walk.push_back(v);
        visit(v);
        walk.push_back(u);
      }
    };
    visit(root);
    if (walk.size() < 2) continue;
    Polyline line = dedupe(to_float(walk));
    if (simplify_px > 0 && line.size() > 2) line = simplify_polyline(line, simplify_px);
    // The length is taken after simplification and counts both directions of the walk.
    if (line.size() >= 2 && polyline_length(line) >= min_len) result.push_back(line);
  }
  return result;
}

// Traces in two rounds. The first follows chains from ends and junctions up to the next pixel that
// does not have two neighbours; the second picks up the edges left over.
std::vector<Polyline> skeleton_to_polylines(const cv::Mat& skeleton, double simplify_px, double min_len,
                                            const cv::Mat* support_mask) {
  const AdjacencyRef adj = build_skeleton_graph(skeleton);
  std::set<Edge> visited;
  std::vector<PixelPath> traced;
  for (const auto& [node, nbrs] : adj) {
    if (nbrs.size() == 2) continue;
    for (const Pixel& nxt : nbrs) {
      if (visited.count(edge_key(node, nxt))) continue;
      PixelPath line{node, nxt};
      visited.insert(edge_key(node, nxt));
      Pixel prev = node, cur = nxt;
      while (adj.at(cur).size() == 2) {
        const auto& cn = adj.at(cur);
        const Pixel next = cn[0] == prev ? cn[1] : cn[0];
        if (visited.count(edge_key(cur, next))) break;
        visited.insert(edge_key(cur, next));
        line.push_back(next);
        prev = cur;
        cur = next;
      }
      traced.push_back(line);
    }
  }
  // An edge still unvisited belongs to a ring in which each pixel has exactly two neighbours,
  // since any other chain was reached from an end or junction.
  std::vector<std::pair<Pixel, Pixel>> pairs;
  for (const auto& [p, nbrs] : adj)
    for (const Pixel& n : nbrs) pairs.push_back({p, n});
  for (const auto& [first, second] : pairs) {
    if (visited.count(edge_key(first, second))) continue;
    PixelPath ring{first, second};
    visited.insert(edge_key(first, second));
    Pixel prev = first, cur = second;
    for (;;) {
      std::optional<Pixel> next;
      for (const Pixel& n : adj.at(cur))
        if (n != prev) {
          next = n;
          break;
        }
      if (!next || visited.count(edge_key(cur, *next))) break;
      visited.insert(edge_key(cur, *next));
      ring.push_back(*next);
      // The first pixel is stored again to close the ring, so four pixels give five entries.
      if (*next == first) break;
      prev = cur;
      cur = *next;
    }
    if (ring.size() >= 3) traced.push_back(ring);
  }
  std::vector<Polyline> result;
  for (const PixelPath& path : traced) {
    Polyline line = to_float(path);
    if (support_mask) line = recenter_polyline_on_mask(line, *support_mask, 4);
    line = clean_extracted_polyline(line, simplify_px);
    if (line.size() >= 2 && polyline_length(line) >= min_len) result.push_back(line);
  }
  return result;
}

// Returns at most one line: the longest among the shortest paths from a root pixel to the ends of
// its part.
std::vector<Polyline> skeleton_to_main_polyline(const cv::Mat& skeleton, const std::optional<Point>& hint,
                                                double simplify_px, double min_len, const cv::Mat* support_mask) {
  const AdjacencyRef adj = build_skeleton_graph(skeleton);
  if (adj.empty()) return {};
  std::vector<Pixel> ends;
  for (const auto& [p, n] : adj)
    if (n.size() <= 1) ends.push_back(p);
  Pixel root;
  if (hint) {
    std::optional<double> best;
    // Takes the pixel nearest to the hint, whether or not it is an end; equal distances go to the
    // smaller pixel.
    for (const auto& [p, _] : adj) {
      const double d = (p.x - hint->x) * (p.x - hint->x) + (p.y - hint->y) * (p.y - hint->y);
      if (!best || d < *best) {
        best = d;
        root = p;
      }
    }
  } else {
    root = ends.empty() ? adj.begin()->first : ends.front();
  }
  std::vector<Pixel> targets;
  // Without ends each other pixel is a target, so on a ring the line runs to the farthest point
  // that a shortest path reaches.
  if (!ends.empty()) {
    for (const Pixel& p : ends)
      if (p != root) targets.push_back(p);
  } else {
    for (const auto& [p, _] : adj)
      if (p != root) targets.push_back(p);
  }
  std::optional<PixelPath> best_path;
  double best_len = -1.0;
  for (const Pixel& t : targets) {
    const auto path = shortest_path_pixels(adj, root, t);
    // Targets in other parts have no path and are skipped, so a longer but separate part cannot
    // win.
    if (!path || path->size() < 2) continue;
    const double len = polyline_length(to_float(*path));
    if (len > best_len) {
      best_len = len;
      best_path = path;
    }
  }
  if (!best_path) return {};
  Polyline line = to_float(*best_path);
  if (support_mask) line = recenter_polyline_perpendicular_on_mask(line, *support_mask, 10);
  // The path begins at the root, so the hint belongs in front. A first point within 0.75 of it,
  // such as (10, 10) for the hint (10.5, 10), is close enough and nothing is added.
  if (hint && (line.empty() || std::hypot(line[0].x - hint->x, line[0].y - hint->y) > 0.75)) {
    line.insert(line.begin(), *hint);
  }
  line = clean_extracted_polyline(line, simplify_px);
  if (line.size() >= 2 && polyline_length(line) >= min_len) return {line};
  return {};
}

// Cheapest-path search inside the ink, where steps near the edge of a stroke cost more, so the
// path keeps to the middle. It gives nothing if an end is off the image or off the ink.
std::optional<PixelPath> shortest_centered_path_in_mask(const cv::Mat& support_mask, Pixel start, Pixel end,
                                                        int margin, double factor) {
  if (start == end) return PixelPath{start};
  const int h = support_mask.rows, w = support_mask.cols;
  const cv::Mat mask = binary01(support_mask);
  auto outside = [&](Pixel p) { return p.x < 0 || p.x > w - 1 || p.y < 0 || p.y > h - 1; };
  if (outside(start) || outside(end)) return std::nullopt;
  if (!mask.at<uchar>(start.y, start.x) || !mask.at<uchar>(end.y, end.x)) return std::nullopt;
  const int x_min = std::max(0, std::min(start.x, end.x) - margin);
  const int x_max = std::min(w - 1, std::max(start.x, end.x) + margin);
  const int y_min = std::max(0, std::min(start.y, end.y) - margin);
  const int y_max = std::min(h - 1, std::max(start.y, end.y) + margin);
  // Distances are measured within the cut-out alone, so ink that meets its border is not treated
  // as lying near background. The margin therefore affects costs as well as reach.
  const cv::Mat roi = mask(cv::Range(y_min, y_max + 1), cv::Range(x_min, x_max + 1)).clone();
  if (roi.empty()) return std::nullopt;
  cv::Mat dist;
  cv::distanceTransform(roi, dist, cv::DIST_L2, 3);
  const Pixel sl{start.x - x_min, start.y - y_min}, el{end.x - x_min, end.y - y_min};
  const double direct = std::hypot(double(start.x - end.x), double(start.y - end.y));
  // Limits the detour, but never below 4: a direct distance of 10 with factor 1.8 allows 18, a
  // distance of 1 allows 4.
  const double max_len = py_max(4.0, direct * factor);
  const double s2 = std::sqrt(2.0);
  const std::tuple<int, int, double> nbs[8] = {{1, 0, 1.0}, {-1, 0, 1.0}, {0, 1, 1.0},  {0, -1, 1.0},
                                               {1, 1, s2},  {1, -1, s2},  {-1, 1, s2}, {-1, -1, s2}};
  using Entry = std::tuple<double, double, int, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
  heap.push({0.0, 0.0, sl.x, sl.y});
  std::map<Pixel, double> best_cost{{sl, 0.0}};
  std::map<Pixel, std::optional<Pixel>> prev{{sl, std::nullopt}};
  while (!heap.empty()) {
    const auto [cost, len, cx, cy] = heap.top();
    heap.pop();
    const Pixel cur{cx, cy};
    if (cur == el) break;
    // Improved pixels are pushed again rather than updated, so older and dearer entries remain in
    // the heap and are dropped here.
    if (cost > best_cost[cur]) continue;
    for (const auto& [dx, dy, step] : nbs) {
      const Pixel n{cx + dx, cy + dy};
      if (n.x < 0 || n.y < 0 || n.x >= roi.cols || n.y >= roi.rows || !roi.at<uchar>(n.y, n.x)) continue;
      const double nl = len + step;
      if (nl > max_len) continue;
      const double bonus = dist.at<float>(n.y, n.x);
      // At distance 1 from the background a straight step costs 3.5, at distance 5 only 1.5. The
      // floor of 0.75 caps the price for thin ink.
      const double nc = cost + step * (1.0 + 2.5 / py_max(0.75, bonus));
      const auto it = best_cost.find(n);
      if (it != best_cost.end() && nc >= it->second) continue;
      best_cost[n] = nc;
      prev[n] = cur;
      heap.push({nc, nl, n.x, n.y});
    }
  }
  if (!prev.count(el)) return std::nullopt;
  PixelPath path;
  std::optional<Pixel> cur = el;
  while (cur) {
    path.push_back({cur->x + x_min, cur->y + y_min});
    cur = prev[*cur];
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// Joins ends of separate skeleton parts by paths through the ink, nearest pairs first. Labels are
// set once from the input and not renewed as bridges are drawn.
cv::Mat bridge_nearby_skeleton_gaps(const cv::Mat& skeleton, const cv::Mat& support_mask, double max_gap,
                                    double ratio) {
  cv::Mat work = binary01(skeleton);
  const cv::Mat support = binary01(support_mask);
  const AdjacencyRef adj = build_skeleton_graph(work);
  if (adj.empty()) return work;
  std::map<Pixel, int> comp;
  int label = 0;
  for (const auto& [p, _] : adj) {
    if (comp.count(p)) continue;
    std::vector<Pixel> stack{p};
    comp[p] = label;
    while (!stack.empty()) {
      const Pixel c = stack.back();
      stack.pop_back();
      for (const Pixel& n : adj.at(c))
        if (!comp.count(n)) {
          comp[n] = label;
          stack.push_back(n);
        }
    }
    ++label;
  }
  std::vector<Pixel> ends;
  for (const auto& [p, n] : adj)
    if (n.size() <= 1) ends.push_back(p);
  if (ends.size() < 2) return work;
  const double max_gap2 = max_gap * max_gap;
  struct Cand {
    double d2;
    Pixel a, b;
    PixelPath path;
  };
  std::vector<Cand> cands;
  for (std::size_t i = 0; i < ends.size(); ++i)
    for (std::size_t j = i + 1; j < ends.size(); ++j) {
      const Pixel a = ends[i], b = ends[j];
      if (comp[a] == comp[b]) continue;
      const double d2 = double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y);
      if (d2 > max_gap2) continue;
      const int margin = std::max(10, static_cast<int>(std::nearbyint(max_gap)));
      // Here the ratio sets the allowed detour: 0.3 gives a factor of about 3.33, 0.6 gives the
      // minimum of 1.8, and 0 is held at 20.
      const double factor = py_max(1.8, 1.0 / py_max(0.05, ratio));
      const auto path = shortest_centered_path_in_mask(support, a, b, margin, factor);
      if (!path || path->size() < 2) continue;
      cands.push_back({d2, a, b, *path});
    }
  // A stable sort keeps pairs with equal gaps in pixel order, which decides who gets a shared end
  // in the loop below.
  std::stable_sort(cands.begin(), cands.end(), [](const Cand& l, const Cand& r) { return l.d2 < r.d2; });
  std::set<Pixel> used;
  for (const Cand& c : cands) {
    if (used.count(c.a) || used.count(c.b)) continue;
    for (const Pixel& p : c.path) work.at<uchar>(p.y, p.x) = 1;
    used.insert(c.a);
    used.insert(c.b);
  }
  return work;
}

namespace {

// Gives only the points between a and b, since the caller adds both ends. The larger axis
// difference is cut to a whole number of steps: from (0, 0) to (3.9, 0) that is 3, so two points
// at 1.3 and 2.6.
Polyline connector(Point a, Point b) {
  const int steps = static_cast<int>(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)));
  Polyline out;
  if (steps <= 1) return out;
  for (int k = 1; k < steps; ++k)
    out.push_back({a.x + k * ((b.x - a.x) / steps), a.y + k * ((b.y - a.y) / steps)});
  return out;
}

// Joins one pair per pass and rescans everything, until no pair qualifies or the passes run out.
// Lines with fewer than two points are dropped before the first pass.
template <typename Supported>
std::vector<Polyline> merge(const std::vector<Polyline>& polylines, double max_gap, int max_passes,
                            Supported supported) {
  const double max_gap2 = max_gap * max_gap;
  std::vector<Polyline> lines;
  for (const Polyline& l : polylines)
    if (l.size() >= 2) lines.push_back(l);
  for (int pass = 0; pass < max_passes; ++pass) {
    struct Best {
      double d2;
      std::size_t i, j;
      bool ri, rj;
    };
    std::optional<Best> best;
    const std::size_t n = lines.size();
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        for (auto [ri, rj] : {std::pair{false, false}, std::pair{true, false}, std::pair{false, true},
                              std::pair{true, true}}) {
          Polyline a = lines[i], b = lines[j];
          if (ri) std::reverse(a.begin(), a.end());
          if (rj) std::reverse(b.begin(), b.end());
          const Point ea = a.back(), sb = b.front();
          const double d2 = (ea.x - sb.x) * (ea.x - sb.x) + (ea.y - sb.y) * (ea.y - sb.y);
          if (d2 > max_gap2) continue;
          if (!supported(ea, sb)) continue;
          // Only supported pairs get here, so a closer pair without support does not block a
          // farther one. On equal gaps the earlier line pair wins, then the earlier orientation.
          if (!best || d2 < best->d2) best = Best{d2, i, j, ri, rj};
        }
    if (!best) break;
    Polyline a = lines[best->i], b = lines[best->j];
    if (best->ri) std::reverse(a.begin(), a.end());
    if (best->rj) std::reverse(b.begin(), b.end());
    Polyline merged = a;
    for (const Point& p : connector(a.back(), b.front())) merged.push_back(p);
    for (const Point& p : b) merged.push_back(p);
    std::vector<Polyline> rest;
    for (std::size_t k = 0; k < lines.size(); ++k)
      if (k != best->i && k != best->j) rest.push_back(lines[k]);
    // The joined line moves to the end, which changes the indices and thus the tie order of the
    // next pass.
    rest.push_back(merged);
    lines = rest;
  }
  std::vector<Polyline> result;
  for (const Polyline& l : lines) {
    // Coinciding ends were stored twice during joining and collapse here. A line made of one
    // repeated point falls below two points and disappears.
    Polyline kept = dedupe(l);
    if (kept.size() >= 2) result.push_back(kept);
  }
  return result;
}

}  // namespace

std::vector<Polyline> merge_nearby_polylines(const std::vector<Polyline>& polylines, const cv::Mat& support_mask,
                                             double max_gap, double ratio, int max_passes) {
  if (polylines.size() < 2) return polylines;
  const cv::Mat support = binary01(support_mask);
  const int h = support.rows, w = support.cols;
  return merge(polylines, max_gap, max_passes, [&](Point a, Point b) {
    const int steps = static_cast<int>(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)));
    // Ends this close need no ink between them, so the mask is not read.
    if (steps <= 1) return true;
    int hits = 0;
    for (int k = 0; k <= steps; ++k) {
      double x = a.x + k * ((b.x - a.x) / steps), y = a.y + k * ((b.y - a.y) / steps);
      if (k == steps) {
        x = b.x;
        y = b.y;
      }
      // Samples outside the image read the nearest border pixel. The clamp needs at least one row
      // and one column.
      const int xi = std::clamp(round_px(x), 0, w - 1), yi = std::clamp(round_px(y), 0, h - 1);
      if (support.at<uchar>(yi, xi) == 1) ++hits;
    }
    // Both ends are sampled too, hence steps + 1: nine steps read ten pixels, and three hits just
    // meet a ratio of 0.3.
    return double(hits) / (steps + 1) >= ratio;
  });
}

std::vector<Polyline> merge_nearby_polylines_virtual(const std::vector<Polyline>& polylines, double max_gap,
                                                     int max_passes) {
  // A reach of zero returns the input uncleaned, whereas the masked variant still joins ends that
  // coincide.
  if (polylines.size() < 2 || max_gap <= 0) return polylines;
  return merge(polylines, max_gap, max_passes, [](Point, Point) { return true; });
}

}  // namespace karvel::reference
