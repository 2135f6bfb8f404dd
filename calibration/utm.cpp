#include "calibration/utm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "calibration/errors.h"

namespace karvel {
namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// WGS84 and the series coefficients, as double literals so the results match
// the reference values to the millimetre.
constexpr double kA = 6378137.0;
constexpr double kE2 = 0.0066943799901413165;
constexpr double kEp2 = 0.006739496742276434;
constexpr double kK0 = 0.9996;
constexpr double kM1 = 0.9983242984527954;
constexpr double kM2 = 0.002514607060518705;
constexpr double kM3 = 2.6390465943376213e-06;
constexpr double kM4 = 3.4180460865957878e-09;
constexpr double k58Ep2 = 0.39089081105203316;
constexpr double k330Ep2 = 2.224033924951223;

int utm_zone(double lat, double lon) {
  // lon is already known to lie in [-180, 180], so the quotient is in [0, 60]
  // and converts safely.
  int zone = static_cast<int>(std::trunc((lon + 180.0) / 6.0)) + 1;
  zone = std::max(1, std::min(60, zone));
  if (lat >= 56.0 && lat < 64.0 && lon >= 3.0 && lon < 12.0) zone = 32;
  if (lat >= 72.0 && lat < 84.0) {
    if (lon >= 0.0 && lon < 9.0)
      zone = 31;
    else if (lon >= 9.0 && lon < 21.0)
      zone = 33;
    else if (lon >= 21.0 && lon < 33.0)
      zone = 35;
    else if (lon >= 33.0 && lon < 42.0)
      zone = 37;
  }
  return zone;
}

}  // namespace

UtmPosition _latlon_to_utm(double lat, double lon) {
  if (!(lat >= -80.0 && lat <= 84.0))
    throw InvalidInputError("La conversion UTM standard est valide entre -80° et +84° de latitude.");
  // A longitude beyond ±180 would still give a number, an easting far outside
  // any zone that an export would then write as if it were valid.
  if (!(lon >= -180.0 && lon <= 180.0))
    throw InvalidInputError("La conversion UTM standard est valide entre -180° et +180° de longitude.");

  const int zone = utm_zone(lat, lon);
  const double phi = lat * kDegToRad;
  const double lam = lon * kDegToRad;
  const double lam0 = static_cast<double>((zone - 1) * 6 - 180 + 3) * kDegToRad;

  const double sin_phi = std::sin(phi);
  const double cos_phi = std::cos(phi);
  const double tan_phi = std::tan(phi);
  const double n = kA / std::sqrt(1.0 - kE2 * sin_phi * sin_phi);
  const double t = tan_phi * tan_phi;
  const double c = kEp2 * cos_phi * cos_phi;
  const double a = cos_phi * (lam - lam0);
  const double m =
      kA * (kM1 * phi - kM2 * std::sin(2.0 * phi) + kM3 * std::sin(4.0 * phi) - kM4 * std::sin(6.0 * phi));

  const double easting =
      (kK0 * n) * (a + (1.0 - t + c) * std::pow(a, 3) / 6.0 +
                   (5.0 - 18.0 * t + t * t + 72.0 * c - k58Ep2) * std::pow(a, 5) / 120.0) +
      500000.0;
  double northing =
      kK0 * (m + (n * tan_phi) * (a * a / 2.0 + (5.0 - t + 9.0 * c + 4.0 * c * c) * std::pow(a, 4) / 24.0 +
                                  (61.0 - 58.0 * t + t * t + 600.0 * c - k330Ep2) * std::pow(a, 6) / 720.0));
  // -0.0 counts as north: no false northing on the equator.
  const bool north = lat >= 0.0;
  if (!north) northing += 10000000.0;
  return UtmPosition{zone, north ? "N" : "S", easting, northing};
}

}  // namespace karvel
