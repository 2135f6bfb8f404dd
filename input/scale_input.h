// Scales built from clicked image points, the names of the points and the
// guidance shown while they are clicked.
#pragma once

#include <optional>
#include <string>

#include "calibration/records.h"

namespace karvel {

// "G", "D" for a two-point scale ("two_point"), otherwise "HG", "BG", "BD";
// "P" followed by index + 1 for any index outside the names.
std::string _scale_point_name(const std::string& scale_click_mode, long long index);

// The status-line guidance with `pending_count` points clicked: the next point's
// name and number, the order rule, and the pointer position with one decimal
// when both hover coordinates are given; once every point is clicked, the
// invitation to type the distances.
std::string define_scale_status_text(const std::string& scale_click_mode, std::size_t pending_count,
                                     std::optional<double> hover_x, std::optional<double> hover_y);

// A scale, or the sentence of the reason none can be made.
struct ScaleBuild {
  std::optional<ScaleInfo> scale;
  std::string error;
};

// Horizontal axis G -> D, vertical axis from G of the same pixel length turned
// a quarter towards image-up; both lengths `distance_m`. Refused when D is not
// right of G, or when G and D coincide (pixel length <= 1e-9).
ScaleBuild build_two_point_scale(Point g, Point d, double distance_m);

// Horizontal axis BG -> BD, vertical axis BG -> HG, no orthogonality test.
// Refused when BD is not right of BG.
ScaleBuild build_three_point_scale(Point hg, Point bg, Point bd, double distance_x_m,
                                   double distance_y_m);

}  // namespace karvel
