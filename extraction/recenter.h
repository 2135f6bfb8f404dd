// Moving polyline points onto the middle of the ink they were traced from.
// Conventions: extraction/extraction_types.h.
#pragma once

#include <opencv2/core.hpp>

#include "extraction/extraction_types.h"

namespace karvel {

// The ink of a support mask and its distance map (OpenCV DIST_L2, mask size 3,
// 32-bit floats: each ink pixel's distance to the nearest background pixel).
// Made once and shared by every polyline of a call. Throws ExtractionError when
// the mask is not a 2-D single-channel image.
class RecenterMap {
 public:
  explicit RecenterMap(const cv::Mat& support_mask);
  bool has_ink() const { return has_ink_; }
  int rows() const { return ink_.rows; }
  int cols() const { return ink_.cols; }
  bool ink(int x, int y) const { return ink_.at<std::uint8_t>(y, x) != 0; }
  double distance(int x, int y) const { return static_cast<double>(dist_.at<float>(y, x)); }

 private:
  cv::Mat ink_;   // CV_8U 0/1
  cv::Mat dist_;  // CV_32F, only when there is ink
  bool has_ink_ = false;
};

// Each point (pixels) snapped to the nearest ink pixel within `search_radius`
// (px; the window is cut to the image; ties to the smaller row, then column)
// and climbed up the distance map for at most 3 x radius one-pixel moves. A
// point without ink in reach stays. Consecutive duplicates are dropped. Fewer
// than 2 points, a radius <= 0 or a mask without ink give the point-for-point
// copy. Throws ExtractionError for a non-finite coordinate (when points are
// moved) or a malformed mask; nothing partial is returned.
Polyline recenter_polyline_on_mask(const Polyline& points, const cv::Mat& support_mask, int search_radius = 10);
Polyline recenter_polyline_on_mask(const Polyline& points, const RecenterMap& map, int search_radius = 10);

// Each point moved along its local normal (from its neighbours' positions) to
// the ink pixel of best score 3 x distance - 0.08 x |offset| among
// max(9, 6 x radius + 1) evenly spaced offsets in [-radius, +radius]. Same frame,
// copies and errors as recenter_polyline_on_mask.
Polyline recenter_polyline_perpendicular_on_mask(const Polyline& points, const cv::Mat& support_mask,
                                                 int search_radius = 8);
Polyline recenter_polyline_perpendicular_on_mask(const Polyline& points, const RecenterMap& map,
                                                 int search_radius = 8);

}  // namespace karvel
