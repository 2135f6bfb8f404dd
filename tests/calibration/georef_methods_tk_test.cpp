// The window's georeferencing methods answer from the window's own state: the
// entrance, the scale, the GPS points, the stations and the shots it holds.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/gui_fixture.h"

namespace karvel {
namespace {

using GeorefMethods = testing::GuiFixture;

// 10 px per metre, north up the image.
const ScaleInfo kScale{100, 500, 300, 500, 100, 500, 100, 300, 20, 20};

// With no scale and no entrance, questions answer false, empty or zero, while conversions that
// must return a position throw.
TEST_F(GeorefMethods, EmptyWindowAllowsNothing) {
  DornelAppV5& w = app();
  EXPECT_FALSE(w._has_metric_calibration());
  EXPECT_FALSE(w._has_entry_coordinates());
  EXPECT_FALSE(w._can_export_kml());
  EXPECT_FALSE(w._has_entry_based_kml_calibration());
  EXPECT_FALSE(w._has_geographic_calibration());
  EXPECT_FALSE(w.get_similarity_transform().has_value());
  EXPECT_TRUE(w._all_geo_points().empty());
  EXPECT_EQ(0.0, w._total_network_length_m());
  EXPECT_EQ("Contrôle déformation GPS : non évalué (au moins 3 points de recalage GPS requis)",
            w._reference_deformation_diagnostic());
  EXPECT_THROW(w.pixel_to_local_xy(1, 2), CalibrationError);
  EXPECT_THROW(w.pixel_to_latlon(1, 2), CalibrationError);
  // Without a scale the pixel comes back unchanged, with no error.
  EXPECT_EQ((Point{7, 8}), w._pixel_in_measure_basis(7, 8));
}

TEST_F(GeorefMethods, CalibratedWindowMeasuresItsNetwork) {
  DornelAppV5& w = app();
  w.entry_point = EntryPoint{400, 600, 45.0, 5.0};
  w.scale_info = kScale;
  w.station_coords.set("0", {400, 600});
  w.station_coords.set("1", {500, 500});
  w.station_coords.set("2", {400, 700});
  w.manual_segments = {{"0", "1"}, {"1", "2"}, {"1", "9"}};
  w.reference_points = {{"R1", 900, 100, 45.0004, 5.0006}};

  EXPECT_TRUE(w._has_metric_calibration());
  EXPECT_TRUE(w._has_entry_coordinates());
  EXPECT_TRUE(w._can_export_kml());
  // From 0 to 1 is 100 px right and 100 px up, so 10 m east and 10 m north: 10 × √2 = 14.142 m.
  EXPECT_NEAR(14.142135623730951, w._segment_length("0", "1"), 1e-12);
  // 10 m west and 20 m south: 180° + atan(10 / 20) = 206.565°, clockwise from north.
  EXPECT_NEAR(206.565051177078, w._segment_azimuth("1", "2"), 1e-12);
  // 14.142 + 22.361 = 36.503 m. The shot to the unknown station 9 is left out of the sum, whereas
  // asking for its length directly throws.
  EXPECT_NEAR(36.50281539872885, w._total_network_length_m(), 1e-12);
  EXPECT_THROW(w._segment_length("0", "9"), StationNotFoundError);

  const LocalXY m = w.pixel_to_local_xy(400, 600);
  EXPECT_NEAR(40.0, m.x, 1e-12);
  EXPECT_NEAR(-60.0, m.y, 1e-12);
  const LatLon p = w.pixel_to_latlon(500, 550);
  EXPECT_DOUBLE_EQ(45.00004491576421, p.lat);
  EXPECT_DOUBLE_EQ(5.0001270409658085, p.lon);

  // The entrance comes first among the geographic points, and the fit uses them.
  const auto pts = w._all_geo_points();
  ASSERT_EQ(2u, pts.size());
  EXPECT_EQ("Entrée", pts[0].name);
  EXPECT_EQ("R1", pts[1].name);
  const auto t = w.get_similarity_transform();
  ASSERT_TRUE(t.has_value());
  // The fit's origin latitude is the mean of the entrance and R1: (45.0 + 45.0004) / 2.
  EXPECT_NEAR(45.0002, *t->lat0, 1e-12);
  EXPECT_TRUE(w._has_geographic_calibration());

  // B lies 20 px off the line from A to C. The entrance is still set but takes no part: it has the
  // same latitude, so it would form further aligned triples and add deviations to the text.
  w.reference_points = {{"A", 100, 500, 45.0, 5.000}, {"B", 300, 520, 45.0, 5.001}, {"C", 500, 500, 45.0, 5.002}};
  EXPECT_EQ("Alerte déformation GPS possible : écart 20.0 px", w._reference_deformation_diagnostic());

  // The conversions that read no state are reachable on the class.
  EXPECT_EQ(31, DornelAppV5::_latlon_to_utm(45.0, 5.0).zone);
  EXPECT_EQ((LocalXY{0.0, 0.0}), DornelAppV5::latlon_to_local_xy(45.0, 5.0, 45.0, 5.0));
  EXPECT_EQ((LatLon{45.0, 5.0}), DornelAppV5::local_xy_to_latlon(0.0, 0.0, 45.0, 5.0));
  // Halves round to the even integer, so 10.5 gives 10 but 11.5 gives 12.
  EXPECT_EQ((std::pair<std::int64_t, std::int64_t>(10, 12)), DornelAppV5::_point_key(10.5, 11.5));
}

}  // namespace
}  // namespace karvel
