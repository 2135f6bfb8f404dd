// Local east/north frames, image -> WGS84 through the entrance, and the
// calibration predicates.
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calibration/dornel_core.h"
#include "calibration/test_printers.h"

namespace karvel {
namespace {

// 10 px per metre, north up the image.
const ScaleInfo kScale{100, 500, 300, 500, 100, 500, 100, 300, 20, 20};
const EntryPoint kEntry{400, 600, 45.0, 5.0};
const char* const kNoMetric = "Calage métrique insuffisant : définissez une échelle image.";
const char* const kNoKml = "Le KML nécessite l'entrée GPS et une échelle image.";

// Returns the message of a CalibrationError so that it can be compared as text. Any other
// exception type passes through and fails the test, and a call that does not throw yields a text
// that matches no expected message.
template <typename F>
std::string error_of(F f) {
  try {
    f();
  } catch (const CalibrationError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(LocalFrame, EquirectangularAboutTheOrigin) {
  // 0.001° is 111.32 m northwards. Eastwards it shrinks by the cosine of the origin's latitude,
  // here cos 45°, to 78.71 m.
  const LocalXY p = latlon_to_local_xy(45.001, 5.001, 45.0, 5.0);
  EXPECT_DOUBLE_EQ(78.71476681820236, p.x);
  EXPECT_DOUBLE_EQ(111.3194907929834, p.y);
  const LatLon back = local_xy_to_latlon(p.x, p.y, 45.0, 5.0);
  EXPECT_DOUBLE_EQ(45.001, back.lat);
  EXPECT_DOUBLE_EQ(5.001, back.lon);

  EXPECT_EQ((LocalXY{0.0, 0.0}), latlon_to_local_xy(12.5, -7.25, 12.5, -7.25));
  EXPECT_EQ((LatLon{45.0, 5.0}), local_xy_to_latlon(0.0, 0.0, 45.0, 5.0));
  // Even with no offset the latitude passes through the conversion and comes back changed in its
  // last digit; the exact comparison pins that down.
  EXPECT_EQ(-78.20480500000001, local_xy_to_latlon(0.0, 0.0, -78.204805, 5.0).lat);
}

TEST(LocalFrame, LongitudeDifferenceTakesTheShortWayAcrossTheAntimeridian) {
  const double step = EARTH_RADIUS_M * 0.2 * std::numbers::pi / 180.0;  // 0.2 degree on the equator
  // From just east of the antimeridian to just west of it, and back.
  EXPECT_NEAR(-step, latlon_to_local_xy(0.0, 179.9, 0.0, -179.9).x, 1e-6);
  EXPECT_NEAR(step, latlon_to_local_xy(0.0, -179.9, 0.0, 179.9).x, 1e-6);
  // Longitudes come back in [-180, 180).
  const LatLon east = local_xy_to_latlon(step, 0.0, 0.0, 179.9);
  // 179.9 + 0.2 = 180.1, which wraps to -179.9.
  EXPECT_NEAR(-179.9, east.lon, 1e-9);
  const LatLon west = local_xy_to_latlon(-step, 0.0, 0.0, -179.9);
  EXPECT_NEAR(179.9, west.lon, 1e-9);
  // +180 is excluded from the range, so it comes back as -180 even without an offset.
  EXPECT_EQ(-180.0, local_xy_to_latlon(0.0, 0.0, 0.0, 180.0).lon);
  // A round trip across the line lands where it started.
  const LocalXY across = latlon_to_local_xy(-16.5, -179.95, -16.6, 179.97);
  // The point is 0.08° east of the origin, across the line, so both the difference and the way
  // back have to wrap.
  const LatLon round = local_xy_to_latlon(across.x, across.y, -16.6, 179.97);
  EXPECT_NEAR(-16.5, round.lat, 1e-9);
  EXPECT_NEAR(-179.95, round.lon, 1e-9);
}

// Rounding right at the wrap must not hand back +180, which lies outside the
// half-open range even though it names the same meridian as -180.
TEST(LocalFrame, WrappedLongitudeStaysBelowPlus180AtTheBoundary) {
  const double lat0 = 17.0, lon0 = -179.9;
  // The metres east that reach -180 exactly, then every double around them.
  const double to_boundary =
      EARTH_RADIUS_M * std::cos(lat0 * std::numbers::pi / 180.0) * (-0.1 * std::numbers::pi / 180.0);
  double x = to_boundary;
  // Steps 300000 doubles to the west of the boundary. The next loop then climbs 600000 doubles and
  // so covers both sides, about half a micrometre each way.
  for (int i = 0; i < 300000; ++i) x = std::nextafter(x, -1e9);
  int outside = 0;
  for (int i = 0; i < 600000; ++i, x = std::nextafter(x, 1e9)) {
    const double lon = local_xy_to_latlon(x, 0.0, lat0, lon0).lon;
    // Written as a negated range so that a NaN would be counted as outside too.
    if (!(lon >= -180.0 && lon < 180.0)) ++outside;
  }
  EXPECT_EQ(0, outside);

  // The same on the way in: a longitude difference never comes out as +180.
  const double half_turn = EARTH_RADIUS_M * std::cos(lat0 * std::numbers::pi / 180.0) * std::numbers::pi;
  // From the origin at 179.9, the longitude -0.1 is exactly half a turn away, where rounding
  // decides the side. The western end, -half_turn, is allowed and the eastern one is not.
  double lon = -0.1;
  for (int i = 0; i < 30000; ++i) lon = std::nextafter(lon, -1.0);
  outside = 0;
  for (int i = 0; i < 60000; ++i, lon = std::nextafter(lon, 1.0)) {
    const double east = latlon_to_local_xy(lat0, lon, lat0, 179.9).x;
    if (!(east >= -half_turn && east < half_turn)) ++outside;
  }
  EXPECT_EQ(0, outside);
}

TEST(LocalFrame, OriginAtAPoleIsRefused) {
  const std::string pole =
      "Conversion impossible : la latitude de l'origine du repère local doit être comprise strictement "
      "entre -90° et +90°.";
  // Turning metres east into degrees divides by the cosine of the origin's latitude, which
  // vanishes at both poles.
  EXPECT_EQ(pole, error_of([] { local_xy_to_latlon(10.0, 0.0, 90.0, 0.0); }));
  EXPECT_EQ(pole, error_of([] { local_xy_to_latlon(10.0, 0.0, -90.0, 0.0); }));
  // The entrance is the origin of the frame here, so an entrance at the pole is refused with the
  // same message.
  EXPECT_EQ(pole, error_of([] { pixel_to_latlon(EntryPoint{400, 600, 90.0, 5.0}, kScale, 500, 550); }));
  // Close to the pole still converts.
  EXPECT_NO_THROW(local_xy_to_latlon(10.0, 0.0, 89.9, 0.0));
}

TEST(LocalFrame, PixelToLocalAndToLatLon) {
  const LocalXY m = pixel_to_local_xy(kScale, 400, 600);
  // The frame starts at the image's corner, not at the foot of the scale: 400 / 10 = 40 m east
  // and, as y grows downwards, -600 / 10 = -60 m north.
  EXPECT_NEAR(40.0, m.x, 1e-12);
  EXPECT_NEAR(-60.0, m.y, 1e-12);
  const LatLon p = pixel_to_latlon(kEntry, kScale, 500, 550);  // 10 m east, 5 m north
  EXPECT_DOUBLE_EQ(45.00004491576421, p.lat);
  EXPECT_DOUBLE_EQ(5.0001270409658085, p.lon);
  const LatLon at_entry = pixel_to_latlon(kEntry, kScale, 400, 600);
  // The entrance must map to its own coordinates. A tolerance is used because its metric position
  // is computed and subtracted.
  EXPECT_NEAR(45.0, at_entry.lat, 1e-14);
  EXPECT_NEAR(5.0, at_entry.lon, 1e-14);
}

TEST(LocalFrame, ConversionsRefuseAnUnusableCalibration) {
  ScaleInfo no_y = kScale;
  no_y.distance_y_m = 0.0;
  // Both axes run along x, so they say nothing about north and the pixel-to-metre mapping cannot
  // be solved, although both lengths are valid.
  const ScaleInfo parallel{0, 0, 100, 0, 0, 0, 200, 0, 10, 10};
  for (const std::optional<ScaleInfo>& s : {std::optional<ScaleInfo>(), std::optional(no_y), std::optional(parallel)}) {
    EXPECT_EQ(kNoMetric, error_of([&] { pixel_to_local_xy(s, 1, 2); }));
    // The geographic conversion reports its own message for the same bad scale, not the metric
    // one.
    EXPECT_EQ(kNoKml, error_of([&] { pixel_to_latlon(kEntry, s, 1, 2); }));
  }
  EXPECT_EQ(kNoKml, error_of([] { pixel_to_latlon(std::nullopt, kScale, 1, 2); }));
}

struct PredicateCase {
  const char* name;
  std::optional<EntryPoint> entry;
  std::optional<ScaleInfo> scale;
  bool metric, entry_coordinates, kml;
};

// The entrance and the scale are judged apart. Export needs both, and a scale counts only with
// non-zero lengths and axes that are not parallel.
TEST(CalibrationPredicates, WhatTheStateAllows) {
  ScaleInfo no_y = kScale;
  no_y.distance_y_m = 0.0;
  const ScaleInfo parallel{0, 0, 100, 0, 0, 0, 200, 0, 10, 10};
  const std::vector<PredicateCase> table = {
      {"nothing", std::nullopt, std::nullopt, false, false, false},
      {"entrance_only", kEntry, std::nullopt, false, true, false},
      {"scale_only", std::nullopt, kScale, true, false, false},
      {"both", kEntry, kScale, true, true, true},
      {"zero_distance", kEntry, no_y, false, true, false},
      {"parallel_axes", kEntry, parallel, false, true, false},
  };
  for (const PredicateCase& c : table) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.metric, _has_metric_calibration(c.scale));
    EXPECT_EQ(c.entry_coordinates, _has_entry_coordinates(c.entry));
    EXPECT_EQ(c.kml, _has_entry_based_kml_calibration(c.entry, c.scale));
    // Both predicates are held to the same column, so they must agree in every row.
    EXPECT_EQ(c.kml, _can_export_kml(c.entry, c.scale));
  }
}

}  // namespace
}  // namespace karvel
