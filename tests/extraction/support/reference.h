// Straightforward versions of the extraction algorithms, written line by line
// from their description with plain sets, maps and one search per question.
// They are slow on purpose: the library's fast versions must give exactly
// their results.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "extraction/extraction_types.h"

namespace karvel::reference {

using PixelSetRef = std::set<Pixel>;
using AdjacencyRef = std::map<Pixel, std::vector<Pixel>>;

// Declares the slow counterparts of each extraction step, from an ink mask to a skeleton image,
// from its pixels to a neighbour graph, and from there to paths, walks and polylines that can be
// recentred or merged. The pixel set and the adjacency map are ordered containers, so a loop over
// them runs in the order of Pixel and not in hash order. No parameter has a default, so a caller
// passes each tolerance, length and mask itself.
cv::Mat mask_to_skeleton(const cv::Mat& mask);
std::vector<Pixel> graph_neighbors(Pixel pt, const PixelSetRef& pixels);
AdjacencyRef build_skeleton_graph(const cv::Mat& skeleton);
std::optional<PixelPath> shortest_path_pixels(const AdjacencyRef& adjacency, Pixel start, Pixel end);

Polyline recenter_polyline_on_mask(const Polyline& points, const cv::Mat& support_mask, int search_radius);
Polyline recenter_polyline_perpendicular_on_mask(const Polyline& points, const cv::Mat& support_mask,
                                                 int search_radius);

// Before simplification a walk starts and ends at the same root and passes each link twice: three
// pixels in a row have two links and give five points.
std::vector<Polyline> skeleton_to_component_walks(const cv::Mat& skeleton, double simplify_px,
                                                  double min_segment_length_px);
// A null support_mask means no mask, and the result must then equal the library call made without
// one.
std::vector<Polyline> skeleton_to_polylines(const cv::Mat& skeleton, double simplify_px,
                                            double min_segment_length_px, const cv::Mat* support_mask);
// With an empty root_hint the start is chosen from the skeleton alone.
std::vector<Polyline> skeleton_to_main_polyline(const cv::Mat& skeleton, const std::optional<Point>& root_hint,
                                                double simplify_px, double min_segment_length_px,
                                                const cv::Mat* support_mask);

std::optional<PixelPath> shortest_centered_path_in_mask(const cv::Mat& support_mask, Pixel start, Pixel end,
                                                        int margin_px, double max_path_factor);
cv::Mat bridge_nearby_skeleton_gaps(const cv::Mat& skeleton, const cv::Mat& support_mask, double max_gap_px,
                                    double min_support_ratio);

std::vector<Polyline> merge_nearby_polylines(const std::vector<Polyline>& polylines, const cv::Mat& support_mask,
                                             double max_gap_px, double min_support_ratio, int max_passes);
std::vector<Polyline> merge_nearby_polylines_virtual(const std::vector<Polyline>& polylines, double max_gap_px,
                                                     int max_passes);

}  // namespace karvel::reference
