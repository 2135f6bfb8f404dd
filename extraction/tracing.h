// Tracing a skeleton into polylines: one walk per connected part, node-to-node
// polylines and rings, or the main polyline from a seed point.
// Conventions: extraction/extraction_types.h. A skeleton is a 2-D single-channel
// image whose pixels > 0 form the pixel graph (extraction/skeleton.h).
#pragma once

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "extraction/extraction_types.h"

namespace karvel {

// One closed out-and-back walk per connected part (E edges give 2E + 1 pixels,
// from and back to the part's smallest end point, else its smallest pixel,
// neighbours taken in pixel order), parts in pixel order of their smallest
// pixel; isolated pixels give nothing. With simplify_px > 0 (px) a walk is
// Douglas-Peucker simplified with that tolerance. Walks shorter than
// min_segment_length_px (px; equal passes) are dropped. Throws ExtractionError
// only for a malformed image.
std::vector<Polyline> skeleton_to_component_walks(const cv::Mat& skeleton, double simplify_px = 0.0,
                                                  double min_segment_length_px = 0.0);

// The chains between nodes (degree other than 2), each traced once from the
// first node met in pixel order, then the rings (n pixels give n + 1 points);
// each recentred on `support_mask` (radius 4) when given, then cleaned
// (clean_extracted_polyline with simplify_px) and filtered by length as above.
// Throws ExtractionError for a malformed image or a support mask of another size.
std::vector<Polyline> skeleton_to_polylines(const cv::Mat& skeleton, double simplify_px = 0.0,
                                            double min_segment_length_px = 0.0,
                                            const std::optional<cv::Mat>& support_mask = std::nullopt);

// At most one polyline: the longest breadth-first path from the root (the pixel
// nearest `root_hint`, else the smallest end point, else the smallest pixel) to
// an end point (to every pixel when there is none), the first target in pixel
// order on ties; recentred crosswise on `support_mask` (radius 10) when given;
// the hint put in front when farther than 0.75 px from the first point; cleaned
// and filtered by length. Throws ExtractionError for a malformed image, a
// support mask of another size or a non-finite hint.
std::vector<Polyline> skeleton_to_main_polyline(const cv::Mat& skeleton,
                                                const std::optional<Point>& root_hint = std::nullopt,
                                                double simplify_px = 0.0, double min_segment_length_px = 0.0,
                                                const std::optional<cv::Mat>& support_mask = std::nullopt);

}  // namespace karvel
