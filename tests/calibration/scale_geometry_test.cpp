// Derived values of the image scale, from the reference cases: north-up,
// turned, unequal, oblique, degenerate, parallel, zero distance, tiny scale.
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/LU>
#include <gtest/gtest.h>

#include "calibration/dornel_core.h"
#include "calibration/test_printers.h"

namespace karvel {
namespace {

// Checks what a ScaleInfo derives from two clicked axes and their lengths in metres, then checks
// how such records are built. A table of scales feeds one test, which looks up expected scalars
// through a map of named getters and compares the metre basis and pixel-to-metre results where a
// case supplies them. An empty optional is an expected result in its own right, meaning the value
// cannot be derived. The angle helpers have separate tests that pin exact range limits, and the
// record tests cover field order, field names and value types.
constexpr double kTol = 1e-12;
using Getter = std::function<std::optional<double>(const ScaleInfo&)>;

// Every derived scalar by name, so each case lists only what it pins down.
const std::map<std::string, Getter>& getters() {
  // Built on the first call and shared by later ones. The two pixel distances are wrapped in an
  // optional because they exist for any scale, which gives the map a single getter signature.
  static const std::map<std::string, Getter> g = {
      {"pixel_distance_x", [](const ScaleInfo& s) { return std::optional(s.pixel_distance_x()); }},
      {"pixel_distance_y", [](const ScaleInfo& s) { return std::optional(s.pixel_distance_y()); }},
      {"pixels_per_meter_x", [](const ScaleInfo& s) { return s.pixels_per_meter_x(); }},
      {"pixels_per_meter_y", [](const ScaleInfo& s) { return s.pixels_per_meter_y(); }},
      {"meters_per_pixel_x", [](const ScaleInfo& s) { return s.meters_per_pixel_x(); }},
      {"meters_per_pixel_y", [](const ScaleInfo& s) { return s.meters_per_pixel_y(); }},
      {"anisotropy_percent", [](const ScaleInfo& s) { return s.anisotropy_percent(); }},
      {"correction_factor_x", [](const ScaleInfo& s) { return s.correction_factor_x(); }},
      {"correction_factor_y", [](const ScaleInfo& s) { return s.correction_factor_y(); }},
      {"correction_percent_x", [](const ScaleInfo& s) { return s.correction_percent_x(); }},
      {"correction_percent_y", [](const ScaleInfo& s) { return s.correction_percent_y(); }},
      {"azimuth", [](const ScaleInfo& s) { return s.horizontal_axis_azimuth_deg(); }},
      {"tilt", [](const ScaleInfo& s) { return s.horizontal_axis_tilt_deg(); }},
      {"axis_angle", [](const ScaleInfo& s) { return s.axis_angle_deg(); }},
      {"orthogonality_error", [](const ScaleInfo& s) { return s.axis_orthogonality_error_deg(); }},
      {"north_reference", [](const ScaleInfo& s) { return s.north_reference_azimuth_deg(); }},
      {"north_correction", [](const ScaleInfo& s) { return s.north_correction_deg(); }},
      {"basis_det", [](const ScaleInfo& s) -> std::optional<double> {
         // The determinant stands in for the whole basis, so a scale without a basis has to yield
         // none here, not a number.
         auto b = s.meter_basis_matrix();
         if (!b) return std::nullopt;
         return b->determinant();
       }},
  };
  return g;
}

// One pixel-to-metre conversion. An empty want means the conversion has to refuse, as it does for
// a scale that has no basis.
struct Solve {
  bool delta;  // pixel_delta_to_local_xy instead of pixel_to_local_xy
  double px, py;
  std::optional<LocalXY> want;
};

// One scale with its expectations. Values left out of the list are not checked, so a case can
// focus on the figures that make it distinctive.
struct ScaleCase {
  const char* name;
  ScaleInfo scale;
  std::vector<std::pair<std::string, std::optional<double>>> values;
  std::optional<Eigen::Matrix2d> basis = std::nullopt;  // checked only when check_basis
  // Needed because an empty basis alone is ambiguous: with this flag it means "there must be no
  // basis", without it the basis is simply not looked at.
  bool check_basis = false;
  std::vector<Solve> solves = {};
};

// Builds the expected basis from its columns: (ux, uy) is the pixel step for one metre along the
// horizontal axis, (wx, wy) the step along the vertical one.
Eigen::Matrix2d columns(double ux, double uy, double wx, double wy) {
  Eigen::Matrix2d m;
  // Eigen's comma initialiser fills row by row, so the two x components come first and the
  // arguments are interleaved.
  m << ux, wx, uy, wy;
  return m;
}

// The horizontal axis runs 1000 px for 200 m and the vertical one 500 px up the image for 100 m,
// so both give 5 px per metre. Image y grows downwards, hence a vertical axis vector of (0, -500).
const ScaleInfo kNorthUp{100, 600, 1100, 600, 100, 600, 100, 100, 200, 100};
constexpr auto none = std::nullopt;

// The expected figures follow from the clicks. For "unequal", 10 and 8 px per metre have a mean of
// 9: the anisotropy is 2 / 9 = 22.2 %, and the correction factors are 9 / 10 = 0.9 and 9 / 8 =
// 1.125.
std::vector<ScaleCase> cases() {
  // Zero and negative distances share one set of expectations, so both must be refused in the same
  // way.
  ScaleInfo zero_x = kNorthUp;
  zero_x.distance_x_m = 0.0;
  ScaleInfo negative_x = kNorthUp;
  negative_x.distance_x_m = -3.0;
  // A bad distance removes whatever needs metres along x, including both correction factors, since
  // they depend on the mean of the two ratios. Angles and the y ratio use only the clicks and the
  // y distance, so they remain.
  const std::vector<std::pair<std::string, std::optional<double>>> unusable_x = {
      {"pixel_distance_x", 1000.0}, {"pixels_per_meter_x", none}, {"meters_per_pixel_x", none},
      {"anisotropy_percent", none}, {"correction_factor_x", none}, {"correction_factor_y", none},
      {"correction_percent_x", none}, {"correction_percent_y", none}, {"basis_det", none},
      {"pixels_per_meter_y", 5.0}, {"azimuth", 90.0}, {"tilt", 0.0}, {"axis_angle", 90.0},
      {"orthogonality_error", 0.0}, {"north_reference", 0.0}, {"north_correction", 0.0}};
  // Without a basis, both conversions return none, whether they are given a position or a
  // difference.
  const std::vector<Solve> no_solves = {{false, 600, 350, none}, {true, 500, -250, none}};
  // North comes from the horizontal axis when it has an azimuth: "oblique" expects 0 although its
  // vertical axis leans by 26.57 degrees. "degenerate_horizontal" has no such azimuth and falls
  // back on the vertical axis, whose vector (100, -100) gives 45. The correction is the opposite
  // angle, brought into [-180, 180), so a reference of 315 becomes 45.
  return {
      {"north_up",
       kNorthUp,
       {{"pixel_distance_x", 1000.0}, {"pixel_distance_y", 500.0}, {"pixels_per_meter_x", 5.0},
        {"pixels_per_meter_y", 5.0}, {"meters_per_pixel_x", 0.2}, {"meters_per_pixel_y", 0.2},
        {"anisotropy_percent", 0.0}, {"correction_factor_x", 1.0}, {"correction_factor_y", 1.0},
        {"correction_percent_x", 0.0}, {"correction_percent_y", 0.0}, {"basis_det", -25.0},
        {"azimuth", 90.0}, {"tilt", 0.0}, {"axis_angle", 90.0}, {"orthogonality_error", 0.0},
        {"north_reference", 0.0}, {"north_correction", 0.0}},
       columns(5, 0, 0, -5),
       true,
       {{false, 600, 350, LocalXY{120.0, -70.0}}, {true, 500, -250, LocalXY{100.0, 50.0}}}},
      {"turned",
       {0, 0, 300, 400, 0, 0, 400, -300, 50, 50},
       {{"pixel_distance_x", 500.0}, {"pixel_distance_y", 500.0}, {"pixels_per_meter_x", 10.0},
        {"pixels_per_meter_y", 10.0}, {"azimuth", 143.13010235415595}, {"tilt", 53.13010235415595},
        {"axis_angle", 90.0}, {"north_reference", 53.13010235415595},
        {"north_correction", -53.13010235415595}, {"basis_det", -100.0}},
       columns(6, 8, 8, -6),
       true,
       {{false, 300, 400, LocalXY{50.0, 0.0}}, {true, 500, -250, LocalXY{10.0, 55.0}}}},
      {"unequal",
       {0, 0, 1000, 0, 0, 0, 0, -800, 100, 100},
       {{"pixels_per_meter_x", 10.0}, {"pixels_per_meter_y", 8.0}, {"meters_per_pixel_x", 0.1},
        {"meters_per_pixel_y", 0.125}, {"anisotropy_percent", 22.22222222222222},
        {"correction_factor_x", 0.9}, {"correction_factor_y", 1.125},
        {"correction_percent_x", -9.999999999999998}, {"correction_percent_y", 12.5}}},
      {"oblique",
       {0, 0, 100, 0, 0, 0, 50, -100, 10, 10},
       {{"axis_angle", 63.43494882292201}, {"orthogonality_error", 26.56505117707799}, {"tilt", 0.0},
        {"north_reference", 0.0}, {"basis_det", -100.0}},
       columns(10, 0, 5, -10),
       true,
       // The frame follows the axes as clicked: the end of the vertical axis is
       // 10 m along Y and nothing along X.
       {{true, 50, -100, LocalXY{0.0, 10.0}}, {true, 0, -100, LocalXY{-5.0, 10.0}}}},
      {"turned_45_clockwise",
       {0, 0, 100, 100, 0, 0, 100, -100, 10, 10},
       {{"azimuth", 135.0}, {"tilt", 45.0}, {"north_reference", 45.0}, {"north_correction", -45.0}}},
      {"turned_45_counter_clockwise",
       {0, 0, 100, -100, 0, 0, -100, -100, 10, 10},
       {{"azimuth", 45.0}, {"tilt", -45.0}, {"north_reference", 315.0}, {"north_correction", 45.0}}},
      {"clicked_backwards",
       {1100, 600, 100, 600, 100, 600, 100, 100, 200, 100},
       {{"azimuth", 270.0}, {"tilt", -180.0}, {"north_reference", 180.0}, {"north_correction", -180.0}}},
      {"degenerate_horizontal",
       {10, 20, 10, 20, 10, 20, 110, -80, 100, 100},
       {{"pixel_distance_x", 0.0}, {"pixels_per_meter_x", 0.0}, {"meters_per_pixel_x", none},
        {"anisotropy_percent", none}, {"correction_factor_x", none}, {"correction_factor_y", none},
        {"correction_percent_x", none}, {"correction_percent_y", none}, {"azimuth", none},
        {"tilt", none}, {"axis_angle", none}, {"orthogonality_error", none},
        {"north_reference", 45.0}, {"north_correction", -45.0}, {"basis_det", none}},
       none,
       true,
       {{false, 5, 5, none}, {true, 5, 5, none}}},
      {"parallel",
       {0, 0, 100, 0, 0, 0, 200, 0, 10, 10},
       {{"pixels_per_meter_x", 10.0}, {"pixels_per_meter_y", 20.0},
        {"anisotropy_percent", 66.66666666666667}, {"correction_factor_x", 1.5},
        {"correction_factor_y", 0.75}, {"correction_percent_x", 50.0}, {"correction_percent_y", -25.0},
        {"axis_angle", 0.0}, {"orthogonality_error", 90.0}, {"tilt", 0.0}, {"north_reference", 0.0},
        {"basis_det", none}},
       none,
       true,
       no_solves},
      {"opposite", {0, 0, 100, 0, 0, 0, -100, 0, 10, 10}, {{"axis_angle", 180.0}}},
      {"zero_distance_x", zero_x, unusable_x, none, true, no_solves},
      {"negative_distance_x", negative_x, unusable_x, none, true, no_solves},
      // Perpendicular, but |det| ~ 1e-10 pixels^2 per m^2: no usable basis.
      {"very_small_scale",
       {0, 0, 1, 0, 0, 0, 0, -1, 100000, 100000},
       {{"axis_angle", 90.0}, {"basis_det", none}},
       none,
       true,
       {{false, 1, 1, none}, {true, 1, 1, none}}},
      // Each component below 1e-9 but the length above it: no azimuth, an angle.
      {"tiny_axis",
       {0, 0, 9e-10, 9e-10, 0, 0, 0, -1, 1, 1},
       {{"azimuth", none}, {"tilt", none}, {"axis_angle", 135.0}, {"north_reference", 0.0}}},
  };
}

// Compares one optional value. A fatal failure here leaves only this helper, so the caller goes on
// to the remaining values of the case.
void expect_value(const std::string& what, const std::optional<double>& want,
                  const std::optional<double>& got) {
  // A wanted none has to be matched by none; a zero result would fail. The value_or only supplies
  // something to print.
  if (!want) {
    EXPECT_FALSE(got.has_value()) << what << " should be none, got " << got.value_or(0);
    return;
  }
  // Has to be fatal, because the next line dereferences the optional.
  ASSERT_TRUE(got.has_value()) << what << " should be " << *want;
  EXPECT_NEAR(*want, *got, kTol) << what;
}

// Runs the table in three steps per case: named scalars, then the basis, then the conversions. The
// trace adds the case name to a failure message.
TEST(ScaleGeometry, DerivedValuesOfReferenceScales) {
  for (const ScaleCase& c : cases()) {
    SCOPED_TRACE(c.name);
    // A misspelt value name makes at() throw, which fails the test instead of silently skipping
    // the check.
    for (const auto& [what, want] : c.values) expect_value(what, want, getters().at(what)(c.scale));
    if (c.check_basis) {
      auto b = c.scale.meter_basis_matrix();
      // Compares presence first, which covers the cases expecting no basis and protects the
      // dereferences below. Being fatal in the test body, a mismatch also ends the cases that
      // follow.
      ASSERT_EQ(c.basis.has_value(), b.has_value());
      if (b) {
        for (int r = 0; r < 2; ++r)
          for (int col = 0; col < 2; ++col) EXPECT_NEAR((*c.basis)(r, col), (*b)(r, col), kTol);
      }
    }
    // Positions are measured from the image origin, not from the clicked start of an axis: for
    // "north_up", pixel (600, 350) gives 600 / 5 = 120 and 350 / -5 = -70.
    for (const Solve& s : c.solves) {
      auto got = s.delta ? c.scale.pixel_delta_to_local_xy(s.px, s.py) : c.scale.pixel_to_local_xy(s.px, s.py);
      ASSERT_EQ(s.want.has_value(), got.has_value()) << s.px << "," << s.py;
      if (got) {
        EXPECT_NEAR(s.want->x, got->x, kTol);
        EXPECT_NEAR(s.want->y, got->y, kTol);
      }
    }
  }
}

// Each vector is the second click minus the first, in raw pixels with y still pointing down.
// Swapping the clicks would reverse the sign.
TEST(ScaleGeometry, AxisVectorsAreTheClickedDifferences) {
  EXPECT_EQ(kNorthUp.x_axis_vector_px(), (Point{1000, 0}));
  EXPECT_EQ(kNorthUp.y_axis_vector_px(), (Point{0, -500}));
}

// The range is half open: 180 and 540 both become -180, while 190 wraps to -170. The inputs are
// exact in binary, so the results can be compared without a tolerance.
TEST(ScaleGeometry, SignedAngleNormalisation) {
  const std::vector<std::pair<double, double>> table = {
      {180, -180.0}, {-180, -180.0}, {190, -170.0}, {-190, 170.0},
      {359.5, -0.5}, {540, -180.0},  {0, 0.0},      {-720.25, -0.25}};
  for (auto [in, want] : table) {
    EXPECT_EQ(want, ScaleInfo::_normalize_signed_angle_deg(in)) << in;
    // The member and the free function have to agree on the same inputs.
    EXPECT_EQ(want, _normalize_signed_angle_deg(in)) << in;
  }
}

// The arguments are dx and dy in image axes, so a negative dy means up and gives 0, while a
// positive dx gives 90.
TEST(ScaleGeometry, ImageAzimuthIsClockwiseFromImageUp) {
  EXPECT_EQ(0.0, image_azimuth_deg(0, -500));
  EXPECT_EQ(90.0, image_azimuth_deg(3, 0));
  EXPECT_EQ(180.0, image_azimuth_deg(0, 500));
  EXPECT_EQ(270.0, image_azimuth_deg(-5, 0));
}

TEST(ScaleGeometry, FloorModuloTakesTheDivisorsSign) {
  // std::fmod would return -10 here, because it keeps the sign of the dividend.
  EXPECT_EQ(350.0, floor_modulo(-10.0, 360.0));
  EXPECT_EQ(10.0, floor_modulo(370.0, 360.0));
  const double z = floor_modulo(-360.0, 360.0);
  EXPECT_EQ(0.0, z);
  // Negative zero compares equal to zero, so the sign needs its own check.
  EXPECT_FALSE(std::signbit(z));
}

// A remainder that rounds up to the divisor is the same angle as 0: azimuths stay
// in [0, 360) and signed angles in [-180, 180).
TEST(ScaleGeometry, FloorModuloNeverReturnsTheDivisor) {
  // Adding 360 to -1e-20 rounds to exactly 360.0 in double precision, so the result has to be
  // folded back to 0.
  EXPECT_EQ(0.0, floor_modulo(-1e-20, 360.0));
  EXPECT_EQ(-180.0, _normalize_signed_angle_deg(-180.0 - 1e-14));
  // A direction a hair to the left of up has a tiny negative angle, and wrapping it by adding 360
  // would round to 360 itself.
  EXPECT_LT(image_azimuth_deg(-1e-300, -1.0), 360.0);
}

// Records are built from values in field order or from a map of exactly their
// field names, as the project file does.
TEST(Records, CreationInFieldOrder) {
  const GeoRefPoint p{"A", 10.5, 20.0, 45.1, 5.7};
  EXPECT_EQ("A", p.name);
  EXPECT_EQ(10.5, p.x);
  EXPECT_EQ(20.0, p.y);
  EXPECT_EQ(45.1, p.lat);
  EXPECT_EQ(5.7, p.lon);
  const ScaleInfo s{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Ten different values make any swap of two fields visible, which matters because the aggregates
  // in these tests are filled by position.
  EXPECT_EQ((std::vector<double>{s.x_h1, s.y_h1, s.x_h2, s.y_h2, s.x_v1, s.y_v1, s.x_v2, s.y_v2,
                                 s.distance_x_m, s.distance_y_m}),
            (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(6378137.0, EARTH_RADIUS_M);
}

// A complete set of names for a ScaleInfo. The tests below copy it and remove or add one entry, so
// it has to stay exactly complete.
RecordFieldMap scale_fields() {
  return {{"x_h1", 1.0}, {"y_h1", 2.0}, {"x_h2", 3.0}, {"y_h2", 4.0}, {"x_v1", 5.0},
          {"y_v1", 6.0}, {"x_v2", 7.0}, {"y_v2", 8.0}, {"distance_x_m", 0.0}, {"distance_y_m", 10.0}};
}

TEST(Records, CreationFromFieldNames) {
  const ScaleInfo s = ScaleInfo::from_fields(scale_fields());
  EXPECT_EQ(1.0, s.x_h1);
  EXPECT_EQ(8.0, s.y_v2);
  EXPECT_EQ(0.0, s.distance_x_m);  // accepted; only the derived values refuse it
  EXPECT_FALSE(s.pixels_per_meter_x().has_value());

  const EntryPoint e = EntryPoint::from_fields({{"x", 1.5}, {"y", 2.5}, {"lat", 45.0}, {"lon", 5.0}});
  EXPECT_EQ(1.5, e.x);
  EXPECT_EQ(5.0, e.lon);
  const GeoRefPoint g =
      GeoRefPoint::from_fields({{"name", std::string("R1")}, {"x", 1.0}, {"y", 2.0}, {"lat", 3.0}, {"lon", 4.0}});
  EXPECT_EQ("R1", g.name);
  EXPECT_EQ(3.0, g.lat);
}

TEST(Records, CreationFromBadFieldNamesFails) {
  RecordFieldMap missing = scale_fields();
  missing.erase("distance_y_m");
  RecordFieldMap extra = scale_fields();
  extra["z"] = 1.0;
  // Returns the error text, or a marker when nothing is thrown, so that a missing exception shows
  // up as a plain string mismatch.
  auto message = [](const RecordFieldMap& m) {
    try {
      ScaleInfo::from_fields(m);
    } catch (const InvalidInputError& e) {
      return std::string(e.what());
    }
    return std::string("(no error)");
  };
  // The message names the offending field, one wording for a missing name and another for an
  // unknown one.
  EXPECT_EQ("Champ manquant : « distance_y_m ».", message(missing));
  EXPECT_EQ("Champ inconnu : « z ».", message(extra));
  // The value type has to match the field: a number is refused as a name, and the text "1" is
  // refused as a coordinate instead of being parsed.
  EXPECT_THROW(GeoRefPoint::from_fields({{"name", 1.0}, {"x", 1.0}, {"y", 2.0}, {"lat", 3.0}, {"lon", 4.0}}),
               InvalidInputError);
  EXPECT_THROW(EntryPoint::from_fields({{"x", std::string("1")}, {"y", 2.0}, {"lat", 3.0}, {"lon", 4.0}}),
               InvalidInputError);
}

}  // namespace
}  // namespace karvel
