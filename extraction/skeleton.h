// Skeleton of an ink mask, the pixel graph of a skeleton and the path of fewest
// steps between two of its pixels. Conventions: extraction/extraction_types.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include <opencv2/core.hpp>

#include "extraction/extraction_types.h"

namespace karvel {

using PixelSet = std::unordered_set<Pixel, PixelHash>;

// The adjacency map of a pixel graph: each pixel, in pixel order, with its
// neighbour list in neighbour order (orthogonal (x+1,y), (x-1,y), (x,y+1),
// (x,y-1), then diagonal (x+1,y+1), (x+1,y-1), (x-1,y+1), (x-1,y-1), a diagonal
// only when neither pixel it shares with the centre is in the set). Pixels are
// also addressed by their index in pixel order; lookups are O(log column).
class PixelAdjacency {
 public:
  PixelAdjacency() = default;

  std::size_t size() const { return pixels_.size(); }
  bool empty() const { return pixels_.empty(); }
  // Every key, in pixel order.
  const std::vector<Pixel>& pixels() const { return pixels_; }
  Pixel pixel(std::size_t i) const { return pixels_[i]; }
  // Index of `p` in pixel order, or none when `p` is not a key.
  std::optional<std::uint32_t> index_of(Pixel p) const;
  bool contains(Pixel p) const { return index_of(p).has_value(); }
  // Neighbour indices of pixel i, in neighbour order; at most four.
  std::span<const std::uint32_t> neighbor_indices(std::size_t i) const {
    return {links_[i].data(), degree_[i]};
  }
  int degree(std::size_t i) const { return degree_[i]; }
  // Neighbour list of `p` as pixels; empty when `p` is not a key.
  std::vector<Pixel> neighbors(Pixel p) const;

  // Builds the graph of the non-zero pixels of a CV_8U image.
  static PixelAdjacency from_binary(const cv::Mat& binary);

 private:
  std::vector<Pixel> pixels_;
  std::vector<std::uint32_t> column_start_;  // pixels of column x: [start[x], start[x+1])
  std::vector<std::array<std::uint32_t, 4>> links_;
  std::vector<std::uint8_t> degree_;
};

// The pixel graph of a skeleton: its ink pixels (in pixel order) and their
// adjacency. The relation is symmetric.
struct SkeletonGraph {
  std::vector<Pixel> pixels;
  PixelAdjacency adjacency;
};

// A new CV_8U 0/1 image: 1 where `mask` (2-D, one channel, any depth) is > 0.
// NaN counts as background. Throws ExtractionError for another shape.
cv::Mat normalize_mask(const cv::Mat& mask);

// Morphological skeleton of `mask` (2-D, one channel, any depth) with the 3x3
// cross: a new CV_8U image of the same size, 1 on the skeleton. The mask is cast
// to 8 bits saturating (floats truncated toward zero, NaN to 0), a 0/1 mask is
// scaled to 0/255, and the image border counts as ink for the erosion. The loop
// stops when an erosion leaves no ink or changes nothing (a mask without
// background would never shrink). Throws ExtractionError for an empty mask or
// another shape.
cv::Mat mask_to_skeleton(const cv::Mat& mask);

// Neighbours of `pt` within `pixels`, in neighbour order (`pt` need not belong).
std::vector<Pixel> _graph_neighbors(Pixel pt, const PixelSet& pixels);

// Pixel graph of the pixels > 0 of `skeleton` (2-D, one channel, any depth);
// nothing checks that it is thin. Throws ExtractionError for another shape.
SkeletonGraph build_skeleton_graph(const cv::Mat& skeleton);

// Breadth-first path of fewest steps from `start` to `end`, both included; among
// equal paths the one reached first (queue order, neighbour order). [start] when
// start == end (key or not); none when either is not a key or `end` is unreachable.
std::optional<PixelPath> shortest_path_pixels(const PixelAdjacency& adjacency, Pixel start, Pixel end);

// Breadth-first tree of the pixels reachable from pixel `root` (an index):
// parent[i] is the index that discovered i, root's parent is itself, and
// unreachable pixels hold kNoParent. Same discovery rule as shortest_path_pixels,
// so following parents gives exactly its path to any reachable pixel.
inline constexpr std::uint32_t kNoParent = 0xFFFFFFFFu;
struct BreadthFirstTree {
  std::vector<std::uint32_t> parent;
  std::vector<std::uint32_t> order;  // indices in discovery order, root first
};
BreadthFirstTree breadth_first_tree(const PixelAdjacency& adjacency, std::uint32_t root);

}  // namespace karvel
