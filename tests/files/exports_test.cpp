/*
 * Checks the text side of the exports without a window: angles and rotation about the entrance,
 * name lookup, XML and number formatting, and the whole KML and TROX documents. Most document
 * tests take a fresh `small_network()`, alter a few of its fields, pass `n.state()` to a builder
 * and read the result by line index. Those indexes rely on a fixed layout, so adding or removing
 * one header line shifts many expectations at once. The golden tests compare every byte with a
 * data file, while the others isolate one rule each. Failure cases go through `error_of`, which
 * turns the exception into text to compare.
 */
#include "files/exports.h"

#include <cmath>
#include <limits>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "calibration/angles.h"
#include "calibration/local_frame.h"
#include "tests/files/network_fixture.h"

namespace karvel {
namespace {

using testing::Network;
using testing::small_network;
using testing::split_lines;

// KML writes colours as alpha, blue, green, red, so this is opaque with blue e7, green 8c and red
// 31. Reading it as RGB would swap the two ends.
const std::string KML_BLUE = "ffe78c31";

std::string attr(const std::string& line, const std::string& name) {
  // The leading space makes the name match whole: without it, a search for `Az` would also hit a
  // longer attribute name ending in those letters. The name goes into the pattern as is, so it
  // must hold no regex characters.
  const std::regex re(" " + name + "=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(line, m, re) ? m[1].str() : std::string("<none>");
}

// Runs a call and gives back its exception text. A call that succeeds yields `<no error>`, so a
// missing failure shows up as a text mismatch. Something thrown that does not derive from
// `std::exception` passes through and fails the test by itself.
std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no error>";
}

// ---- registration ------------------------------------------------------------

TEST(SignedAngle, FoldsIntoTheHalfOpenRange) {
  // The upper end is excluded, so 180 and 540 both give -180, while 190 gives 190 - 360 = -170.
  // The tiny negative input must come out as zero, not as itself.
  const struct {
    double in, out;
  } cases[] = {{180, -180}, {-180, -180}, {190, -170}, {-190, 170}, {0, 0}, {359, -1}, {540, -180}, {-1e-20, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const double r = _normalize_signed_angle_deg(c.in);
    EXPECT_DOUBLE_EQ(r, c.out);
    // The range is checked apart from the value because the comparison above tolerates a few units
    // in the last place, which could let a result just outside the range through.
    EXPECT_GE(r, -180.0);
    EXPECT_LT(r, 180.0);
  }
}

// A GPS point at ground azimuth `az` (degrees), 100 m from the entrance of n.
GeoRefPoint gps_at_azimuth(const Network& n, double az) {
  // Azimuths run clockwise from north, so the sine gives east and the cosine gives north: 90
  // yields x = 100 and y = 0. Swapping them would mirror each direction about the 45 degree line.
  const double rad = az * 3.14159265358979323846 / 180.0;
  const LatLon ll = local_xy_to_latlon(100 * std::sin(rad), 100 * std::cos(rad), n.entry->lat, n.entry->lon);
  return {"G", 0, 0, ll.lat, ll.lon};
}

// The correction is the GPS azimuth minus the azimuth on the drawing, folded into [-180, 180). For
// T, 350 - 10 = 340 becomes -20; for station 1, which lies due north, 180 - 0 becomes -180.
TEST(RecalageAngle, GroundAzimuthLessDrawingAzimuth) {
  Network n = small_network();
  // Station "E" 10 m due east on the drawing (azimuth 90), "T" at azimuth 10.
  n.stations.set("E", {500.0, 600.0});
  // Pixel rows grow downwards, so north is a smaller y and the cosine is subtracted. T lands near
  // (417.4, 501.5), up and slightly right of the entrance at (400, 600).
  n.stations.set("T", {400.0 + 100 * std::sin(10 * M_PI / 180), 600.0 - 100 * std::cos(10 * M_PI / 180)});
  n.stations.set("S", {400.0, 700.0});  // azimuth 180
  const struct {
    const char* station;
    double gps_az, expected;
  } cases[] = {{"E", 0, -90}, {"T", 350, -20}, {"1", 180, -180}, {"S", 0, -180}, {"1", 30, 30}, {"E", 45, -45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.station) + " " + std::to_string(c.gps_az));
    const double a = _compute_trox_recalage_declin_deg(n.entry, n.scale, n.stations, c.station,
                                                       gps_at_azimuth(n, c.gps_az));
    // The comparison is not modulo 360, so the two half-turn cases must come out at the -180 end;
    // a result just under +180 would fail although it is nearly the same direction.
    EXPECT_NEAR(a, c.expected, 1e-9);
  }
}

// Each row breaks one input and leaves the others usable, so the message identifies the check that
// fired. A direction needs two distinct points on the drawing and two on the ground, hence the
// refusals of station 0, of X on the same pixel and of a GPS point at 45, 5.
TEST(RecalageAngle, RefusesWhatCannotGiveADirection) {
  Network n = small_network();
  n.stations.set("X", {400.0, 600.0});  // on the entrance's pixel, another name
  const GeoRefPoint far = gps_at_azimuth(n, 20);
  const GeoRefPoint at_entry{"E", 0, 0, 45.0, 5.0};
  // Names the same two pixels twice, both on row 500, so nothing measures the vertical direction.
  // It must be refused with the same message as an absent scale.
  const std::optional<ScaleInfo> flat = ScaleInfo{100, 500, 300, 500, 100, 500, 300, 500, 20, 20};
  const struct {
    std::optional<EntryPoint> entry;
    std::optional<ScaleInfo> scale;
    std::string station;
    GeoRefPoint gps;
    const char* message;
  } cases[] = {
      {std::nullopt, n.scale, "1", far, "Entrée non définie pour calculer la correction TROX."},
      {n.entry, n.scale, "9", far, "Station topo inconnue : 9"},
      {n.entry, std::nullopt, "1", far, "Définissez une échelle image avant de calculer le recalage export."},
      {n.entry, flat, "1", far, "Définissez une échelle image avant de calculer le recalage export."},
      {n.entry, n.scale, "0", far, "La station de recalage doit être différente de l'entrée (station 0)."},
      {n.entry, n.scale, "X", far, "La station de recalage doit être différente de l'entrée (station 0)."},
      {n.entry, n.scale, "1", at_entry, "Le point GPS de recalage doit être distinct de l'entrée GPS."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(error_of([&] { _compute_trox_recalage_declin_deg(c.entry, c.scale, n.stations, c.station, c.gps); }),
              c.message);
  }
}

// A positive angle turns clockwise, as azimuths do: a point 100 m north turned by 90 ends 100 m
// east. Without an entrance there is no centre, and the point comes back unchanged.
TEST(RecalageRotation, TurnsClockwiseAboutTheEntrance) {
  const Network n = small_network();
  const double lat = 45.0009, lon = 5.0003;
  for (double tiny : {0.0, 1e-13, -9e-13}) {
    // Angles this small must return the input exactly, which is why `EXPECT_EQ` is used here: a
    // trip through local metres and back could alter the last bits of an unregistered export.
    const LatLon same = _rotate_latlon_around_entry(n.entry, lat, lon, tiny);
    EXPECT_EQ(same.lat, lat);
    EXPECT_EQ(same.lon, lon);
  }
  EXPECT_EQ(_rotate_latlon_around_entry(std::nullopt, lat, lon, 90).lat, lat);

  const LatLon north = local_xy_to_latlon(0, 100, 45, 5);
  const LatLon turned = _rotate_latlon_around_entry(n.entry, north.lat, north.lon, 90);
  const LocalXY d = latlon_to_local_xy(turned.lat, turned.lon, 45, 5);
  EXPECT_NEAR(d.x, 100, 1e-6);
  EXPECT_NEAR(d.y, 0, 1e-6);
  // The entrance is the centre.
  const LatLon centre = _rotate_latlon_around_entry(n.entry, 45, 5, 37);
  EXPECT_NEAR(centre.lat, 45, 1e-12);
  EXPECT_NEAR(centre.lon, 5, 1e-12);
}

// Joins the two halves of the registration: the angle from one function, given to the other, must
// aim the station at the GPS point. Station 2 lies at azimuth 45, so a target of 63 needs a turn
// of 18. Its distance stays hypot(10, 10), about 14.14 m, as a rotation does not scale.
TEST(RecalageRotation, TurningByTheAngleBringsTheStationOntoTheGpsDirection) {
  const Network n = small_network();
  const GeoRefPoint gps = gps_at_azimuth(n, 63);
  const double angle = _compute_trox_recalage_declin_deg(n.entry, n.scale, n.stations, "2", gps);
  const LatLon s = pixel_to_latlon(n.entry, n.scale, 500, 500);
  const LatLon r = _rotate_latlon_around_entry(n.entry, s.lat, s.lon, angle);
  const LocalXY d = latlon_to_local_xy(r.lat, r.lon, 45, 5);
  // `atan2` takes east first and north second here, which gives an angle from north, clockwise,
  // instead of the usual one from the x axis.
  EXPECT_NEAR(std::atan2(d.x, d.y) * 180 / M_PI, 63, 1e-6);
  EXPECT_NEAR(std::hypot(d.x, d.y), std::hypot(10, 10), 1e-6);
}

// Matching ignores case and outer spaces, including the non-breaking and wide ones around Pic, but
// needs the whole name: `Co` does not find Col, and an empty name finds nothing. Of several equal
// names the first wins, so even the exact text of the second entry, ` col `, gives index 0.
TEST(ReferenceLookup, TrimsAndFoldsCase) {
  const std::vector<GeoRefPoint> pts = {{"Col", 0, 0, 1, 1},     {" col ", 0, 0, 2, 2}, {"ÉCOLE", 0, 0, 3, 3},
                                        {"Straße", 0, 0, 4, 4}, {"\u00a0Pic\u2003", 0, 0, 5, 5},
                                        {"Ύδρα", 0, 0, 6, 6},   {"Șura Mare", 0, 0, 7, 7}, {"Ạo", 0, 0, 8, 8},
                                        {"ԵՐԵՎԱՆ", 0, 0, 9, 9}, {"ﬀ", 0, 0, 10, 10}};
  const struct {
    const char* name;
    // Folding may change the length of a name: ß must match SS and the single ligature character
    // must match FF, which a comparison character by character cannot do.
    std::optional<std::size_t> index;
  } cases[] = {{"Col", 0},     {" col ", 0},   {"COL", 0}, {"école", 2}, {"STRASSE", 3},
               {"pic", 4},     {"Pic ", 4},    {"Co", std::nullopt}, {"", std::nullopt},
               // Beyond the basic Latin, Greek and Cyrillic letters.
               {"ΎΔΡΑ", 5},    {"șura mare", 6}, {"ạO", 7}, {"Երեվան", 8}, {"FF", 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(_find_reference_point_index_by_name(pts, c.name), c.index);
  }
}

// Names are compared as text, so 10 comes before 2 and digits come before letters. The choosers
// list stations in this order, and answers given by position depend on it.
TEST(StationChoices, SortedByCharacterCode) {
  StationMap s;
  for (const char* name : {"2", "A0", "10", "0", "1"}) s.set(name, {});
  EXPECT_EQ(sorted_station_names(s), (std::vector<std::string>{"0", "1", "10", "2", "A0"}));
}

// Shifts show seven decimals and rotations four, with a sign even on zero. The KML text reports
// zero shifts whatever the rotation, because the entrance stays fixed.
TEST(RecalageTexts, SignedFixedDecimals) {
  EXPECT_EQ(recalage_info_text("3", "Col", 0.0, -0.00012345678),
            "Recalage export activé : station 3 -> recalage GPS Col (Δlat=+0.0000000, Δlon=-0.0001235).");
  EXPECT_EQ(kml_recalage_info_text("3", "Col", -3.5),
            "Recalage KML activé : station 3 -> recalage GPS Col (rotation=-3.5000° autour de l'entrée, "
            "Δlat=+0.0000000, Δlon=+0.0000000 ; entrée fixe).");
  EXPECT_EQ(kml_recalage_info_text("3", "Col", 12.34564), "Recalage KML activé : station 3 -> recalage GPS Col "
                                                          "(rotation=+12.3456° autour de l'entrée, Δlat=+0.0000000, "
                                                          "Δlon=+0.0000000 ; entrée fixe).");
}

// ---- XML text ------------------------------------------------------------------

TEST(XmlEscape, EntitiesAndForbiddenCharacters) {
  // Quotes are escaped only in attributes, where they would end the value. Tabs and line breaks
  // also become numeric references there, because an XML parser turns raw ones in an attribute
  // into spaces. Already escaped input is escaped again, so the reader gets back the literal text.
  const struct {
    std::string in;
    bool attribute;
    std::string out;
  } cases[] = {
      {"a&b<c>d", false, "a&amp;b&lt;c&gt;d"},
      {"&lt;", false, "&amp;lt;"},
      {"say \"hi\" 'x'", false, "say \"hi\" 'x'"},
      {"say \"hi\"", true, "say &quot;hi&quot;"},
      {"a\tb\nc\rd", false, "a\tb\nc\rd"},
      {"a\tb\nc\rd", true, "a&#9;b&#10;c&#13;d"},
      {"Entrée 日本", true, "Entrée 日本"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(xml_escape(c.in, c.attribute, "x"), c.out);
  }
  // The explicit length 3 keeps the zero byte in the string; built from the literal alone it would
  // stop at `x` and be valid. The last entry is a UTF-8 lead byte without the byte that must
  // follow it.
  for (const std::string& bad : {std::string("a\x01"), std::string("\x1f"), std::string("x\0y", 3),
                                std::string("\xEF\xBF\xBE"), std::string("\xC3")}) {
    EXPECT_THROW(xml_escape(bad, false, "le nom"), ExportError);
  }
  // The third argument is only a description for the error text, so the user can tell which
  // station name to correct.
  EXPECT_EQ(error_of([] { xml_escape("a\x02", true, "le nom de la station « a »"); }),
            "Impossible d'écrire le nom de la station « a » en XML : le caractère U+0002 y est interdit.");
}

TEST(FixedText, RoundsAndKeepsTheSign) {
  EXPECT_EQ(fixed_text(-0.00004, 4, "x"), "-0.0000");
  EXPECT_EQ(fixed_text(0.0, 4, "x"), "0.0000");
  EXPECT_EQ(fixed_text(359.996, 2, "x"), "360.00");
  EXPECT_EQ(fixed_text(2.5, 8, "x"), "2.50000000");
  EXPECT_EQ(fixed_text(0.0, 7, "x", true), "+0.0000000");
  EXPECT_EQ(fixed_text(-3.5, 4, "x", true), "-3.5000");
  EXPECT_THROW(fixed_text(std::numeric_limits<double>::quiet_NaN(), 2, "x"), ExportError);
  EXPECT_THROW(fixed_text(-std::numeric_limits<double>::infinity(), 2, "x"), ExportError);
}

// ---- KML -----------------------------------------------------------------------

TEST(Kml, GoldenDocumentWithoutRegistration) {
  const Network n = small_network();
  EXPECT_EQ(build_kml(n.state(), KML_BLUE, 3), testing::read_data_file("small_network.kml"));
}

TEST(Kml, GoldenDocumentTurnedByNinetyDegrees) {
  const Network n = small_network();
  const std::string doc = build_kml(n.state(), KML_BLUE, 3, std::nullopt, 90.0);
  EXPECT_EQ(doc, testing::read_data_file("small_network_turned.kml"));
  const auto lines = split_lines(doc);
  // The entrance does not move; station 1 (10 m north) ends 10 m east.
  EXPECT_EQ(lines[9], "<Point><coordinates>5.00000000,45.00000000,0</coordinates></Point>");
  EXPECT_EQ(lines[15], "<coordinates>5.00000000,45.00000000,0 5.00012704,45.00000000,0</coordinates>");
}

// The shift is (latitude, longitude) while KML writes longitude first: (0.5, -1.0) takes the
// entrance from 45, 5 to `4.00000000,45.50000000`.
TEST(Kml, LinesStyleNamesAndShift) {
  Network n = small_network();
  n.image_path = "/x/a&b.png";
  const std::string doc = build_kml(n.state(), "ff78c850", 5, std::make_pair(0.5, -1.0));
  const auto lines = split_lines(doc);
  // Eleven header lines, six for each of the three shots and two closing lines make 31.
  ASSERT_EQ(lines.size(), 11u + 6u * 3u + 2u);
  EXPECT_EQ(lines[3], "<name>a&amp;b.png</name>");
  EXPECT_EQ(lines[5], "<Style id=\"lineStyleManual\"><LineStyle><color>ff78c850</color><width>5</width></LineStyle></Style>");
  EXPECT_EQ(lines[9], "<Point><coordinates>4.00000000,45.50000000,0</coordinates></Point>");
  // The third shot's block starts at 11 + 2 * 6 = 23, and its name is on the next line. The
  // ampersand of the station name must arrive escaped.
  EXPECT_EQ(lines[24], "<name>1 vers A&amp;1</name>");
  // These are the last seven characters, so the document ends without a line break after the
  // closing tag.
  EXPECT_EQ(doc.substr(doc.size() - 7), "\n</kml>");

  // Both slash and backslash separate folders, whatever the platform running the test. Only a
  // missing or empty path falls back to `projet`; a path ending in a slash gives an empty name.
  const struct {
    std::optional<std::string> path;
    const char* line;
  } names[] = {
      {std::nullopt, "<name>projet</name>"},
      {std::string(""), "<name>projet</name>"},
      {std::string("C:\\scans\\gouffre.png"), "<name>gouffre.png</name>"},
      {std::string("C:plan.tif"), "<name>plan.tif</name>"},  // the drive is no part of the name
      {std::string("/a/dir/"), "<name></name>"},
      {std::string("plan.v2.jpg"), "<name>plan.v2.jpg</name>"},
  };
  for (const auto& c : names) {
    SCOPED_TRACE(c.line);
    n.image_path = c.path;
    EXPECT_EQ(split_lines(build_kml(n.state(), KML_BLUE, 3))[3], c.line);
  }
}

// Each case changes a fresh network, so one broken field cannot hide another. Messages are matched
// in part, because some carry details around the tested words. The added shot is number 4, since
// the network already holds three and numbering starts at 1.
TEST(Kml, RefusesWhatItCannotWrite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    std::function<void(Network&)> change;
    const char* message;
  } cases[] = {
      {"no shot", [](Network& n) { n.segments.clear(); }, "Aucun segment manuel à exporter."},
      {"no entrance", [](Network& n) { n.entry.reset(); },
       "Définissez d'abord les coordonnées de l'entrée de la cavité."},
      {"no scale", [](Network& n) { n.scale.reset(); }, "Le KML nécessite l'entrée GPS et une échelle image."},
      {"missing station", [](Network& n) { n.segments.push_back({"2", "7"}); },
       "La visée n° 4 (2 vers 7) nomme une station sans position : '7'."},
      {"control character", [](Network& n) {
         n.stations.set("B\x01", {1, 1});
         n.segments.push_back({"2", "B\x01"});
       }, "U+0001"},
      {"NaN station", [nan](Network& n) { n.stations.set("2", {nan, 500}); }, "NaN ou infinie"},
      {"NaN entrance", [nan](Network& n) { n.entry->lat = nan; }, "NaN ou infinie"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Network n = small_network();
    c.change(n);
    const std::string e = error_of([&] { build_kml(n.state(), KML_BLUE, 3); });
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
  }
}

// ---- TROX ----------------------------------------------------------------------

TEST(Trox, GoldenDocument) {
  const Network n = small_network();
  EXPECT_EQ(build_trox(n.state(), 0.0, "21/12/2026"), testing::read_data_file("small_network.trox"));
}

TEST(Trox, GoldenDocumentWithCorrection) {
  const Network n = small_network();
  EXPECT_EQ(build_trox(n.state(), -12.34567, "01/02/2027"), testing::read_data_file("small_network_declin.trox"));
}

// `Ref` is the departure station's number in order of first appearance: 0, 1, 2, 3, A0, A1 get 1
// to 6. `Suiv` is the next row's number, present only when that row departs from this row's
// arrival. Row 4 arrives at 3 but row 5 departs from 1, so it has none, although row 7 later
// leaves from 3.
TEST(Trox, NumberingAndChainingOfTheExample) {
  Network n = small_network();
  n.stations.clear();
  const std::pair<const char*, Point> st[] = {{"0", {400, 600}}, {"1", {400, 500}}, {"2", {500, 500}},
                                              {"3", {500, 400}}, {"A0", {300, 500}}, {"A1", {300, 400}}};
  for (const auto& [name, p] : st) n.stations.set(name, p);
  n.segments = {{"0", "1"}, {"1", "2"}, {"2", "3"}, {"1", "A0"}, {"A0", "A1"}, {"3", "0"}};
  const auto lines = split_lines(build_trox(n.state(), 0.0, "21/12/2026"));
  // The document has 27 lines plus one per shot, so six shots give 33. The count in `Lignes` is 7
  // because the entrance row 0 to 0 comes ahead of the shots.
  ASSERT_EQ(lines.size(), 33u);
  EXPECT_EQ(lines[4], "\t<Lignes>7</Lignes>");
  const char* expected[7][5] = {{"0", "0", "1", "2"},      {"0", "1", "1", "3"},      {"1", "2", "2", "4"},
                                {"2", "3", "3", "<none>"}, {"1", "A0", "2", "6"},     {"A0", "A1", "5", "<none>"},
                                {"3", "0", "4", "<none>"}};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i + 1);
    const std::string& line = lines[16 + i];
    EXPECT_EQ(attr(line, "Dep"), expected[i][0]);
    EXPECT_EQ(attr(line, "Arr"), expected[i][1]);
    EXPECT_EQ(attr(line, "Ref"), expected[i][2]);
    EXPECT_EQ(attr(line, "Suiv"), expected[i][3]);
  }
}

// Station 0 always takes number 1, so 3 gets 2 and 4 gets 3, which explains both `Ref` values.
// Names are trimmed for numbering and chaining but written with their spaces.
TEST(Trox, FirstShotAwayFromTheEntranceAndTrimmedNames) {
  Network n = small_network();
  n.stations.set("3", {400, 400});
  n.stations.set("4", {400, 300});
  n.stations.set(" 4 ", {400, 300});
  n.segments = {{"3", "4"}, {" 4 ", "0"}};
  const auto lines = split_lines(build_trox(n.state(), 0.0, "21/12/2026"));
  EXPECT_EQ(attr(lines[16], "Suiv"), "<none>");  // the first shot does not start at 0
  EXPECT_EQ(attr(lines[17], "Ref"), "2");
  EXPECT_EQ(attr(lines[17], "Suiv"), "3");  // "4" and " 4 " are one station once trimmed
  EXPECT_EQ(attr(lines[18], "Dep"), " 4 ");  // written as stored
  EXPECT_EQ(attr(lines[18], "Ref"), "3");
}

TEST(Trox, ValuesOfOneShot) {
  Network n = small_network();
  // At 0.1 m per pixel, 1000 pixels make 100 m. The azimuth rounds up at two decimals and must
  // read 360.00. Z sits on the entrance's pixel, so its shot has no length and its azimuth is
  // written as 0.00.
  n.stations.set("N", {400.0 + 1000 * std::sin(359.996 * M_PI / 180), 600.0 - 1000 * std::cos(359.996 * M_PI / 180)});
  n.stations.set("Z", {400.0, 600.0});
  n.segments = {{"0", "N"}, {"0", "Z"}};
  const auto lines = split_lines(build_trox(n.state(), -0.00004, "21/12/2026"));
  ASSERT_EQ(lines.size(), 29u);
  EXPECT_EQ(attr(lines[17], "Az"), "360.00");
  EXPECT_EQ(attr(lines[17], "Long"), "100.000000");
  EXPECT_EQ(attr(lines[18], "Long"), "0.000000");
  EXPECT_EQ(attr(lines[18], "Az"), "0.00");
  EXPECT_EQ(attr(lines[15], "Declin"), "-0.0000");
}

// Only the last extension goes, and leading dots do not start one: `.hidden` stays whole and
// `..x.png` becomes `..x`. The zone is appended even when the folder path leaves an empty name.
TEST(Trox, CaveNames) {
  const struct {
    std::optional<std::string> path;
    const char* name;
  } cases[] = {
      {std::string("D:/topos/Grotte du Loup.v2.jpg"), "Grotte du Loup.v2 [UTM 31N]"},
      {std::string("C:\\scans\\gouffre.png"), "gouffre [UTM 31N]"},
      {std::string("C:plan.tif"), "plan [UTM 31N]"},
      {std::string("/a/.hidden"), ".hidden [UTM 31N]"},
      {std::string("/a/..x.png"), "..x [UTM 31N]"},
      {std::string("/a/noext"), "noext [UTM 31N]"},
      {std::string("/a/dir/"), " [UTM 31N]"},
      {std::string(""), "projet [UTM 31N]"},
      {std::nullopt, "projet [UTM 31N]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trox_cave_name(c.path, 31, "N"), c.name);
  }
  Network n = small_network();
  n.image_path = "/x/a&<b>.png";
  EXPECT_EQ(split_lines(build_trox(n.state(), 0, "21/12/2026"))[6], "\t\t<Nom>a&amp;&lt;b&gt; [UTM 31N]</Nom>");
}

// Latitude 0 counts as north, with Y = 0. South of the equator UTM adds 10000 km, and half a
// degree is about 55 km, so Y falls near 9945.
TEST(Trox, Hemispheres) {
  Network n = small_network();
  n.entry = EntryPoint{400, 600, 0.0, 3.0};
  auto lines = split_lines(build_trox(n.state(), 0, "21/12/2026"));
  EXPECT_EQ(attr(lines[9], "Y"), "0.000000");
  EXPECT_EQ(lines[6], "\t\t<Nom>Grotte du Loup.v2 [UTM 31N]</Nom>");
  n.entry = EntryPoint{400, 600, -0.5, 3.0};
  lines = split_lines(build_trox(n.state(), 0, "21/12/2026"));
  EXPECT_EQ(lines[6], "\t\t<Nom>Grotte du Loup.v2 [UTM 31S]</Nom>");
  const double y = std::stod(attr(lines[9], "Y"));
  EXPECT_LT(y, 10000.0);
  EXPECT_GT(y, 9940.0);
}

TEST(Trox, RefusesWhatItCannotWrite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    std::function<void(Network&)> change;
    const char* message;
  } cases[] = {
      {"no shot", [](Network& n) { n.segments.clear(); }, "Aucun segment manuel à exporter."},
      {"no entrance", [](Network& n) { n.entry.reset(); },
       "Définissez d'abord les coordonnées de l'entrée de la cavité."},
      {"no scale", [](Network& n) { n.scale.reset(); },
       "Le TROX nécessite une échelle image (2 ou 3 points) pour calculer Long et Az. Les points GPS ne sont "
       "utilisés que sur demande pour le recalage export."},
      {"beyond UTM", [](Network& n) { n.entry->lat = 84.5; },
       "La conversion UTM standard est valide entre -80° et +84° de latitude."},
      {"missing arrival", [](Network& n) { n.segments.push_back({"2", "7"}); }, "'7'"},
      {"missing departure first", [](Network& n) { n.segments.push_back({"8", "7"}); }, "'8'"},
      {"empty departure", [](Network& n) {
         n.stations.set(" ", {1, 1});
         n.segments.push_back({" ", "1"});
       }, "Export TROX: Ref introuvable pour la station de départ ''. Le fichier n'a pas été généré pour éviter un "
          "carnet incohérent."},
      {"control character", [](Network& n) {
         n.stations.set("B\x1b", {1, 1});
         n.segments.push_back({"2", "B\x1b"});
       }, "U+001B"},
      {"NaN station", [nan](Network& n) { n.stations.set("2", {nan, 500}); }, "NaN ou infinie"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Network n = small_network();
    c.change(n);
    const std::string e = error_of([&] { build_trox(n.state(), 0, "21/12/2026"); });
    // On a match this compares the message with itself. On a miss it compares the full error text,
    // so the failure output shows what was really said.
    EXPECT_EQ(e.find(c.message) == std::string::npos ? e : c.message, c.message);
  }
  Network n = small_network();
  EXPECT_THROW(build_trox(n.state(), nan, "21/12/2026"), ExportError);
}

// A station name goes into attributes here, so its quote and tab must be escaped there. One shot
// gives 27 + 1 = 28 lines.
TEST(Trox, QuotesAndLineBreaksInStationNames) {
  Network n = small_network();
  n.stations.set("a\"b\tc", {410, 500});
  n.segments = {{"0", "a\"b\tc"}};
  const auto lines = split_lines(build_trox(n.state(), 0, "21/12/2026"));
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_NE(lines[17].find(" Arr=\"a&quot;b&#9;c\""), std::string::npos) << lines[17];
}

// Only the shape can be checked, because the value depends on the day. `regex_match` must cover
// the whole text, so trailing characters would fail.
TEST(LocalDate, DayMonthYear) {
  EXPECT_TRUE(std::regex_match(local_date_text(), std::regex("[0-3][0-9]/[01][0-9]/[0-9]{4}")));
}

}  // namespace
}  // namespace karvel
