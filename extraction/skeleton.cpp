/*
 * Reduces a mask to a 0/1 skeleton and lets callers walk it as a graph of pixels. Thinning erodes
 * the ink repeatedly and collects what each opening removes; the graph then stores its pixels
 * column by column, with neighbours held as indices into that list. The searches run breadth first
 * over those indices and share one convention: the start is its own parent and an unreached pixel
 * holds kNoParent. The neighbour order is fixed in one helper, so it also decides which of several
 * equally short paths comes back.
 */
#include "extraction/skeleton.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace karvel {

namespace {

// An empty cv::Mat counts as a 0 x 0 image, whatever it was declared as.
void require_plain_image(const cv::Mat& image, const char* what) {
  if (!image.empty() && (image.dims != 2 || image.channels() != 1)) {
    throw ExtractionError(std::string(what) + " doit être une image à deux dimensions et un seul canal.");
  }
}

// A plain cast to 8 bits that saturates instead of wrapping: a 16-bit 256 stays
// ink. Floats are cut toward zero as a cast does; NaN becomes 0.
template <typename T>
cv::Mat float_to_u8(const cv::Mat& src) {
  cv::Mat out(src.size(), CV_8U);
  for (int y = 0; y < src.rows; ++y) {
    const T* in = src.ptr<T>(y);
    std::uint8_t* o = out.ptr<std::uint8_t>(y);
    for (int x = 0; x < src.cols; ++x) {
      const T v = in[x];
      // Both limits are tested before the cast, since converting a float that does not fit in 8
      // bits is undefined. 0.7 becomes 0 and 3.9 becomes 3.
      if (!(v >= T(1))) {
        o[x] = 0;  // NaN, negatives and fractions below one
      } else if (v >= T(255)) {
        o[x] = 255;
      } else {
        o[x] = static_cast<std::uint8_t>(v);
      }
    }
  }
  return out;
}

cv::Mat to_u8_saturating(const cv::Mat& src) {
  switch (src.depth()) {
    case CV_8U:
      // Cloned because mask_to_skeleton scales the result in place, which would otherwise alter
      // the caller's mask.
      return src.clone();
    case CV_32F:
      return float_to_u8<float>(src);
    case CV_64F:
      return float_to_u8<double>(src);
    case CV_16F: {
      cv::Mat wide;
      src.convertTo(wide, CV_32F);
      return float_to_u8<float>(wide);
    }
    default: {
      cv::Mat out;
      src.convertTo(out, CV_8U);  // integers: exact, saturating
      return out;
    }
  }
}

// Appends the neighbours of (x, y) in neighbour order; `in(x, y)` tests membership.
template <typename Contains, typename Emit>
void for_each_graph_neighbor(int x, int y, const Contains& in, const Emit& emit) {
  const bool right = in(x + 1, y);
  const bool left = in(x - 1, y);
  const bool down = in(x, y + 1);
  const bool up = in(x, y - 1);
  if (right) emit(x + 1, y);
  if (left) emit(x - 1, y);
  if (down) emit(x, y + 1);
  if (up) emit(x, y - 1);
  // A diagonal counts only when neither pixel beside it is set. In the corner (0,0), (1,0), (1,1)
  // the ends are linked through (1,0), not directly, which avoids tiny triangles. The rule gives
  // the same answer from both ends, and leaves a pixel at most four neighbours.
  if (!right && !down && in(x + 1, y + 1)) emit(x + 1, y + 1);
  if (!right && !up && in(x + 1, y - 1)) emit(x + 1, y - 1);
  if (!left && !down && in(x - 1, y + 1)) emit(x - 1, y + 1);
  if (!left && !up && in(x - 1, y - 1)) emit(x - 1, y - 1);
}

}  // namespace

cv::Mat normalize_mask(const cv::Mat& mask) {
  require_plain_image(mask, "Le masque");
  cv::Mat out;
  if (mask.empty()) return cv::Mat::zeros(std::max(mask.rows, 0), std::max(mask.cols, 0), CV_8U);
  cv::Mat src = mask;
  if (src.depth() == CV_16F) src.convertTo(src, CV_32F);
  // compare writes 255 for true, which the next line cuts to 1. Any positive value is ink: 0.2 and
  // 7 both become 1, -3 becomes 0.
  cv::compare(src, 0, out, cv::CMP_GT);  // NaN compares false: background
  out &= 1;
  return out;
}

cv::Mat mask_to_skeleton(const cv::Mat& mask) {
  require_plain_image(mask, "Le masque");
  if (mask.empty()) throw ExtractionError("Le masque est vide : il n'a aucun pixel.");
  cv::Mat work = to_u8_saturating(mask);
  double largest = 0.0;
  cv::minMaxLoc(work, nullptr, &largest);
  // Stretches a 0/1 mask to 0/255. A mask with a larger value keeps its grey levels, and the
  // erosion below then works on those levels.
  if (largest <= 1.0) work *= 255;

  cv::Mat result = cv::Mat::zeros(mask.rows, mask.cols, CV_8U);
  cv::Rect box = cv::boundingRect(work);
  if (box.empty()) return result;
  // One background pixel around the ink (or the image edge) keeps the crop exact:
  // the erosion's ink border then lies only where the image's own edge is.
  box.x = std::max(0, box.x - 1);
  box.y = std::max(0, box.y - 1);
  // box.x has already moved left by one, so + 2 restores that pixel and adds one on the right: ink
  // at columns 5 to 7 gives x = 4 and width 5, columns 4 to 8.
  box.width = std::min(mask.cols, box.x + box.width + 2) - box.x;
  box.height = std::min(mask.rows, box.y + box.height + 2) - box.y;

  work = work(box).clone();
  cv::Mat skel = cv::Mat::zeros(work.size(), CV_8U);
  const cv::Mat element = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3));
  cv::Mat eroded, opened, temp;
  int ink_count = cv::countNonZero(work);
  for (;;) {
    // Each pass keeps the pixels where the cross does not fit. A lone 3 x 3 square first yields
    // its four corners, since opening leaves a cross; the next pass erodes the remaining centre
    // away and adds it.
    cv::erode(work, eroded, element);
    cv::dilate(eroded, opened, element);
    cv::subtract(work, opened, temp);
    cv::bitwise_or(skel, temp, skel);
    // The cross holds its centre, so an erosion never raises a pixel: with as
    // much ink as before it changed nothing unless a grey level went down.
    const int eroded_count = cv::countNonZero(eroded);
    // The count is compared first because it is cheap. This exit is needed for ink that fills the
    // image: pixels beyond the border do not erode it, so it would never reach zero.
    const bool unchanged = eroded_count == ink_count && cv::norm(work, eroded, cv::NORM_INF) == 0.0;
    cv::swap(work, eroded);  // never `work = eroded`: that would share pixels
    ink_count = eroded_count;
    if (unchanged || ink_count == 0) break;
  }
  // A view into result, not a copy: size and type already match, so compare writes straight into
  // the full-size image.
  cv::Mat ones = result(box);
  cv::compare(skel, 0, ones, cv::CMP_NE);
  ones &= 1;
  return result;
}

std::vector<Pixel> _graph_neighbors(Pixel pt, const PixelSet& pixels) {
  std::vector<Pixel> out;
  for_each_graph_neighbor(
      pt.x, pt.y, [&](int x, int y) { return pixels.count(Pixel{x, y}) != 0; },
      [&](int x, int y) { out.push_back(Pixel{x, y}); });
  return out;
}

// Column x occupies the range from column_start_[x] up to column_start_[x + 1], sorted by y, so a
// binary search in that range suffices. A default-built graph has no columns and finds nothing.
std::optional<std::uint32_t> PixelAdjacency::index_of(Pixel p) const {
  if (p.x < 0 || column_start_.empty() || static_cast<std::size_t>(p.x) + 1 >= column_start_.size()) {
    return std::nullopt;
  }
  const auto first = pixels_.begin() + column_start_[p.x];
  const auto last = pixels_.begin() + column_start_[p.x + 1];
  const auto it = std::lower_bound(first, last, p.y, [](const Pixel& a, int y) { return a.y < y; });
  if (it == last || it->y != p.y) return std::nullopt;
  return static_cast<std::uint32_t>(it - pixels_.begin());
}

std::vector<Pixel> PixelAdjacency::neighbors(Pixel p) const {
  std::vector<Pixel> out;
  if (const auto i = index_of(p)) {
    for (std::uint32_t j : neighbor_indices(*i)) out.push_back(pixels_[j]);
  }
  return out;
}

PixelAdjacency PixelAdjacency::from_binary(const cv::Mat& binary) {
  CV_Assert(binary.type() == CV_8U && binary.dims == 2);
  PixelAdjacency g;
  const int rows = binary.rows;
  const int cols = binary.cols;
  // Counting sort by column: rows are scanned in memory order and each column
  // receives its pixels with y increasing, which is pixel order.
  g.column_start_.assign(static_cast<std::size_t>(cols) + 1, 0);
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* row = binary.ptr<std::uint8_t>(y);
    for (int x = 0; x < cols; ++x) {
      if (row[x]) ++g.column_start_[x + 1];
    }
  }
  // Counts were stored one slot to the right, so the running sum turns them into start positions:
  // columns holding 2, 0 and 3 pixels give 0, 2, 2, 5.
  for (int x = 0; x < cols; ++x) g.column_start_[x + 1] += g.column_start_[x];
  g.pixels_.resize(g.column_start_[cols]);
  std::vector<std::uint32_t> next(g.column_start_.begin(), g.column_start_.end() - 1);
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* row = binary.ptr<std::uint8_t>(y);
    for (int x = 0; x < cols; ++x) {
      if (row[x]) g.pixels_[next[x]++] = Pixel{x, y};
    }
  }

  const auto in = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < cols && y < rows && binary.at<std::uint8_t>(y, x) != 0;
  };
  g.links_.resize(g.pixels_.size());
  g.degree_.assign(g.pixels_.size(), 0);
  // Runs after pixels_ and column_start_ are complete, because index_of reads both. Dereferencing
  // its result holds since `in` accepts just the set pixels, which were all stored above.
  for (std::size_t i = 0; i < g.pixels_.size(); ++i) {
    const Pixel p = g.pixels_[i];
    for_each_graph_neighbor(p.x, p.y, in, [&](int x, int y) {
      g.links_[i][g.degree_[i]++] = *g.index_of(Pixel{x, y});
    });
  }
  return g;
}

SkeletonGraph build_skeleton_graph(const cv::Mat& skeleton) {
  // Checked here as well as in normalize_mask so that the error message names the skeleton.
  require_plain_image(skeleton, "Le squelette");
  SkeletonGraph graph;
  graph.adjacency = PixelAdjacency::from_binary(normalize_mask(skeleton));
  graph.pixels = graph.adjacency.pixels();
  return graph;
}

std::optional<PixelPath> shortest_path_pixels(const PixelAdjacency& adjacency, Pixel start, Pixel end) {
  // Comes before the lookup, so equal ends give a one-pixel path even when that pixel is not in
  // the graph.
  if (start == end) return PixelPath{start};
  const auto s = adjacency.index_of(start);
  const auto e = adjacency.index_of(end);
  if (!s || !e) return std::nullopt;
  std::vector<std::uint32_t> prev(adjacency.size(), kNoParent);
  std::vector<std::uint32_t> queue;
  queue.push_back(*s);
  prev[*s] = *s;
  bool found = false;
  for (std::size_t head = 0; head < queue.size() && !found; ++head) {
    const std::uint32_t cur = queue[head];
    for (std::uint32_t n : adjacency.neighbor_indices(cur)) {
      if (prev[n] != kNoParent) continue;
      prev[n] = cur;
      // Breadth-first order means the first arrival uses the fewest steps, with a diagonal
      // counting as one step like a side move.
      if (n == *e) {
        found = true;
        break;
      }
      queue.push_back(n);
    }
  }
  if (prev[*e] == kNoParent) return std::nullopt;
  PixelPath path;
  for (std::uint32_t i = *e;; i = prev[i]) {
    path.push_back(adjacency.pixel(i));
    if (i == *s) break;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// `order` serves as both queue and result, so a parent always precedes its children in it. Pixels
// not connected to the root are absent from it. `root` must be a valid index; it is not checked.
BreadthFirstTree breadth_first_tree(const PixelAdjacency& adjacency, std::uint32_t root) {
  BreadthFirstTree tree;
  tree.parent.assign(adjacency.size(), kNoParent);
  tree.parent[root] = root;
  tree.order.push_back(root);
  for (std::size_t head = 0; head < tree.order.size(); ++head) {
    const std::uint32_t cur = tree.order[head];
    for (std::uint32_t n : adjacency.neighbor_indices(cur)) {
      if (tree.parent[n] != kNoParent) continue;
      tree.parent[n] = cur;
      tree.order.push_back(n);
    }
  }
  return tree;
}

}  // namespace karvel
