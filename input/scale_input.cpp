/*
 * Names the points of a scale, words the guidance shown while they are clicked, and builds the
 * scale from them. The click mode is compared with the two-point value, and other text counts as
 * three-point. The builders return either a scale or an error sentence, and they check the
 * left-to-right order before computing anything.
 */
#include "input/scale_input.h"

#include <cmath>

#include "input/input_state.h"
#include "input/text_utils.h"

namespace karvel {
namespace {

bool is_two_point(const std::string& mode) { return mode == SCALE_TWO_POINT; }

}  // namespace

std::string _scale_point_name(const std::string& scale_click_mode, long long index) {
  static const char* const two[] = {"G", "D"};
  static const char* const three[] = {"HG", "BG", "BD"};
  const bool two_point = is_two_point(scale_click_mode);
  const long long count = two_point ? 2 : 3;
  // The range check keeps the table access in bounds; in two-point mode index 2 falls through to
  // "P3".
  if (index >= 0 && index < count) return two_point ? two[index] : three[index];
  return "P" + std::to_string(index + 1);
}

std::string define_scale_status_text(const std::string& scale_click_mode, std::size_t pending_count,
                                     std::optional<double> hover_x, std::optional<double> hover_y) {
  const bool two_point = is_two_point(scale_click_mode);
  const std::size_t target = two_point ? 2 : 3;
  const std::string kind = two_point ? "2 points" : "3 points";
  const std::string guide =
      two_point ? "Ordre: G puis D (toujours de gauche vers droite)."
                : "Ordre: HG, BG, BD ; l'horizontale BG->BD doit etre de gauche vers droite.";
  // The pending count doubles as the index of the next point: in three-point mode, one recorded
  // point gives "BG (2/3)".
  if (pending_count < target) {
    std::string text = "Echelle " + kind + " : prochain point " +
                       _scale_point_name(scale_click_mode, static_cast<long long>(pending_count)) +
                       " (" + std::to_string(pending_count + 1) + "/" + std::to_string(target) +
                       "). " + guide;
    if (hover_x && hover_y) {
      text += " x=" + fixed_decimals(*hover_x, 1) + " y=" + fixed_decimals(*hover_y, 1);
    }
    return text;
  }
  return std::to_string(target) + "/" + std::to_string(target) +
         " points saisis. Saisissez maintenant les distances. " + guide;
}

ScaleBuild build_two_point_scale(Point g, Point d, double distance_m) {
  const double dx = d.x - g.x;
  // Written as a negation so that a NaN difference is refused too. Points with the same x stop
  // here, even when they coincide.
  if (!(dx > 0.0)) {
    return {std::nullopt, "En mode 2 points, cliquez d'abord le point gauche puis le point droit."};
  }
  const double dy = d.y - g.y;
  const double length = std::hypot(dx, dy);
  // Reached with a positive dx, so it catches points that are almost identical, before the length
  // is used as a divisor.
  if (length <= 1e-9) return {std::nullopt, "Les deux points d'échelle sont confondus."};
  const double ux = dx / length;
  const double uy = dy / length;
  // Image y grows downwards, so the upward quarter turn of (ux, uy) is (uy, -ux). For G (10, 50)
  // and D (13, 54) the length is 5 and the direction (0.6, 0.8); the turn gives (0.8, -0.6), and
  // the vertical axis ends at (14, 47).
  double px = uy;
  double py = -ux;
  if (py > 0) {
    px = -px;
    py = -py;
  }
  return {ScaleInfo{g.x, g.y, d.x, d.y, g.x, g.y, g.x + px * length, g.y + py * length, distance_m,
                    distance_m},
          {}};
}

ScaleBuild build_three_point_scale(Point hg, Point bg, Point bd, double distance_x_m,
                                   double distance_y_m) {
  if (!(bd.x - bg.x > 0.0)) {
    return {std::nullopt,
            "En mode 3 points, saisissez aussi l'horizontale de gauche vers droite (bas-gauche puis "
            "bas-droite)."};
  }
  // The points are clicked in the order HG, BG, BD but stored by axis: horizontal first, then
  // vertical, both starting at BG.
  return {ScaleInfo{bg.x, bg.y, bd.x, bd.y, bg.x, bg.y, hg.x, hg.y, distance_x_m, distance_y_m}, {}};
}

}  // namespace karvel
