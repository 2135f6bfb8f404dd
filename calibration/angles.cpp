#include "calibration/angles.h"

#include <cmath>
#include <numbers>

namespace karvel {

double floor_modulo(double a, double m) {
  double r = std::fmod(a, m);
  if (r != 0.0 && ((r < 0.0) != (m < 0.0))) r += m;
  // A tiny remainder of the other sign rounds up to the divisor itself (−1e-20
  // mod 360 gives 360.0); that is the same angle as 0 and must stay in range.
  if (r == m) r = 0.0;
  if (r == 0.0) r = 0.0;  // drop the sign of a negative zero
  return r;
}

double _normalize_signed_angle_deg(double angle_deg) {
  return floor_modulo(angle_deg + 180.0, 360.0) - 180.0;
}

double image_azimuth_deg(double dx, double dy) {
  constexpr double kRadToDeg = 180.0 / std::numbers::pi;
  // y grows downwards on the image, so "up" is -dy.
  return floor_modulo(std::atan2(dx, -dy) * kRadToDeg + 360.0, 360.0);
}

}  // namespace karvel
