// Joining polylines whose ends lie close together, closest pair of ends first,
// one join per pass. Conventions: extraction/extraction_types.h.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "extraction/extraction_types.h"

namespace karvel {

// Up to `max_passes` joins of the two closest ends (squared gap <= max_gap_px²,
// ties to the first line, then the second, then the orientation: i's last to
// j's first, i's first to j's first, i's last to j's last, i's first to j's
// last) whose straight connector lies on the ink of `support_mask` for at least
// `min_support_ratio` of its samples. The gap is filled with points about one
// pixel apart; the joined line goes last. Lines of fewer than 2 points are left
// out and every line is cleaned of repeated neighbouring points. Fewer than two
// polylines come back as given. Throws ExtractionError for a non-finite end
// coordinate or reach, a malformed or empty mask that must be read, or a gap too
// wide to fill.
std::vector<Polyline> merge_nearby_polylines(const std::vector<Polyline>& polylines, const cv::Mat& support_mask,
                                             double max_gap_px = 10.0, double min_support_ratio = 0.3,
                                             int max_passes = 6);

// The same joining by distance alone. Fewer than two polylines or a reach <= 0
// give unchanged copies. Same errors, the mask aside.
std::vector<Polyline> merge_nearby_polylines_virtual(const std::vector<Polyline>& polylines, double max_gap_px = 40.0,
                                                     int max_passes = 24);

// The points strictly between a and b, one per unit of the larger coordinate
// difference (truncated); none when that is <= 1. Throws ExtractionError when
// the gap is not finite or too wide to fill.
Polyline build_connector(Point a, Point b);

}  // namespace karvel
