// Shot length, azimuth and the network total from stations and the scale.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calibration/dornel_core.h"

namespace karvel {
namespace {

// 10 px per metre on both axes, north up the image.
const ScaleInfo kScale{100, 500, 300, 500, 100, 500, 100, 300, 20, 20};

// Stations placed around "0" in image pixels. At 10 px per metre, "1" lies 10 m right and 10 m up,
// while "2", "3" and "4" lie 10 m down, left and up.
StationMap stations() {
  StationMap m;
  m.set("0", {400, 600});
  m.set("1", {500, 500});
  m.set("2", {400, 700});
  m.set("3", {300, 600});
  m.set("4", {400, 500});
  return m;
}

// One shot from dep to arr, with its length in metres and its azimuth in degrees clockwise from
// north.
struct ShotCase {
  const char* dep;
  const char* arr;
  double length;
  double azimuth;
};

// From "1" to "2" the step is (-100, 200) px, or 10 m west and 20 m south: the length is the root
// of 500, 22.36, and the azimuth 180 + 26.57. A shot from a station to itself has length 0 and
// azimuth 0 instead of an error.
TEST(Shots, LengthAndAzimuth) {
  const std::vector<ShotCase> table = {
      {"0", "1", 14.142135623730951, 45.0}, {"1", "0", 14.142135623730951, 225.0},
      {"0", "2", 10.0, 180.0},              {"0", "3", 10.0, 270.0},
      {"0", "4", 10.0, 0.0},  // north is 0, never 360
      {"1", "2", 22.360679774997898, 206.565051177078},
      {"0", "0", 0.0, 0.0},
  };
  const StationMap m = stations();
  for (const ShotCase& c : table) {
    SCOPED_TRACE(testing::Message() << c.dep << " -> " << c.arr);
    EXPECT_NEAR(c.length, _segment_length(m, kScale, c.dep, c.arr), 1e-12);
    const double az = _segment_azimuth(m, kScale, c.dep, c.arr);
    EXPECT_NEAR(c.azimuth, az, 1e-12);
    EXPECT_LT(az, 360.0);
  }
}

TEST(Shots, UnequalAxisRatiosGiveTrueMetres) {
  ScaleInfo wide = kScale;
  // The same 100 px across now count for 5 m instead of 10. The shot becomes 5 m east and 10 m
  // north, so its azimuth drops from 45 to 26.57 degrees: the angle is taken in metres, not in
  // pixels.
  wide.distance_x_m = 10.0;  // 20 px per metre across, 10 up
  const StationMap m = stations();
  EXPECT_NEAR(11.180339887498949, _segment_length(m, wide, "0", "1"), 1e-12);
  EXPECT_NEAR(26.565051177077976, _segment_azimuth(m, wide, "0", "1"), 1e-12);
}

TEST(Shots, NetworkTotalSkipsShotsWithAMissingStation) {
  const StationMap m = stations();
  const std::vector<ManualSegment> shots = {{"0", "1"}, {"1", "2"}, {"1", "9"}, {"9", "0"}};
  // Only the first two shots count, 14.142 + 22.361. Station "9" does not exist, so the shots that
  // use it add nothing and raise no error.
  EXPECT_NEAR(36.50281539872885, _total_network_length_m(m, shots, kScale), 1e-12);
  // The scale is needed only once a shot can be measured, so an empty or fully skipped list totals
  // 0 even without one.
  EXPECT_EQ(0.0, _total_network_length_m(m, {}, std::nullopt));
  EXPECT_EQ(0.0, _total_network_length_m(m, {{"1", "9"}}, std::nullopt));
}

TEST(Shots, Errors) {
  const StationMap m = stations();
  const std::string no_scale = "Calage métrique insuffisant : définissez une échelle image.";
  try {
    _total_network_length_m(m, {{"0", "1"}, {"1", "2"}}, std::nullopt);
    ADD_FAILURE() << "no error without a scale";
  } catch (const CalibrationError& e) {
    EXPECT_EQ(no_scale, e.what());
  }
  ScaleInfo flat = kScale;
  // A scale that is present but has an unusable distance raises the same error type as no scale at
  // all.
  flat.distance_y_m = -1.0;
  EXPECT_THROW(_segment_azimuth(m, flat, "0", "1"), CalibrationError);
  // A missing station is named, and found before the scale is consulted.
  for (const auto& [dep, arr] : std::vector<std::pair<std::string, std::string>>{{"0", "7"}, {"7", "0"}}) {
    try {
      // Passing no scale proves the order of the checks: looking at the scale first would raise
      // CalibrationError instead.
      _segment_length(m, std::nullopt, dep, arr);
      ADD_FAILURE() << "no error for a missing station";
    } catch (const StationNotFoundError& e) {
      // The error text puts the name in quotes, while station() returns it bare.
      EXPECT_STREQ("'7'", e.what());
      EXPECT_EQ("7", e.station());
    }
  }
  // The departure is looked up first.
  try {
    // Neither station exists, so the name reported shows which lookup came first.
    _segment_azimuth(m, kScale, "x", "y");
    ADD_FAILURE();
  } catch (const StationNotFoundError& e) {
    EXPECT_EQ("x", e.station());
  }
}

}  // namespace
}  // namespace karvel
