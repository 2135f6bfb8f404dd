#include "calibration/local_frame.h"

#include <cmath>
#include <numbers>

#include "calibration/angles.h"
#include "calibration/errors.h"

namespace karvel {
namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

const char* const kNoMetricScale = "Calage métrique insuffisant : définissez une échelle image.";
const char* const kNoKmlCalibration = "Le KML nécessite l'entrée GPS et une échelle image.";

// `a` brought into [-half, half). The floor modulo alone can round a value just
// below -half up to +half itself, which names the same meridian but lies
// outside the range callers are promised.
double wrap_half_open(double a, double half) {
  const double r = floor_modulo(a + half, 2.0 * half) - half;
  return r >= half ? -half : r;
}

}  // namespace

LocalXY latlon_to_local_xy(double lat, double lon, double lat0, double lon0) {
  const double phi = lat * kDegToRad;
  const double lam = lon * kDegToRad;
  const double phi0 = lat0 * kDegToRad;
  const double lam0 = lon0 * kDegToRad;
  double dlam = lam - lam0;
  // Take the short way round: a point just west of the antimeridian seen from
  // just east of it is a few km away, not most of the way around the earth.
  // Differences already in range are left bit for bit as computed.
  if (dlam < -std::numbers::pi || dlam >= std::numbers::pi) dlam = wrap_half_open(dlam, std::numbers::pi);
  const double x = (EARTH_RADIUS_M * std::cos(phi0)) * dlam;
  const double y = EARTH_RADIUS_M * (phi - phi0);
  return LocalXY{x, y};
}

LatLon local_xy_to_latlon(double x, double y, double lat0, double lon0) {
  // At a pole cos(lat0) vanishes and every east offset would become an absurd
  // longitude; refuse rather than hand such a position to an export.
  if (!(std::abs(lat0) < 90.0))
    throw CalibrationError(
        "Conversion impossible : la latitude de l'origine du repère local doit être comprise "
        "strictement entre -90° et +90°.");
  const double phi0 = lat0 * kDegToRad;
  const double lam0 = lon0 * kDegToRad;
  const double phi = y / EARTH_RADIUS_M + phi0;
  const double lam = x / (EARTH_RADIUS_M * std::cos(phi0)) + lam0;
  double lon = lam * kRadToDeg;
  if (lon < -180.0 || lon >= 180.0) lon = wrap_half_open(lon, 180.0);
  return LatLon{phi * kRadToDeg, lon};
}

LocalXY pixel_to_local_xy(const std::optional<ScaleInfo>& scale, double x, double y) {
  if (!scale) throw CalibrationError(kNoMetricScale);
  auto r = scale->pixel_to_local_xy(x, y);
  if (!r) throw CalibrationError(kNoMetricScale);
  return *r;
}

LatLon pixel_to_latlon(const std::optional<EntryPoint>& entry, const std::optional<ScaleInfo>& scale,
                       double x, double y) {
  if (!entry || !scale) throw CalibrationError(kNoKmlCalibration);
  auto d = scale->pixel_delta_to_local_xy(x - entry->x, y - entry->y);
  if (!d) throw CalibrationError(kNoKmlCalibration);
  return local_xy_to_latlon(d->x, d->y, entry->lat, entry->lon);
}

bool _has_metric_calibration(const std::optional<ScaleInfo>& scale) {
  return scale && scale->meter_basis_matrix().has_value();
}

bool _has_entry_based_kml_calibration(const std::optional<EntryPoint>& entry,
                                      const std::optional<ScaleInfo>& scale) {
  return entry && scale && scale->meter_basis_matrix().has_value();
}

bool _can_export_kml(const std::optional<EntryPoint>& entry, const std::optional<ScaleInfo>& scale) {
  return _has_entry_based_kml_calibration(entry, scale);
}

bool _has_entry_coordinates(const std::optional<EntryPoint>& entry) { return entry.has_value(); }

}  // namespace karvel
