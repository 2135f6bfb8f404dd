// WGS84 -> UTM by the transverse Mercator series on the WGS84 ellipsoid, with
// the Norway and Svalbard zone exceptions.
#pragma once

#include <string>

namespace karvel {

struct UtmPosition {
  int zone = 0;            // 1..60
  std::string hemisphere;  // "N" for lat >= 0 (also -0.0), else "S"
  double easting = 0.0;    // metres, false easting 500000
  double northing = 0.0;   // metres, 10000000 added in the south
};

// Throws InvalidInputError "La conversion UTM standard est valide entre -80° et
// +84° de latitude." for a latitude outside [-80, 84] or NaN, and "La conversion
// UTM standard est valide entre -180° et +180° de longitude." for a longitude
// outside [-180, 180] or not finite.
UtmPosition _latlon_to_utm(double lat, double lon);

}  // namespace karvel
