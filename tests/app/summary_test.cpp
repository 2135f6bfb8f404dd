// The summary texts, to the character: the user reads them to judge the
// calibration, so every number form and every fixed word matters.
#include "app/summary.h"

#include <limits>

#include <gtest/gtest.h>

#include "calibration/errors.h"

namespace karvel {
namespace {

// Horizontal axis from (x_h1, y_h1) to (x_h2, y_h2), vertical axis likewise.
ScaleInfo scale(double xh1, double yh1, double xh2, double yh2, double xv1, double yv1, double xv2, double yv2,
                double dx, double dy) {
  // The values fill ScaleInfo by position, so these parameters must stay in the order of its
  // members: four axis end points in pixels, then the two real lengths in metres.
  return ScaleInfo{xh1, yh1, xh2, yh2, xv1, yv1, xv2, yv2, dx, dy};
}

TEST(NumberForms, FixedSignedAndGeneral) {
  struct Case { double v; int n; const char* fixed; const char* sign; };
  // Rounding works on the stored binary value. 100.25 and 0.125 are exact ties and go to the even
  // digit, giving 100.2 and 0.12, while 100.35 and 2.675 are stored slightly low and fall to 100.3
  // and 2.67. A negative value that rounds to zero keeps its minus sign.
  for (const Case c : {Case{100.25, 1, "100.2", "+100.2"}, Case{100.35, 1, "100.3", "+100.3"},
                       Case{-0.004, 2, "-0.00", "-0.00"}, Case{0.0, 2, "0.00", "+0.00"},
                       Case{2.675, 2, "2.67", "+2.67"}, Case{0.125, 2, "0.12", "+0.12"},
                       Case{45.5, 6, "45.500000", "+45.500000"}, Case{-12.3456, 2, "-12.35", "-12.35"},
                       Case{1234.5678 / 1000.0, 3, "1.235", "+1.235"}}) {
    EXPECT_EQ(format_fixed(c.v, c.n), c.fixed) << c.v;
    EXPECT_EQ(format_signed_fixed(c.v, c.n), c.sign) << c.v;
  }
  struct G { double v; const char* text; };
  // Six significant digits with trailing zeros dropped. The exponent after rounding picks the
  // form: 0.0001 has exponent -4 and stays plain, 0.00001 has -5 and does not, and 999999.5 rounds
  // up to a seventh digit and so becomes 1e+06.
  for (const G g : {G{1000.0, "1000"}, G{2.5, "2.5"}, G{1234567.0, "1.23457e+06"}, G{250.5, "250.5"},
                    G{0.0001, "0.0001"}, G{0.00001, "1e-05"}, G{100000.0, "100000"}, G{999999.5, "1e+06"}}) {
    EXPECT_EQ(format_general(g.v), g.text) << g.v;
  }
  EXPECT_EQ(format_general(std::numeric_limits<double>::infinity()), "inf");
}

TEST(EntrySummary, SetAndUnset) {
  EXPECT_EQ(entry_summary_text(std::nullopt), "Entrée : non définie");
  EXPECT_EQ(entry_summary_text(EntryPoint{100.25, 50.0, 45.5, 5.25}),
            "Entrée : station 0 | px=(100.2,50.0) | lat=45.500000 lon=5.250000");
  // -3.05 is stored a little closer to zero, hence -3.0. The tiny latitude keeps its sign, and the
  // longitude prints as -180.000000 without being wrapped to the positive side.
  EXPECT_EQ(entry_summary_text(EntryPoint{-3.05, 7.96, -0.0000004, -179.9999995}),
            "Entrée : station 0 | px=(-3.0,8.0) | lat=-0.000000 lon=-180.000000");
}

TEST(ScaleSummary, SquareAxesReadOk) {
  // East 400 px for 1000 m, north 100 px (upwards) for 250.5 m.
  const auto text = scale_summary_text(scale(0, 500, 400, 500, 0, 500, 0, 400, 1000.0, 250.5));
  EXPECT_EQ(text,
            "Échelle X : 1000 m pour 400.00 px\n"
            "Échelle Y : 250.5 m pour 100.00 px\n"
            "Inclinaison horizontale : +0.00°\n"
            "Correction nord : +0.00°\n"
            "Contrôle géométrie échelle : OK (angle X/Y=90.00°, écart à 90°=0.00°)");
  EXPECT_EQ(scale_summary_text(std::nullopt), "Échelle image : non définie");
}

TEST(ScaleSummary, TiltedAxesAndDegenerateHorizontalAxis) {
  // Horizontal axis going slightly up to the right: tilt negative.
  const auto tilted = scale_summary_text(scale(0, 100, 100, 90, 0, 100, 0, 0, 10.0, 10.0));
  // Image y grows downwards, so rising 10 px over 100 px is atan2(-10, 100) = -5.71°.
  EXPECT_NE(tilted.find("Inclinaison horizontale : -5.71°\n"), std::string::npos) << tilted;
  // The other axis is exactly upright, so the whole tilt appears between the axes: 90 - 5.71 =
  // 84.29°, which is beyond the 2° limit.
  EXPECT_NE(tilted.find("Contrôle géométrie échelle : ALERTE (angle X/Y=84.29°, écart à 90°=5.71°)"),
            std::string::npos)
      << tilted;

  // A horizontal axis of zero length: no tilt, no check, the correction from the
  // vertical axis alone.
  const auto flat = scale_summary_text(scale(5, 5, 5, 5, 0, 100, 0, 0, 10.0, 10.0));
  EXPECT_NE(flat.find("Échelle X : 10 m pour 0.00 px\n"), std::string::npos) << flat;
  // The tilt takes "non calculé" and the correction "non calculée": the two fixed words differ by
  // one letter.
  EXPECT_NE(flat.find("Inclinaison horizontale : non calculé\n"), std::string::npos) << flat;
  EXPECT_NE(flat.find("Correction nord : +0.00°\n"), std::string::npos) << flat;
  EXPECT_NE(flat.find("Contrôle géométrie échelle : non évalué"), std::string::npos) << flat;

  // Both axes degenerate: nothing computed but the lengths.
  const auto none = scale_summary_text(scale(5, 5, 5, 5, 1, 1, 1, 1, 10.0, 10.0));
  EXPECT_NE(none.find("Correction nord : non calculée\n"), std::string::npos) << none;
}

TEST(ScaleSummary, CheckLevelTurnsAtTwoDegreesInclusive) {
  EXPECT_EQ(scale_check_text(92.0, 2.0), "Contrôle géométrie échelle : OK (angle X/Y=92.00°, écart à 90°=2.00°)");
  EXPECT_EQ(scale_check_text(88.0, 2.0), "Contrôle géométrie échelle : OK (angle X/Y=88.00°, écart à 90°=2.00°)");
  // The level is decided on the unrounded deviation, so an ALERTE may show the same 2.00° as the
  // OK texts above.
  EXPECT_EQ(scale_check_text(92.0000001, 2.0000001),
            "Contrôle géométrie échelle : ALERTE (angle X/Y=92.00°, écart à 90°=2.00°)");
  // Either value missing is enough to drop the verdict, whatever the other one says.
  EXPECT_EQ(scale_check_text(std::nullopt, 1.0), "Contrôle géométrie échelle : non évalué");
  EXPECT_EQ(scale_check_text(90.0, std::nullopt), "Contrôle géométrie échelle : non évalué");
}

TEST(CalibrationSummary, NoneOneAndMorePoints) {
  const std::string not_evaluated = "Contrôle déformation GPS : non évalué (au moins 3 points de recalage GPS requis)";
  EXPECT_EQ(calibration_summary_text({}),
            "Points de recalage GPS : aucun | recalage export KML indisponible.\n" + not_evaluated);
  const std::vector<GeoRefPoint> one{{"Doline", 10, 20, 45.0, 5.0}};
  EXPECT_EQ(calibration_summary_text(one),
            "Points de recalage GPS : 1 point(s) | non appliqués automatiquement ; utilisés seulement sur "
            "demande à l'export KML.\n" + not_evaluated);
  const std::vector<GeoRefPoint> three{{"A", 0, 0, 45.0, 5.0}, {"B", 100, 0, 45.0, 5.01}, {"C", 0, 100, 44.99, 5.0}};
  const auto text = calibration_summary_text(three);
  // rfind with position 0 can match only at the start, so this is a starts-with test.
  EXPECT_EQ(text.rfind("Points de recalage GPS : 3 point(s) | ", 0), 0u);
  EXPECT_EQ(text.find(not_evaluated), std::string::npos);
  EXPECT_NE(text.find("\nContrôle déformation GPS"), std::string::npos);
}

TEST(NetworkSummary, CountsEveryShotAndSumsOnlyMeasurableOnes) {
  StationMap stations;
  stations.set("0", {0, 0});
  stations.set("1", {300, 400});  // 500 px
  // Station 9 is not on the map, so the second shot is counted but adds no length. The third
  // retraces the first and is summed again.
  const std::vector<ManualSegment> shots{{"0", "1"}, {"1", "9"}, {"1", "0"}};
  // 1 px = 1.2345678 m along both axes: 2 shots of 500 px = 1234.5678 m.
  const auto s = scale(0, 0, 1000, 0, 0, 1000, 0, 0, 1234.5678, 1234.5678);
  EXPECT_EQ(network_summary_text(stations, shots, s), "Réseau : 3 visée(s) | longueur cumulée : 1.235 km");
  EXPECT_EQ(network_summary_text(stations, shots, std::nullopt),
            "Réseau : 3 visée(s) | longueur cumulée : non calculée");
  // With a usable scale an empty list has a length of zero, which is not the same answer as "non
  // calculée".
  EXPECT_EQ(network_summary_text(stations, {}, s), "Réseau : 0 visée(s) | longueur cumulée : 0.000 km");
  // A scale whose real length is zero is no metric calibration.
  EXPECT_EQ(network_summary_text(stations, shots, scale(0, 0, 1000, 0, 0, 1000, 0, 0, 0.0, 5.0)),
            "Réseau : 3 visée(s) | longueur cumulée : non calculée");
}

TEST(ExportControls, EnabledExactlyWhenTheEntranceIsSet) {
  EXPECT_EQ(export_controls_state(std::nullopt), "disabled");
  EXPECT_EQ(export_controls_state(EntryPoint{1, 2, 45.5, 5.25}), "normal");
}

}  // namespace
}  // namespace karvel
