// Closing small gaps between skeleton pieces along paths that keep to the
// middle of the ink. Conventions: extraction/extraction_types.h.
#pragma once

#include <optional>

#include <opencv2/core.hpp>

#include "extraction/extraction_types.h"

namespace karvel {

// Least-cost 8-connected path from `start` to `end` (both included, whole-mask
// pixels) through the ink of `support_mask`, inside the two ends' box widened by
// `margin_px` (>= 0) and cut to the image. A step onto pixel n costs
// step x (1 + 2.5 / max(0.75, d(n))), d the crop's distance map; routes longer
// than max(4, straight distance x max_path_factor) are dropped. [start] when
// start == end; none for an end outside the image or off the ink, or no route.
// Throws ExtractionError for a negative margin or a malformed mask.
std::optional<PixelPath> shortest_centered_path_in_mask(const cv::Mat& support_mask, Pixel start, Pixel end,
                                                        int margin_px = 12, double max_path_factor = 2.5);

// A new CV_8U 0/1 copy of `skeleton` in which end points of different
// components at most `max_gap_px` apart are joined by centred paths through
// `support_mask` (same size), closest pairs first (ties in pixel order of the
// first, then the second end), each end point used once. Throws ExtractionError
// for a support mask of another size, a malformed image, or a non-finite
// `max_gap_px` once two end points of different components exist.
cv::Mat bridge_nearby_skeleton_gaps(const cv::Mat& skeleton, const cv::Mat& support_mask, double max_gap_px = 8.0,
                                    double min_support_ratio = 0.35);

}  // namespace karvel
