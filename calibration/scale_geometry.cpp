// Derived values of ScaleInfo. Each is recomputed from the ten fields on every
// call; the thresholds (1e-9) are exactly those the summary and the predicates
// are specified against, so do not "improve" them.
#include <cmath>
#include <numbers>

#include <Eigen/LU>

#include "calibration/angles.h"
#include "calibration/records.h"

namespace karvel {
namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr double kTiny = 1e-9;

// Image azimuth of a vector, none when both components are (near) zero.
std::optional<double> guarded_image_azimuth(double dx, double dy) {
  if (std::abs(dx) < kTiny && std::abs(dy) < kTiny) return std::nullopt;
  return image_azimuth_deg(dx, dy);
}

struct RatioPair {
  double x;
  double y;
  double mean;
};

// Both pixels-per-metre ratios with their mean, or none when either is none or 0.
std::optional<RatioPair> usable_ratios(const ScaleInfo& s) {
  auto rx = s.pixels_per_meter_x();
  auto ry = s.pixels_per_meter_y();
  if (!rx || !ry || *rx == 0.0 || *ry == 0.0) return std::nullopt;
  return RatioPair{*rx, *ry, (*rx + *ry) / 2.0};
}

std::optional<LocalXY> solve(const std::optional<Eigen::Matrix2d>& basis, double px, double py) {
  if (!basis) return std::nullopt;
  const Eigen::Vector2d r = basis->partialPivLu().solve(Eigen::Vector2d(px, py));
  return LocalXY{r.x(), r.y()};
}

}  // namespace

double ScaleInfo::pixel_distance_x() const { return std::hypot(x_h2 - x_h1, y_h2 - y_h1); }
double ScaleInfo::pixel_distance_y() const { return std::hypot(x_v2 - x_v1, y_v2 - y_v1); }

std::optional<double> ScaleInfo::pixels_per_meter_x() const {
  if (distance_x_m <= 0.0) return std::nullopt;
  return pixel_distance_x() / distance_x_m;
}

std::optional<double> ScaleInfo::pixels_per_meter_y() const {
  if (distance_y_m <= 0.0) return std::nullopt;
  return pixel_distance_y() / distance_y_m;
}

std::optional<double> ScaleInfo::meters_per_pixel_x() const {
  auto r = pixels_per_meter_x();
  if (!r || *r == 0.0) return std::nullopt;
  return 1.0 / *r;
}

std::optional<double> ScaleInfo::meters_per_pixel_y() const {
  auto r = pixels_per_meter_y();
  if (!r || *r == 0.0) return std::nullopt;
  return 1.0 / *r;
}

std::optional<double> ScaleInfo::anisotropy_percent() const {
  auto r = usable_ratios(*this);
  if (!r) return std::nullopt;
  return std::abs(r->x - r->y) * 100.0 / r->mean;
}

std::optional<double> ScaleInfo::correction_factor_x() const {
  auto r = usable_ratios(*this);
  if (!r) return std::nullopt;
  return r->mean / r->x;
}

std::optional<double> ScaleInfo::correction_factor_y() const {
  auto r = usable_ratios(*this);
  if (!r) return std::nullopt;
  return r->mean / r->y;
}

std::optional<double> ScaleInfo::correction_percent_x() const {
  auto f = correction_factor_x();
  if (!f) return std::nullopt;
  return (*f - 1.0) * 100.0;
}

std::optional<double> ScaleInfo::correction_percent_y() const {
  auto f = correction_factor_y();
  if (!f) return std::nullopt;
  return (*f - 1.0) * 100.0;
}

Point ScaleInfo::x_axis_vector_px() const { return Point{x_h2 - x_h1, y_h2 - y_h1}; }
Point ScaleInfo::y_axis_vector_px() const { return Point{x_v2 - x_v1, y_v2 - y_v1}; }

std::optional<Eigen::Matrix2d> ScaleInfo::meter_basis_matrix() const {
  if (distance_x_m <= 0.0) return std::nullopt;
  if (distance_y_m <= 0.0) return std::nullopt;
  const Point h = x_axis_vector_px();
  const Point v = y_axis_vector_px();
  const double ux = h.x / distance_x_m, uy = h.y / distance_x_m;
  const double wx = v.x / distance_y_m, wy = v.y / distance_y_m;
  // In square pixels per square metre: rejects (nearly) parallel axes and also
  // absurdly small scales; the predicates rely on exactly this test.
  const double det = ux * wy - wx * uy;
  if (std::abs(det) < kTiny) return std::nullopt;
  Eigen::Matrix2d b;
  b << ux, wx, uy, wy;
  return b;
}

double ScaleInfo::_normalize_signed_angle_deg(double angle_deg) {
  return karvel::_normalize_signed_angle_deg(angle_deg);
}

std::optional<double> ScaleInfo::horizontal_axis_azimuth_deg() const {
  return guarded_image_azimuth(x_h2 - x_h1, y_h2 - y_h1);
}

std::optional<double> ScaleInfo::horizontal_axis_tilt_deg() const {
  auto az = horizontal_axis_azimuth_deg();
  if (!az) return std::nullopt;
  return _normalize_signed_angle_deg(*az - 90.0);
}

std::optional<double> ScaleInfo::axis_angle_deg() const {
  const Point h = x_axis_vector_px();
  const Point v = y_axis_vector_px();
  const double nx = std::hypot(h.x, h.y);
  const double ny = std::hypot(v.x, v.y);
  if (nx < kTiny) return std::nullopt;
  if (ny < kTiny) return std::nullopt;
  double k = (h.x * v.x + h.y * v.y) / (nx * ny);
  k = std::max(-1.0, std::min(1.0, k));  // rounding must not leave acos's domain
  return std::acos(k) * kRadToDeg;
}

std::optional<double> ScaleInfo::axis_orthogonality_error_deg() const {
  auto a = axis_angle_deg();
  if (!a) return std::nullopt;
  return std::abs(*a - 90.0);
}

std::optional<double> ScaleInfo::north_reference_azimuth_deg() const {
  // North is a quarter turn counter-clockwise from east; the vertical axis is
  // consulted only when the horizontal one has no direction.
  if (auto az = horizontal_axis_azimuth_deg()) return floor_modulo(*az + 270.0, 360.0);
  return guarded_image_azimuth(x_v2 - x_v1, y_v2 - y_v1);
}

std::optional<double> ScaleInfo::north_correction_deg() const {
  auto n = north_reference_azimuth_deg();
  if (!n) return std::nullopt;
  return _normalize_signed_angle_deg(-*n);
}

std::optional<LocalXY> ScaleInfo::pixel_to_local_xy(double x, double y) const {
  return solve(meter_basis_matrix(), x, y);
}

std::optional<LocalXY> ScaleInfo::pixel_delta_to_local_xy(double dx, double dy) const {
  return solve(meter_basis_matrix(), dx, dy);
}

}  // namespace karvel
