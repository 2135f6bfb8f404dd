// WGS84 -> UTM: the reference values to the millimetre, the zone exceptions,
// the range errors, and an independent geodesy tool as an oracle.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calibration/dornel_core.h"

namespace karvel {
namespace {

constexpr double kMm = 0.0005;  // "to the millimetre": within half a millimetre
constexpr double kUnchecked = std::numeric_limits<double>::quiet_NaN();

struct UtmCase {
  double lat, lon;
  int zone;
  const char* hemisphere;
  double easting, northing;  // NaN: not pinned by this case
};

TEST(Utm, ReferenceValues) {
  const std::vector<UtmCase> table = {
      {0.0, 3.0, 31, "N", 500000.000, 0.000},
      {-0.0, 3.0, 31, "N", 500000.000, 0.000},  // minus zero is north, no false northing
      {-10.0, 3.0, 31, "S", 500000.000, 8894587.509},
      {45.0, 5.0, 31, "N", 657630.641, 4984896.172},
      {48.8566, 2.3522, 31, "N", 452482.533, 5411717.177},
      {-33.9, 18.4, 34, "S", 259583.222, 6245888.045},
      // Norway
      {60.0, 5.0, 32, "N", 276979.926, 6658157.203},
      {56.0, 3.0, 32, "N", kUnchecked, kUnchecked},
      {64.0, 5.0, 31, "N", kUnchecked, kUnchecked},
      {60.0, 2.9, 31, "N", kUnchecked, kUnchecked},
      // Svalbard
      {78.0, 15.0, 33, "N", 500000.000, 8658369.587},
      {78.0, 8.9, 31, "N", kUnchecked, kUnchecked},
      {78.0, 9.0, 33, "N", kUnchecked, kUnchecked},
      {78.0, 21.0, 35, "N", kUnchecked, kUnchecked},
      {78.0, 33.0, 37, "N", kUnchecked, kUnchecked},
      {78.0, 42.0, 38, "N", kUnchecked, kUnchecked},
      {72.0, -0.5, 30, "N", kUnchecked, kUnchecked},
      {84.0, 0.0, 31, "N", 465005.345, 9329005.183},  // accepted, outside the Svalbard band
      {-80.0, -179.9, 1, "S", 443803.943, 1117013.303},
      {45.0, 180.0, 60, "N", 736446.026, 4987329.505},
      {45.0, -180.0, 1, "N", 263553.974, 4987329.505},
  };
  for (const UtmCase& c : table) {
    SCOPED_TRACE(testing::Message() << c.lat << ", " << c.lon);
    const UtmPosition u = _latlon_to_utm(c.lat, c.lon);
    EXPECT_EQ(c.zone, u.zone);
    EXPECT_EQ(c.hemisphere, u.hemisphere);
    if (!std::isnan(c.easting)) {
      EXPECT_NEAR(c.easting, u.easting, kMm);
    }
    if (!std::isnan(c.northing)) {
      EXPECT_NEAR(c.northing, u.northing, kMm);
    }
  }
}

std::string error_of(double lat, double lon) {
  try {
    _latlon_to_utm(lat, lon);
  } catch (const InvalidInputError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(Utm, RangeErrors) {
  const std::string latitude = "La conversion UTM standard est valide entre -80° et +84° de latitude.";
  const std::string longitude = "La conversion UTM standard est valide entre -180° et +180° de longitude.";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(latitude, error_of(84.0000001, 0.0));
  EXPECT_EQ(latitude, error_of(-80.0000001, 0.0));
  EXPECT_EQ(latitude, error_of(nan, 0.0));
  EXPECT_EQ(latitude, error_of(inf, 0.0));
  EXPECT_EQ(latitude, error_of(nan, nan));  // the latitude is checked first
  // An easting far outside every zone must not reach an export as a success.
  EXPECT_EQ(longitude, error_of(45.0, 190.0));
  EXPECT_EQ(longitude, error_of(45.0, -180.0000001));
  EXPECT_EQ(longitude, error_of(45.0, nan));
  EXPECT_EQ(longitude, error_of(45.0, inf));
  EXPECT_EQ(longitude, error_of(45.0, -inf));
}

// GeographicLib's command-line converter, forced into our zone, as an
// independent check of the series over the whole UTM band.
TEST(Utm, AgreesWithAnIndependentConverter) {
  if (std::system("command -v GeoConvert >/dev/null 2>&1") != 0) GTEST_SKIP() << "GeoConvert absent";
  struct Probe {
    double lat, lon;
    UtmPosition ours;
  };
  std::vector<Probe> probes;
  for (double lat = -80.0; lat <= 84.0; lat += 6.5)
    for (double lon = -179.5; lon < 180.0; lon += 11.3) probes.push_back({lat, lon, _latlon_to_utm(lat, lon)});
  for (const auto& [lat, lon] : std::vector<std::pair<double, double>>{
           {45.0, 5.0}, {60.0, 5.0}, {78.0, 15.0}, {84.0, 0.0}, {-80.0, -179.9}, {0.0, 3.0}})
    probes.push_back({lat, lon, _latlon_to_utm(lat, lon)});

  // One converter run per forced zone; the input is numbers we format ourselves.
  std::map<std::string, std::vector<const Probe*>> by_zone;
  for (const Probe& p : probes)
    by_zone[std::to_string(p.ours.zone) + (p.ours.hemisphere == "N" ? "n" : "s")].push_back(&p);
  for (const auto& [zone, group] : by_zone) {
    std::string cmd = "printf '%b' '";
    for (const Probe* p : group) {
      char line[64];
      std::snprintf(line, sizeof line, "%.10f %.10f\\n", p->lat, p->lon);
      cmd += line;
    }
    cmd += "' | GeoConvert -u -p 4 -z " + zone;
    FILE* out = popen(cmd.c_str(), "r");
    ASSERT_NE(nullptr, out);
    for (const Probe* p : group) {
      char line[160] = {};
      ASSERT_NE(nullptr, std::fgets(line, sizeof line, out)) << cmd;
      std::istringstream fields(line);
      std::string got_zone;
      double easting = 0, northing = 0;
      fields >> got_zone >> easting >> northing;
      SCOPED_TRACE(testing::Message() << p->lat << ", " << p->lon << " zone " << zone);
      EXPECT_NEAR(easting, p->ours.easting, 0.001);
      EXPECT_NEAR(northing, p->ours.northing, 0.001);
    }
    pclose(out);
  }
}

}  // namespace
}  // namespace karvel
