// Summary texts of the "Synthèse" tab checked against texts written out by hand
// for a range of survey states: every expected string below was derived on paper
// from the scale, GPS-point and network rules, not captured from a run.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/summary.h"
#include "calibration/deformation.h"
#include "calibration/records.h"
#include "calibration/station_map.h"
#include "input/references.h"
#include "input/scale_input.h"

namespace karvel {
namespace {

// ---------------------------------------------------------------------------
// Entrance line and export buttons

TEST(SecondSummaryEntry, NoEntranceAndButtonsDisabled) {
  // std::nullopt stands for a state without an entrance. Both functions take the optional itself,
  // so the missing case is theirs to handle and the caller needs no test beforehand.
  EXPECT_EQ(entry_summary_text(std::nullopt), "Entrée : non définie");
  EXPECT_EQ(export_controls_state(std::nullopt), "disabled");
}

TEST(SecondSummaryEntry, EntranceTexts) {
  // The entry fields are filled in order: image x, image y, latitude, longitude. The image
  // position is shown with one decimal and the coordinates with six.
  struct Case {
    EntryPoint entry;
    const char* expected;
  };
  // The rows aim at the rounding. In the last one 1999.96 carries over to 2000.0, and longitude
  // 179.9999996 becomes 180.000000, which is printed as it is and not wrapped to -180.
  const Case cases[] = {
      // 100.25 is an exact tie at one decimal: it goes to the even digit.
      {{100.25, 50.0, 45.5, 5.25}, "Entrée : station 0 | px=(100.2,50.0) | lat=45.500000 lon=5.250000"},
      // 12.35 is held just below the tie, 7.45 just above it.
      {{12.35, 7.45, -78.204805, -0.5}, "Entrée : station 0 | px=(12.3,7.5) | lat=-78.204805 lon=-0.500000"},
      {{0.0, 0.0, 0.0, 0.0}, "Entrée : station 0 | px=(0.0,0.0) | lat=0.000000 lon=0.000000"},
      {{1999.96, 3.04, 44.1234567, 179.9999996}, "Entrée : station 0 | px=(2000.0,3.0) | lat=44.123457 lon=180.000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entry_summary_text(c.entry), c.expected);
    // The buttons follow the entrance alone, whatever else the state holds.
    EXPECT_EQ(export_controls_state(c.entry), "normal");
  }
}

// ---------------------------------------------------------------------------
// Scale block

ScaleInfo scale_of(double xh1, double yh1, double xh2, double yh2, double xv1, double yv1, double xv2, double yv2,
                   double dx_m, double dy_m) {
  // The braces fill ScaleInfo by position: start and end of the horizontal axis, start and end of
  // the vertical axis, then the metres across and up. All ten are doubles, so a swapped pair would
  // still compile and only show up as wrong texts.
  return ScaleInfo{xh1, yh1, xh2, yh2, xv1, yv1, xv2, yv2, dx_m, dy_m};
}

// Puts the five lines of the scale block together as the summary must give them, with no newline
// at the end. The callers pass "50 m pour 400.00" without its unit because " px" is added here;
// the check line comes complete with its own label.
std::string block(const std::string& x, const std::string& y, const std::string& tilt, const std::string& north,
                  const std::string& check) {
  return "Échelle X : " + x + " px\nÉchelle Y : " + y + " px\nInclinaison horizontale : " + tilt +
         "\nCorrection nord : " + north + "\n" + check;
}

const std::string kSquareOk = "Contrôle géométrie échelle : OK (angle X/Y=90.00°, écart à 90°=0.00°)";
const std::string kNotEvaluated = "Contrôle géométrie échelle : non évalué";

TEST(SecondSummaryScale, NoScale) { EXPECT_EQ(scale_summary_text(std::nullopt), "Échelle image : non définie"); }

TEST(SecondSummaryScale, TwoPointScalesFromClicks) {
  // G (100, 200), D (500, 200), 50 m: north up, vertical axis 400 px upwards.
  ScaleBuild level = build_two_point_scale({100.0, 200.0}, {500.0, 200.0}, 50.0);
  // ASSERT rather than EXPECT: without a scale the comparison below would only show the "non
  // définie" text, while this failure prints the reason the builder gave. The vertical axis is not
  // clicked in a two-point scale; the expected text gives it the length and distance of the
  // horizontal one, at a right angle.
  ASSERT_TRUE(level.scale.has_value()) << level.error;
  EXPECT_EQ(scale_summary_text(level.scale),
            block("50 m pour 400.00", "50 m pour 400.00", "+0.00°", "+0.00°", kSquareOk));

  // G (100, 100), D (400, 500), 12.5 m: the axis is a 3-4-5 triangle, its east end
  // lower, so it is turned clockwise by atan(4/3) = 53.13 degrees.
  ScaleBuild turned = build_two_point_scale({100.0, 100.0}, {400.0, 500.0}, 12.5);
  ASSERT_TRUE(turned.scale.has_value()) << turned.error;
  // The offsets are 300 px right and 400 px down, so the length is 500 px. Image y grows
  // downwards, which makes this clockwise tilt positive; the north correction is the same angle
  // with the opposite sign.
  EXPECT_EQ(scale_summary_text(turned.scale),
            block("12.5 m pour 500.00", "12.5 m pour 500.00", "+53.13°", "-53.13°", kSquareOk));

  // The same turn the other way: D above G.
  ScaleBuild up = build_two_point_scale({100.0, 500.0}, {400.0, 100.0}, 1000.0);
  ASSERT_TRUE(up.scale.has_value()) << up.error;
  EXPECT_EQ(scale_summary_text(up.scale),
            block("1000 m pour 500.00", "1000 m pour 500.00", "-53.13°", "+53.13°", kSquareOk));
}

TEST(SecondSummaryScale, ThreePointScaleFromClicks) {
  // HG (100, 100), BG (100, 600), BD (1100, 600); 200 m across, 100 m up.
  ScaleBuild s = build_three_point_scale({100.0, 100.0}, {100.0, 600.0}, {1100.0, 600.0}, 200.0, 100.0);
  ASSERT_TRUE(s.scale.has_value()) << s.error;
  // Both axes start at the shared corner BG: 1000 px to BD for the 200 m across, 500 px to HG for
  // the 100 m up. Unlike the two-point scale, each axis keeps its own distance.
  EXPECT_EQ(scale_summary_text(s.scale),
            block("200 m pour 1000.00", "100 m pour 500.00", "+0.00°", "+0.00°", kSquareOk));

  // HG leaning right: vertical axis (0,-100) -> (50,-100) relative to BG, 63.43
  // degrees from the horizontal one.
  ScaleBuild lean = build_three_point_scale({50.0, 0.0}, {0.0, 100.0}, {100.0, 100.0}, 10.0, 250.5);
  ASSERT_TRUE(lean.scale.has_value()) << lean.error;
  // BG to HG is 50 px right and 100 px up: length sqrt(2500 + 10000) = 111.80 px, angle atan(100 /
  // 50) = 63.43 degrees, which is 26.57 short of a right angle. Tilt and north stay at zero
  // because they follow the horizontal axis as long as it has a length.
  EXPECT_EQ(scale_summary_text(lean.scale),
            block("10 m pour 100.00", "250.5 m pour 111.80", "+0.00°", "+0.00°",
                  "Contrôle géométrie échelle : ALERTE (angle X/Y=63.43°, écart à 90°=26.57°)"));
}

// Fills the records directly instead of going through the click builders, to set up axes with no
// length, parallel or opposite axes, and distances of zero or below. The text must come out for
// each of these states.
TEST(SecondSummaryScale, ScaleBlocksFromRecords) {
  struct Case {
    const char* what;
    ScaleInfo scale;
    // Owns its text, because block() returns a temporary: a plain pointer into it would dangle
    // once the table is built.
    std::string expected;
  };
  // Two rows need working out. An axis clicked backwards is a half turn, and both the tilt and its
  // opposite are shown as -180.00°, so +180 is not the end of the range that gets printed. With no
  // horizontal axis, north comes from the vertical one: 100 px right and 100 px up leans 45
  // degrees clockwise, hence a correction of -45.00° and a length of 141.42 px, while the tilt has
  // nothing to be measured on and the angle check is not made.
  const Case cases[] = {
      {"turned axes", scale_of(0, 0, 300, 400, 0, 0, 400, -300, 50, 50),
       block("50 m pour 500.00", "50 m pour 500.00", "+53.13°", "-53.13°", kSquareOk)},
      {"horizontal axis clicked backwards", scale_of(1100, 600, 100, 600, 1100, 600, 1100, 100, 200, 100),
       block("200 m pour 1000.00", "100 m pour 500.00", "-180.00°", "-180.00°", kSquareOk)},
      {"turned 45 degrees counter-clockwise", scale_of(0, 0, 100, -100, 0, 0, -100, -100, 1, 1),
       block("1 m pour 141.42", "1 m pour 141.42", "-45.00°", "+45.00°", kSquareOk)},
      {"degenerate horizontal axis: north from the vertical axis",
       scale_of(10, 20, 10, 20, 10, 20, 110, -80, 100, 100),
       block("100 m pour 0.00", "100 m pour 141.42", "non calculé", "-45.00°", kNotEvaluated)},
      {"degenerate vertical axis: north from the horizontal axis", scale_of(0, 0, 100, 0, 0, 0, 0, 0, 10, 10),
       block("10 m pour 100.00", "10 m pour 0.00", "+0.00°", "+0.00°", kNotEvaluated)},
      {"both axes degenerate", scale_of(5, 5, 5, 5, 7, 7, 7, 7, 10, 10),
       block("10 m pour 0.00", "10 m pour 0.00", "non calculé", "non calculée", kNotEvaluated)},
      {"parallel axes", scale_of(0, 0, 100, 0, 0, 0, 200, 0, 10, 10),
       block("10 m pour 100.00", "10 m pour 200.00", "+0.00°", "+0.00°",
             "Contrôle géométrie échelle : ALERTE (angle X/Y=0.00°, écart à 90°=90.00°)")},
      {"opposite axes", scale_of(0, 0, 100, 0, 0, 0, -100, 0, 10, 10),
       block("10 m pour 100.00", "10 m pour 100.00", "+0.00°", "+0.00°",
             "Contrôle géométrie échelle : ALERTE (angle X/Y=180.00°, écart à 90°=90.00°)")},
      // The angles never depend on the distances.
      {"zero and negative distances", scale_of(100, 600, 1100, 600, 100, 600, 100, 100, 0, -5),
       block("0 m pour 1000.00", "-5 m pour 500.00", "+0.00°", "+0.00°", kSquareOk)},
      {"general form of large and small lengths", scale_of(0, 0, 1, 0, 0, 0, 0, -1, 1234567, 0.00005),
       block("1.23457e+06 m pour 1.00", "5e-05 m pour 1.00", "+0.00°", "+0.00°", kSquareOk)},
      {"general form keeps up to six digits", scale_of(0, 0, 1, 0, 0, 0, 0, -1, 100000, 0.1234567),
       block("100000 m pour 1.00", "0.123457 m pour 1.00", "+0.00°", "+0.00°", kSquareOk)},
      // 0.125 and 0.375 are exact ties at two decimals.
      {"pixel lengths round half to even", scale_of(0, 0, 0.125, 0, 0, 0, 0, -0.375, 1, 1),
       block("1 m pour 0.12", "1 m pour 0.38", "+0.00°", "+0.00°", kSquareOk)},
      // Tilt of -0.004 degrees: the east end barely higher; the north
      // correction is then +0.004.
      {"tiny negative tilt keeps its sign", scale_of(0, 0, 1000, -0.0698, 0, 0, -0.0698, -1000, 10, 10),
       block("10 m pour 1000.00", "10 m pour 1000.00", "-0.00°", "+0.00°", kSquareOk)},
  };
  for (const Case& c : cases) {
    // All rows fail on the same source line, so the label is what tells them apart.
    EXPECT_EQ(scale_summary_text(c.scale), c.expected) << c.what;
  }
}

TEST(SecondSummaryScale, SquarenessLevels) {
  // Exactly 2 degrees off square is still acceptable.
  EXPECT_EQ(scale_check_text(92.0, 2.0), "Contrôle géométrie échelle : OK (angle X/Y=92.00°, écart à 90°=2.00°)");
  // The angle and its distance from 90 are passed separately, which lets the limit be hit at
  // exactly 2.0; axes computed with sines and cosines could land on either side of it.
  EXPECT_EQ(scale_check_text(88.0, 2.0), "Contrôle géométrie échelle : OK (angle X/Y=88.00°, écart à 90°=2.00°)");
  // The level is decided on the unrounded distance. 2.000001 prints as 2.00, just like the
  // accepted case above, and still raises the alert.
  EXPECT_EQ(scale_check_text(88.0, 2.000001),
            "Contrôle géométrie échelle : ALERTE (angle X/Y=88.00°, écart à 90°=2.00°)");
  // One missing value is enough to withhold the verdict, whichever of the two it is.
  EXPECT_EQ(scale_check_text(std::nullopt, 1.0), kNotEvaluated);
  EXPECT_EQ(scale_check_text(90.0, std::nullopt), kNotEvaluated);
  EXPECT_EQ(scale_check_text(std::nullopt, std::nullopt), kNotEvaluated);

  // Axes 1 and 3 degrees short of and beyond a right angle, by turning the
  // vertical axis: the distance from 90 is the same on both sides.
  for (double off : {1.0, 3.0}) {
    // The two loops give 89, 91, 87 and 93 degrees. Offsets of 1 and 3 lie on either side of the
    // 2-degree limit, so the first pair must read OK and the second ALERTE.
    for (double sign : {-1.0, 1.0}) {
      const double a = (90.0 + sign * off) * M_PI / 180.0;  // angle from the horizontal axis
      // The sine is negated because image y grows downwards and the vertical axis has to point up.
      // Beyond 90 degrees the cosine turns negative and the axis leans left.
      ScaleInfo s = scale_of(0, 0, 100, 0, 0, 0, 100 * std::cos(a), -100 * std::sin(a), 10, 10);
      const std::string text = scale_summary_text(s);
      // Keeps what follows the last newline, the check line. The lengths and tilt above it are
      // left out of this comparison.
      const std::string last = text.substr(text.rfind('\n') + 1);
      const std::string level = off < 2.0 ? "OK" : "ALERTE";
      const std::string angle = sign < 0 ? (off < 2.0 ? "89.00" : "87.00") : (off < 2.0 ? "91.00" : "93.00");
      const std::string err = off < 2.0 ? "1.00" : "3.00";
      EXPECT_EQ(last, "Contrôle géométrie échelle : " + level + " (angle X/Y=" + angle + "°, écart à 90°=" + err + "°)")
          << off << " " << sign;
    }
  }
}

// ---------------------------------------------------------------------------
// GPS-point block and deformation check

GeoRefPoint gps(double x, double y, double lat, double lon) { return GeoRefPoint{"P", x, y, lat, lon}; }

// The three verdicts without a measurement problem are kept apart: fewer than three points, enough
// points but no three in line on the ground, and, in ok_text(), lines that were tested and found
// straight.
const std::string kTooFew = "Contrôle déformation GPS : non évalué (au moins 3 points de recalage GPS requis)";
const std::string kNoAligned = "Contrôle déformation GPS : ajoutez 3 points GPS alignés pour tester la rectitude";
// Only the start of the alert; each case appends its own deviations, separated by " | ".
const std::string kAlert = "Alerte déformation GPS possible : ";

// n counts the aligned triples, not the points: four points on one line give four triples, so
// ok_text(4) goes with four points only by coincidence, and three points give ok_text(1).
std::string ok_text(int n) { return "Contrôle déformation GPS : OK (" + std::to_string(n) + " alignement(s) testé(s))"; }

// Points are taken three at a time. A triple that is in line on the ground must also be in line on
// the image, and the figure shown is the distance in pixels of the middle point from the line
// through the outer two.
TEST(SecondSummaryGps, DeformationVerdicts) {
  // Metres to degrees of latitude on the sphere of the local frame.
  const double north_m = 180.0 / (M_PI * EARTH_RADIUS_M);
  struct Case {
    const char* what;
    std::vector<GeoRefPoint> points;
    std::string expected;
  };
  // The rows bracket two limits. On the image, a 500 px line passes at 6 px and fails at 6.05, a
  // 1000 px line passes at 10 and fails at 10.5: 6 px or 1 % of the line, whichever is larger. On
  // the ground, a line of about 990 m accepts 15 m and refuses 25 m. The middle point is chosen by
  // ground order: in the row where the orders differ it is (0, 0), and its distance from the line
  // (500, 0)-(250, 40) is 20000 / 253.2 = 79.0 px.
  const std::vector<Case> cases = {
      {"none", {}, kTooFew},
      {"one", {gps(100, 500, 45.0, 5.0)}, kTooFew},
      {"two", {gps(100, 500, 45.0, 5.0), gps(300, 520, 45.0, 5.001)}, kTooFew},
      {"three on a parallel, middle 20 px off",
       {gps(100, 500, 45.0, 5.000), gps(300, 520, 45.0, 5.001), gps(500, 500, 45.0, 5.002)},
       kAlert + "écart 20.0 px"},
      {"three on a parallel, middle 5 px off",
       {gps(100, 500, 45.0, 5.000), gps(300, 505, 45.0, 5.001), gps(500, 500, 45.0, 5.002)}, ok_text(1)},
      {"three not aligned on the ground",
       {gps(100, 500, 45.0, 5.000), gps(300, 400, 45.001, 5.001), gps(500, 500, 45.0, 5.002)}, kNoAligned},
      // (1, 2, 3) gives a third issue of about 15 px that is not shown.
      {"four on a parallel, two issues shown",
       {gps(100, 500, 45.0, 5.000), gps(300, 530, 45.0, 5.001), gps(500, 500, 45.0, 5.002),
        gps(700, 500, 45.0, 5.003)},
       kAlert + "écart 30.0 px | écart 30.0 px"},
      {"four on a parallel, straight on the image",
       {gps(100, 500, 45.0, 5.000), gps(300, 500, 45.0, 5.001), gps(500, 500, 45.0, 5.002),
        gps(700, 500, 45.0, 5.003)},
       ok_text(4)},
      // Only (1, 2, 3) lies on the parallel; its middle point is 12 px off.
      {"four, one aligned triple with an issue",
       {gps(300, 300, 45.001, 5.001), gps(100, 500, 45.0, 5.000), gps(300, 512, 45.0, 5.001),
        gps(500, 500, 45.0, 5.002)},
       kAlert + "écart 12.0 px"},
      {"four, one aligned triple, straight",
       {gps(300, 300, 45.001, 5.001), gps(100, 500, 45.0, 5.000), gps(300, 500, 45.0, 5.001),
        gps(500, 500, 45.0, 5.002)},
       ok_text(1)},
      {"north-south, ordered by ground y",
       {gps(200, 100, 45.002, 5.0), gps(210, 300, 45.001, 5.0), gps(200, 500, 45.0, 5.0)}, kAlert + "écart 10.0 px"},
      {"long line, deviation exactly at 1 %",
       {gps(0, 0, 45.0, 5.000), gps(500, 10, 45.0, 5.001), gps(1000, 0, 45.0, 5.002)}, ok_text(1)},
      {"long line, deviation above 1 %",
       {gps(0, 0, 45.0, 5.000), gps(500, 10.5, 45.0, 5.001), gps(1000, 0, 45.0, 5.002)}, kAlert + "écart 10.5 px"},
      {"just above 6 px shows as 6.0",
       {gps(0, 0, 45.0, 5.000), gps(250, 6.05, 45.0, 5.001), gps(500, 0, 45.0, 5.002)}, kAlert + "écart 6.0 px"},
      {"exactly 6 px is no issue",
       {gps(0, 0, 45.0, 5.000), gps(250, 6.0, 45.0, 5.001), gps(500, 0, 45.0, 5.002)}, ok_text(1)},
      {"image order differs from ground order",
       {gps(500, 0, 45.0, 5.000), gps(0, 0, 45.0, 5.001), gps(250, 40, 45.0, 5.002)}, kAlert + "écart 79.0 px"},
      {"wide spread, middle 15 m north: still aligned",
       {gps(0, 0, 45.0, 5.0), gps(500, 0, 45.0 + 15 * north_m, 5.0063), gps(1000, 0, 45.0, 5.0126)}, ok_text(1)},
      {"wide spread, middle 25 m north: not aligned",
       {gps(0, 0, 45.0, 5.0), gps(500, 0, 45.0 + 25 * north_m, 5.0063), gps(1000, 0, 45.0, 5.0126)}, kNoAligned},
      {"image points within a pixel: counted, not measured",
       {gps(100, 500, 45.0, 5.000), gps(100.2, 500.1, 45.0, 5.001), gps(100.4, 500.0, 45.0, 5.002)}, ok_text(1)},
      // The longitude differences wrap across 180 degrees, so three points 111 m
      // apart on the equator stay neighbours on the ground.
      {"across the antimeridian",
       {gps(0, 0, 0.0, 179.999), gps(500, 0, 0.0, -179.999), gps(1000, 0, 0.0, -179.998)}, ok_text(1)},
      // At the pole every longitude is one place: the check still gives a verdict
      // (the refresh of the summary must not fail there).
      {"on the pole", {gps(0, 0, 90.0, 0.0), gps(500, 0, 90.0, 120.0), gps(1000, 0, 90.0, -120.0)}, ok_text(1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_reference_deformation_diagnostic(c.points), c.expected) << c.what;
  }
}

TEST(SecondSummaryGps, BlockAndCount) {
  // Follows the number whenever there is at least one point. The newline at its end puts the
  // deformation verdict on a line of its own.
  const std::string used = " point(s) | non appliqués automatiquement ; utilisés seulement sur demande à l'export KML.\n";
  // An empty list has a first line of its own, with "aucun" in place of a zero, and the verdict
  // still follows.
  EXPECT_EQ(calibration_summary_text({}),
            "Points de recalage GPS : aucun | recalage export KML indisponible.\n" + kTooFew);
  EXPECT_EQ(calibration_summary_text({gps(1, 2, 45.0, 5.0)}), "Points de recalage GPS : 1" + used + kTooFew);
  EXPECT_EQ(calibration_summary_text({gps(1, 2, 45.0, 5.0), gps(3, 4, 45.1, 5.1)}),
            "Points de recalage GPS : 2" + used + kTooFew);
  // The same points as in the 20 px row of the verdict table: the block must carry that verdict
  // unchanged after the count.
  EXPECT_EQ(calibration_summary_text({gps(100, 500, 45.0, 5.000), gps(300, 520, 45.0, 5.001),
                                      gps(500, 500, 45.0, 5.002)}),
            "Points de recalage GPS : 3" + used + kAlert + "écart 20.0 px");
  EXPECT_EQ(calibration_summary_text({gps(100, 500, 45.0, 5.000), gps(300, 500, 45.0, 5.001),
                                      gps(500, 500, 45.0, 5.002), gps(700, 500, 45.0, 5.003)}),
            "Points de recalage GPS : 4" + used + ok_text(4));

  // Unlike the block above, this short label writes zero as a number, and "point(s)" stays the
  // same for one and for many.
  EXPECT_EQ(reference_count_text(0), "Points de recalage : 0 point(s)");
  EXPECT_EQ(reference_count_text(1), "Points de recalage : 1 point(s)");
  EXPECT_EQ(reference_count_text(12), "Points de recalage : 12 point(s)");
}

// ---------------------------------------------------------------------------
// Network line

// 10 pixels per metre, north up the image.
const ScaleInfo kTenPerMetre = scale_of(100, 500, 300, 500, 100, 500, 100, 300, 20, 20);
// 1 pixel per metre, north up the image.
const ScaleInfo kOnePerMetre = scale_of(0, 0, 100, 0, 0, 0, 0, -100, 100, 100);

TEST(SecondSummaryNetwork, NetworkLines) {
  // At 10 pixels per metre, "0" to "1" is 100 px across and 100 px up, so 141.42 px or 14.142 m;
  // "1" to "2" is 100 across and 200 down, so 223.61 px or 22.361 m. The sum of 36.503 m shows as
  // 0.037 km.
  StationMap stations;
  stations.set("0", {400, 600});
  stations.set("1", {500, 500});
  stations.set("2", {400, 700});
  // No station "9" is set, so the third shot has an end without a position.
  const std::vector<ManualSegment> three = {{"0", "1"}, {"1", "2"}, {"1", "9"}};

  // Used with one pixel per metre, so the x values read directly as metres from station "0".
  StationMap far;
  far.set("0", {0, 0});
  far.set("1", {1234.5678, 0});
  far.set("2", {62.5, 0});

  struct Case {
    const char* what;
    // Points at one of the maps declared above, which have to outlive the table; this is also why
    // the empty map needs a name.
    const StationMap* stations;
    std::vector<ManualSegment> segments;
    std::optional<ScaleInfo> scale;
    const char* expected;
  };
  const StationMap empty;
  // Whether a length is given depends on the scale alone. No shots with a usable scale give 0.000
  // km, while no scale, a zero distance or parallel axes give "non calculée" with the shots still
  // counted. The last row adds 62.5 m twice before rounding: 0.125 km, where adding the rounded
  // 0.062 twice would give 0.124.
  const Case cases[] = {
      {"nothing", &empty, {}, std::nullopt, "Réseau : 0 visée(s) | longueur cumulée : non calculée"},
      {"usable scale, no shot", &empty, {}, kTenPerMetre, "Réseau : 0 visée(s) | longueur cumulée : 0.000 km"},
      // 14.142135623730951 + 22.360679774997898 m; the shot to "9" counts but adds nothing.
      {"several shots, one station missing", &stations, three, kTenPerMetre,
       "Réseau : 3 visée(s) | longueur cumulée : 0.037 km"},
      {"only a shot with a missing station", &stations, {{"1", "9"}}, kTenPerMetre,
       "Réseau : 1 visée(s) | longueur cumulée : 0.000 km"},
      {"three shots, no scale", &stations, three, std::nullopt,
       "Réseau : 3 visée(s) | longueur cumulée : non calculée"},
      {"three shots, a zero distance", &stations, three, scale_of(100, 500, 300, 500, 100, 500, 100, 300, 20, 0),
       "Réseau : 3 visée(s) | longueur cumulée : non calculée"},
      {"three shots, parallel axes", &stations, three, scale_of(0, 0, 100, 0, 0, 0, 200, 0, 10, 10),
       "Réseau : 3 visée(s) | longueur cumulée : non calculée"},
      {"1234.5678 m", &far, {{"0", "1"}}, kOnePerMetre, "Réseau : 1 visée(s) | longueur cumulée : 1.235 km"},
      // 0.0625 km is an exact tie at three decimals.
      {"62.5 m rounds to even", &far, {{"0", "2"}}, kOnePerMetre,
       "Réseau : 1 visée(s) | longueur cumulée : 0.062 km"},
      {"a shot and its way back", &far, {{"0", "2"}, {"2", "0"}}, kOnePerMetre,
       "Réseau : 2 visée(s) | longueur cumulée : 0.125 km"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(network_summary_text(*c.stations, c.segments, c.scale), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace karvel
