// The KML and TROX documents of a small network written out by hand, byte for
// byte, and the registration angle behind their rotated and corrected forms.
//
// Every number below was worked out on paper (with a calculator) from the
// network, not by running the writers:
//   entrance at image (250, 400), 44.5° N 3.25° E;
//   scale: 8 px per metre east (240 px for 30 m), 10 px per metre north
//   (250 px up the image for 25 m), so the two axes measure differently;
//   stations "0" (250, 400), "1" 12 m east and 5 m north of it, the lake
//   15 m west and 8 m north of "1", "2" 9 m east and 12 m south of "1";
//   shots 0 -> 1 (13 m, 67.38°), 1 -> lake (17 m, 298.07°), 1 -> 2 (15 m,
//   143.13°); the entrance in UTM zone 31N at 519874.439 m E, 4927439.571 m N.
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calibration/local_frame.h"
#include "calibration/records.h"
#include "calibration/station_map.h"
#include "files/exports.h"

namespace karvel {
namespace {

// Holds quotes, an ampersand, angle brackets and a non-ASCII letter. In KML element text the
// quotes stay as they are, while in a TROX attribute they become &quot;.
const std::string kLake = "Lac \"\xC3\x89\" & <B>";  // Lac "É" & <B>

// Holds everything an export reads, with an entrance, a scale and a drawing path already filled
// in. A test takes a copy from survey(), changes the one thing it is about, and passes state() to
// a writer. The optional members can be emptied to bring out the refusals, and no test sees
// another's changes.
struct Survey {
  std::vector<ManualSegment> segments;
  StationMap stations;
  std::optional<EntryPoint> entry = EntryPoint{250.0, 400.0, 44.5, 3.25};
  // The first four numbers and 30.0 give the east axis, from x = 50 to x = 290. The next four and
  // 25.0 give the north axis, from y = 450 up to y = 200.
  std::optional<ScaleInfo> scale = ScaleInfo{50, 450, 290, 450, 50, 450, 50, 200, 30.0, 25.0};
  // The folder, the escaped characters and the two dots each matter: KML keeps "Gouffre <Nord> &
  // Co.v3.png", while TROX drops only the last extension and keeps ".v3".
  std::optional<std::string> image_path = std::string("/home/ana/topos/Gouffre <Nord> & Co.v3.png");

  ExportState state() const { return {segments, stations, entry, scale, image_path}; }
};

// Image y grows downwards, so north is a smaller y. Station "1" is 96 px right of and 50 px above
// "0": 96 / 8 = 12 m east and 50 / 10 = 5 m north. Station "2" is 72 px right of and 120 px below
// "1": 9 m east and 12 m south.
Survey survey() {
  Survey s;
  s.stations.set("0", {250.0, 400.0});
  s.stations.set("1", {346.0, 350.0});
  s.stations.set(kLake, {226.0, 270.0});
  s.stations.set("2", {418.0, 470.0});
  s.segments = {{"0", "1"}, {"1", kLake}, {"1", "2"}};
  return s;
}

// The GPS point of the registration: seen from the entrance at 54.9689° where
// the drawing puts station "1" at 67.3801°.
const GeoRefPoint kRepere{"Rep\xC3\xA8re", 700.0, 100.0, 44.5002, 3.2504};
// The ground bearing minus the drawn one. It is negative because the drawing must turn
// anticlockwise, and it has all its digits because a test below compares it to 1e-9.
constexpr double kAngle = -12.41120665078381;  // 54.96892840117573 - 67.38013505195954

// Gives the message of the exception, whatever its type within std::exception. A call that does
// not throw gives "<no error>", which then fails the comparison with the expected message.
std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no error>";
}

// Puts line feeds between the lines and none after the last, so a comparison with it also fixes
// that the document ends without one.
std::string join(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

// The inverse of join. Empty text gives one empty line, and a line feed at the end gives an empty
// last line, so nothing is lost and the tests can address lines by index from 0.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) return lines;
    start = nl + 1;
  }
}

std::vector<std::string> kml_document(const std::string& p0, const std::string& p1, const std::string& lake,
                                      const std::string& p2) {
  // Longitude comes first, then latitude, then an altitude of 0. The entrance is fixed here since
  // neither the plain nor the turned document moves it. Station "1" ends the first shot and starts
  // the other two, so `p1` appears three times.
  const std::string entry = "3.25000000,44.50000000,0";
  return {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">",
      "<Document>",
      "<name>Gouffre &lt;Nord&gt; &amp; Co.v3.png</name>",
      "<Style id=\"entryStyle\"><IconStyle><scale>1.2</scale></IconStyle></Style>",
      "<Style id=\"lineStyleManual\"><LineStyle><color>ff78c850</color><width>5</width></LineStyle></Style>",
      "<Placemark>",
      "<name>Entr\xC3\xA9" "e</name>",
      "<styleUrl>#entryStyle</styleUrl>",
      "<Point><coordinates>" + entry + "</coordinates></Point>",
      "</Placemark>",
      "<Placemark>",
      "<name>0 vers 1</name>",
      "<styleUrl>#lineStyleManual</styleUrl>",
      "<LineString><tessellate>1</tessellate>",
      "<coordinates>" + p0 + " " + p1 + "</coordinates>",
      "</LineString></Placemark>",
      "<Placemark>",
      "<name>1 vers Lac \"\xC3\x89\" &amp; &lt;B&gt;</name>",
      "<styleUrl>#lineStyleManual</styleUrl>",
      "<LineString><tessellate>1</tessellate>",
      "<coordinates>" + p1 + " " + lake + "</coordinates>",
      "</LineString></Placemark>",
      "<Placemark>",
      "<name>1 vers 2</name>",
      "<styleUrl>#lineStyleManual</styleUrl>",
      "<LineString><tessellate>1</tessellate>",
      "<coordinates>" + p1 + " " + p2 + "</coordinates>",
      "</LineString></Placemark>",
      "</Document>",
      "</kml>",
  };
}

TEST(SecondKml, HandWrittenDocumentWithoutRegistration) {
  const Survey s = survey();
  const auto expected = kml_document("3.25000000,44.50000000,0", "3.25015114,44.50004492,0",
                                     "3.24996222,44.50011678,0", "3.25026449,44.49993712,0");
  // 11 lines up to the entrance's closing tag, 6 for each of the 3 shots and 2 closing tags make
  // 31. The check catches a comma forgotten in the list, which would silently join two
  // neighbouring literals into one line.
  ASSERT_EQ(expected.size(), 11u + 6u * 3u + 2u);
  EXPECT_EQ(build_kml(s.state(), "ff78c850", 5), join(expected));
}

TEST(SecondKml, HandWrittenDocumentTurnedByTheRegistrationAngle) {
  const Survey s = survey();
  // The entrance is the centre of the turn: its line and station "0" stay put.
  const auto expected = kml_document("3.25000000,44.50000000,0", "3.25013407,44.50006703,0",
                                     "3.24992791,44.50010826,0", "3.25027726,44.49997913,0");
  EXPECT_EQ(build_kml(s.state(), "ff78c850", 5, std::nullopt, kAngle), join(expected));
}

TEST(SecondKml, ShiftMovesEveryPositionTheEntranceIncluded) {
  const Survey s = survey();
  // The pair is latitude first, then longitude, the opposite of the order in the document: 44.5 +
  // 0.001 gives 44.501 and 3.25 - 0.002 gives 3.248.
  const std::string doc = build_kml(s.state(), "ff78c850", 5, std::make_pair(0.001, -0.002));
  const auto lines = lines_of(doc);
  EXPECT_EQ(lines[9], "<Point><coordinates>3.24800000,44.50100000,0</coordinates></Point>");
  EXPECT_EQ(lines[15], "<coordinates>3.24800000,44.50100000,0 3.24815114,44.50104492,0</coordinates>");
}

TEST(SecondKml, CoordinatesOfTheEntranceLine) {
  struct Case {
    double lat, lon;
    const char* line;
  };
  // Covers the sign of both numbers and the rounding to eight decimals: 44.123456786 is written as
  // 44.12345679.
  const Case cases[] = {
      {43.25, 2.5, "<Point><coordinates>2.50000000,43.25000000,0</coordinates></Point>"},
      {-12.75, -77.125, "<Point><coordinates>-77.12500000,-12.75000000,0</coordinates></Point>"},
      {44.123456786, 3.0, "<Point><coordinates>3.00000000,44.12345679,0</coordinates></Point>"},
  };
  for (const Case& c : cases) {
    Survey s = survey();
    s.entry = EntryPoint{250.0, 400.0, c.lat, c.lon};
    EXPECT_EQ(lines_of(build_kml(s.state(), "ff78c850", 5))[9], c.line) << c.lat << "," << c.lon;
  }
}

TEST(SecondKml, DocumentNameFromTheDrawing) {
  struct Case {
    std::optional<std::string> path;
    const char* line;
  };
  // An absent path and an empty one both give "projet". The folder ends at the last slash,
  // backslash or drive colon, so "C:plan.tif" gives "plan.tif". The extension stays, and quotes
  // need no escape in element text.
  const Case cases[] = {
      {std::nullopt, "<name>projet</name>"},
      {std::string(), "<name>projet</name>"},
      {std::string("/t/a&b.png"), "<name>a&amp;b.png</name>"},
      {std::string("relative/Grotte \"X\".tif"), "<name>Grotte \"X\".tif</name>"},
      {std::string("C:\\topos\\scan.png"), "<name>scan.png</name>"},
      {std::string("C:plan.tif"), "<name>plan.tif</name>"},
  };
  for (const Case& c : cases) {
    Survey s = survey();
    s.image_path = c.path;
    EXPECT_EQ(lines_of(build_kml(s.state(), "ffe78c31", 3))[3], c.line) << c.path.value_or("<none>");
  }
}

TEST(SecondKml, RefusalsInTheirOrder) {
  struct Case {
    const char* what;
    std::function<void(Survey&)> change;
    std::string message;
  };
  // The first two cases lack two things at once, and the message tells which is looked at first:
  // the shots, then the entrance, then the scale. A scale with both axes along x, or with a length
  // of 0 m, is refused in the same words as no scale at all.
  const std::vector<Case> cases = {
      {"no shot, no entrance", [](Survey& s) { s.segments.clear(); s.entry.reset(); },
       "Aucun segment manuel à exporter."},
      {"no entrance, no scale", [](Survey& s) { s.entry.reset(); s.scale.reset(); },
       "Définissez d'abord les coordonnées de l'entrée de la cavité."},
      {"no scale", [](Survey& s) { s.scale.reset(); }, "Le KML nécessite l'entrée GPS et une échelle image."},
      {"parallel axes", [](Survey& s) { s.scale = ScaleInfo{0, 0, 10, 0, 0, 0, 20, 0, 1.0, 2.0}; },
       "Le KML nécessite l'entrée GPS et une échelle image."},
      {"zero length", [](Survey& s) { s.scale->distance_y_m = 0.0; },
       "Le KML nécessite l'entrée GPS et une échelle image."},
  };
  for (const Case& c : cases) {
    // A fresh survey for each case, so that one change cannot hide or cause the next refusal.
    Survey s = survey();
    c.change(s);
    EXPECT_EQ(error_of([&] { build_kml(s.state(), "ff78c850", 5); }), c.message) << c.what;
  }
}

TEST(SecondKml, ShotsTheDocumentCannotHold) {
  {  // a station missing from the map is named
    Survey s = survey();
    s.segments.push_back({"2", "Perdue"});
    // Only the station's name is required in the message; the rest of the wording is left free
    // here.
    EXPECT_NE(error_of([&] { build_kml(s.state(), "ff78c850", 5); }).find("Perdue"), std::string::npos);
  }
  {  // a control character XML cannot carry
    Survey s = survey();
    s.stations.set("B\x01", {300.0, 300.0});
    s.segments.push_back({"2", "B\x01"});
    EXPECT_THROW(build_kml(s.state(), "ff78c850", 5), ExportError);
  }
  {  // a position that is not a number never reaches the document as "nan"
    Survey s = survey();
    // Station "2" is the end of the third shot, so its position has to be written and cannot be
    // passed over.
    s.stations.set("2", {std::nan(""), 470.0});
    EXPECT_THROW(build_kml(s.state(), "ff78c850", 5), ExportError);
  }
  {  // nor an entrance that is not a number
    Survey s = survey();
    s.entry->lat = std::nan("");
    EXPECT_THROW(build_kml(s.state(), "ff78c850", 5), ExportError);
  }
}

// DEL and the C1 controls are characters XML 1.0 accepts: they are written as they are.
TEST(SecondKml, CharactersXmlAcceptsAreKept) {
  Survey s = survey();
  // NEL is U+0085, two bytes in UTF-8. The escape ends before the "y" because that is not a
  // hexadecimal digit.
  const std::string name = "x\x7F\xC2\x85y";  // DEL, NEL
  s.stations.set(name, {300.0, 300.0});
  s.segments.push_back({"2", name});
  EXPECT_EQ(lines_of(build_kml(s.state(), "ff78c850", 5))[30], "<name>2 vers " + name + "</name>");
}

// ---- TROX -------------------------------------------------------------------

std::vector<std::string> trox_document(const std::string& declin) {
  const std::string rest = " Pte=\"0.00\" G=\"1.00\" D=\"1.00\" H=\"1.00\" B=\"1.00\"";
  return {
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>",
      "<VisualTopo>",
      "\t<Version>5.23</Version>",
      "\t<Verification>0</Verification>",
      "\t<Lignes>4</Lignes>",
      "\t<Cavite>",
      "\t\t<Nom>Gouffre &lt;Nord&gt; &amp; Co.v3 [UTM 31N]</Nom>",
      "\t\t<Projection>UTM31</Projection>",
      "\t\t<Entrees>",
      "\t\t\t<Entree X=\"519.874439\" Y=\"4927.439571\" Z=\"0.000000\" Station=\"0\" Ref=\"1\" Ligne=\"0\"/>",
      "\t\t</Entrees>",
      "\t\t<Toporobot>0</Toporobot>",
      "\t\t<Couleur>0,0,0</Couleur>",
      "\t</Cavite>",
      "\t<Mesures>",
      "\t\t<Param InstrDist=\"Deca\" UnitDir=\"Degd\" InstrPte=\"Clino\" UnitPte=\"Degd\" Declin=\"" + declin +
          "\" SensDir=\"Dir\" SensPte=\"Dir\" SensLar=\"Dir\" DimPt=\"Arr\" Coul=\"Std\" Date=\"07/03/2026\""
          " DeclinAuto=\"M\">",
      "\t\t\t<Visee Dep=\"0\" Arr=\"0\" Long=\"0.000000\" Az=\"0.00\"" + rest + " Ref=\"1\" Suiv=\"2\"/>",
      "\t\t\t<Visee Dep=\"0\" Arr=\"1\" Long=\"13.000000\" Az=\"67.38\"" + rest + " Ref=\"1\" Suiv=\"3\"/>",
      "\t\t\t<Visee Dep=\"1\" Arr=\"Lac &quot;\xC3\x89&quot; &amp; &lt;B&gt;\" Long=\"17.000000\" Az=\"298.07\"" +
          rest + " Ref=\"2\"/>",
      "\t\t\t<Visee Dep=\"1\" Arr=\"2\" Long=\"15.000000\" Az=\"143.13\"" + rest + " Ref=\"2\"/>",
      "\t\t</Param>",
      "\t</Mesures>",
      "\t<Configuration>",
      "\t\t<ExportKml>",
      "\t\t\t<TypeCouleur>0</TypeCouleur>",
      "\t\t\t<TypeKml>1</TypeKml>",
      "\t\t\t<Altitudes>0</Altitudes>",
      "\t\t</ExportKml>",
      "\t</Configuration>",
      "</VisualTopo>",
  };
}

TEST(SecondTrox, HandWrittenDocumentWithoutRegistration) {
  const Survey s = survey();
  const auto expected = trox_document("0.0000");
  // 17 lines up to and including the opening shot line and 10 after the shots make the 27 that do
  // not depend on the network. Shot lines therefore start at index 17, a fact the tests below use.
  ASSERT_EQ(expected.size(), 27u + 3u);
  EXPECT_EQ(build_trox(s.state(), 0.0, "07/03/2026"), join(expected));
}

TEST(SecondTrox, HandWrittenDocumentWithTheRegistrationAngle) {
  const Survey s = survey();
  // The angle only goes to Declin: no length or azimuth is turned.
  EXPECT_EQ(build_trox(s.state(), kAngle, "07/03/2026"), join(trox_document("-12.4112")));
}

TEST(SecondTrox, DeclinText) {
  struct Case {
    double angle;
    const char* text;
  };
  // Four decimals, with the sign kept even when the value rounds to zero: -0.00004 gives
  // "-0.0000". Rounding may also reach the limit, as -179.99996 gives "-180.0000".
  const Case cases[] = {{0.0, "0.0000"},         {-3.25, "-3.2500"},     {-0.00004, "-0.0000"},
                        {12.41120665, "12.4112"}, {-179.99996, "-180.0000"}, {0.00006, "0.0001"}};
  for (const Case& c : cases) {
    const Survey s = survey();
    // Index 15 is the Param line, the one that carries Declin.
    const std::string line = lines_of(build_trox(s.state(), c.angle, "07/03/2026"))[15];
    // The closing quote and space are part of the searched text, so a value with more digits would
    // not match.
    EXPECT_NE(line.find(std::string(" Declin=\"") + c.text + "\" "), std::string::npos) << c.angle << ": " << line;
  }
}

// The numbering and chaining example: shots 0→1, 1→2, 2→3, 1→A0, A0→A1, 3→0.
TEST(SecondTrox, NumberingAndChainingOfTheBranchAndLoopExample) {
  Survey s;
  s.stations.set("0", {250.0, 400.0});
  s.stations.set("1", {250.0, 300.0});
  s.stations.set("2", {330.0, 300.0});
  s.stations.set("3", {330.0, 400.0});
  s.stations.set("A0", {170.0, 300.0});
  s.stations.set("A1", {170.0, 200.0});
  // The order of the shots matters: the chaining follows it, and the expected numbers agree with
  // the order in which stations first appear: "0" is 1, "1" is 2, "2" is 3, "3" is 4 and "A0" is
  // 5.
  s.segments = {{"0", "1"}, {"1", "2"}, {"2", "3"}, {"1", "A0"}, {"A0", "A1"}, {"3", "0"}};
  const auto lines = lines_of(build_trox(s.state(), 0.0, "01/01/2026"));
  ASSERT_EQ(lines.size(), 33u);
  EXPECT_EQ(lines[4], "\t<Lignes>7</Lignes>");
  // Groups 1 to 3 are departure, arrival and Ref. Group 4 is the whole optional Suiv attribute and
  // group 5 its number; when Suiv is absent, group 5 reads as an empty string.
  const std::regex visee(
      "\t\t\t<Visee Dep=\"([^\"]*)\" Arr=\"([^\"]*)\" Long=\"[^\"]*\" Az=\"[^\"]*\" Pte=\"0.00\" G=\"1.00\" "
      "D=\"1.00\" H=\"1.00\" B=\"1.00\" Ref=\"([0-9]+)\"( Suiv=\"([0-9]+)\")?/>");
  const char* expected[7][4] = {{"0", "0", "1", "2"},  {"0", "1", "1", "3"},   {"1", "2", "2", "4"},
                                {"2", "3", "3", ""},   {"1", "A0", "2", "6"},  {"A0", "A1", "5", ""},
                                {"3", "0", "4", ""}};
  for (int i = 0; i < 7; ++i) {
    std::smatch m;
    // The whole line must match, and a mismatch stops the test, since the groups read next would
    // be empty.
    ASSERT_TRUE(std::regex_match(lines[16 + i], m, visee)) << lines[16 + i];
    EXPECT_EQ(m[1].str(), expected[i][0]) << "line " << i + 1;
    EXPECT_EQ(m[2].str(), expected[i][1]) << "line " << i + 1;
    EXPECT_EQ(m[3].str(), expected[i][2]) << "line " << i + 1;
    EXPECT_EQ(m[5].str(), expected[i][3]) << "line " << i + 1;
  }
  // 8 m east on the drawing: 10 m at 90°, then 10 m south at 180° (loop 3 -> 0 is 10 m west, 270°).
  EXPECT_NE(lines[18].find("Long=\"10.000000\" Az=\"90.00\""), std::string::npos) << lines[18];
  // The last shot goes 80 px left at the same height: 80 / 8 = 10 m due west.
  EXPECT_NE(lines[22].find("Long=\"10.000000\" Az=\"270.00\""), std::string::npos) << lines[22];
}

TEST(SecondTrox, ShotLinesOfSmallNetworks) {
  struct Case {
    const char* what;
    std::vector<ManualSegment> shots;
    std::vector<std::string> visees;  // the shot lines, without the common middle
  };
  // Puts the common middle between the two parts that vary, so that a case shows just names,
  // length and azimuth, then Ref and Suiv.
  const auto line = [](const std::string& head, const std::string& tail) {
    return "\t\t\t<Visee " + head + " Pte=\"0.00\" G=\"1.00\" D=\"1.00\" H=\"1.00\" B=\"1.00\" " + tail + "/>";
  };
  // The line from "0" to itself that opens the list whatever the first shot is.
  const std::string opening = "Dep=\"0\" Arr=\"0\" Long=\"0.000000\" Az=\"0.00\"";
  const std::vector<Case> cases = {
      {"one shot", {{"0", "1"}},
       {line(opening, "Ref=\"1\" Suiv=\"2\""), line("Dep=\"0\" Arr=\"1\" Long=\"13.000000\" Az=\"67.38\"", "Ref=\"1\"")}},
      // Away from the entrance: no chaining from the opening line, "0" still 1.
      {"first shot away from 0", {{"1", "2"}},
       {line(opening, "Ref=\"1\""), line("Dep=\"1\" Arr=\"2\" Long=\"15.000000\" Az=\"143.13\"", "Ref=\"2\"")}},
      // Names are written as stored, numbered and chained once trimmed.
      {"names with blanks", {{" 0", "1 "}, {"1", " 2"}},
       {line(opening, "Ref=\"1\" Suiv=\"2\""),
        line("Dep=\" 0\" Arr=\"1 \" Long=\"13.000000\" Az=\"67.38\"", "Ref=\"1\" Suiv=\"3\""),
        line("Dep=\"1\" Arr=\" 2\" Long=\"15.000000\" Az=\"143.13\"", "Ref=\"2\"")}},
      {"same station twice", {{"1", "1"}},
       {line(opening, "Ref=\"1\""), line("Dep=\"1\" Arr=\"1\" Long=\"0.000000\" Az=\"0.00\"", "Ref=\"2\"")}},
      // 0.0007 m west over 10 m north: 359.996°, rounded up to 360.00, not wrapped.
      {"azimuth just below 360", {{"0", "N"}},
       {line(opening, "Ref=\"1\" Suiv=\"2\""),
        line("Dep=\"0\" Arr=\"N\" Long=\"10.000000\" Az=\"360.00\"", "Ref=\"1\"")}},
      // An attribute value keeps its tab and line break as character references.
      {"tab and line feed", {{"1", "T\tU\nV"}},
       {line(opening, "Ref=\"1\""),
        line("Dep=\"1\" Arr=\"T&#9;U&#10;V\" Long=\"5.000000\" Az=\"180.00\"", "Ref=\"2\"")}},
  };
  for (const Case& c : cases) {
    Survey s = survey();
    // The names with blanks lie on the same pixels as "0", "1" and "2", so lengths and azimuths
    // equal those of the plain names. They need their own entries because positions are looked up
    // by the name as stored; only the numbering and chaining trim it.
    s.stations.set(" 0", {250.0, 400.0});
    s.stations.set("1 ", {346.0, 350.0});
    s.stations.set(" 2", {418.0, 470.0});
    // 0.0056 px / 8 = 0.0007 m west and 100 px / 10 = 10 m north.
    s.stations.set("N", {250.0 - 0.0056, 300.0});
    s.stations.set("T\tU\nV", {346.0, 400.0});
    // The added stations are in the map for all cases, yet only those used by the shots appear in
    // the document.
    s.segments = c.shots;
    const auto lines = lines_of(build_trox(s.state(), 0.0, "07/03/2026"));
    // This count also shows that the line feed inside a name was escaped: a raw one would split
    // its shot line in two.
    ASSERT_EQ(lines.size(), 27u + c.shots.size()) << c.what;
    EXPECT_EQ(lines[4], "\t<Lignes>" + std::to_string(c.shots.size() + 1) + "</Lignes>") << c.what;
    for (std::size_t i = 0; i < c.visees.size(); ++i) EXPECT_EQ(lines[16 + i], c.visees[i]) << c.what;
    // The Param block closes right after the last shot, so no extra shot line follows.
    EXPECT_EQ(lines[17 + c.shots.size()], "\t\t</Param>") << c.what;
  }
}

TEST(SecondTrox, CaveNames) {
  struct Case {
    std::optional<std::string> path;
    const char* name;
  };
  // Only the last dot of the file name starts an extension, and dots in folders do not count.
  // Leading dots are part of the name, so ".cache" and "..png" stay whole, while "point final."
  // loses its last dot. A path that ends in a slash has an empty name, which leaves the space
  // before the bracket.
  const Case cases[] = {
      {std::nullopt, "projet [UTM 31N]"},
      {std::string(), "projet [UTM 31N]"},
      {std::string("D:/topos/Grotte du Loup.v2.jpg"), "Grotte du Loup.v2 [UTM 31N]"},
      {std::string("C:\\topos\\scan.png"), "scan [UTM 31N]"},
      {std::string("C:plan.tif"), "plan [UTM 31N]"},
      {std::string("/t/archive.tar.gz"), "archive.tar [UTM 31N]"},
      {std::string("/t/sans extension"), "sans extension [UTM 31N]"},
      {std::string("/t/.cache"), ".cache [UTM 31N]"},
      {std::string("/t/..png"), "..png [UTM 31N]"},
      {std::string("/t/point final."), "point final [UTM 31N]"},
      {std::string("/t/v1.2/plan"), "plan [UTM 31N]"},
      {std::string("/t/dossier/"), " [UTM 31N]"},
  };
  for (const Case& c : cases) EXPECT_EQ(trox_cave_name(c.path, 31, "N"), c.name) << c.path.value_or("<none>");
}

TEST(SecondTrox, EntranceEitherSideOfTheEquator) {
  struct Case {
    double lat;
    const char* nom;
    const char* entree;
  };
  // Latitude 0 counts as north, with a northing of 0. South of the equator UTM adds 10 000 km to
  // keep northings positive: at -0.5° the point lies about 55.27 km below the line, giving 9944.73
  // km. The letter in the name changes with it.
  const Case cases[] = {
      {0.0, "\t\t<Nom>Gouffre &lt;Nord&gt; &amp; Co.v3 [UTM 31N]</Nom>",
       "\t\t\t<Entree X=\"527.818830\" Y=\"0.000000\" Z=\"0.000000\" Station=\"0\" Ref=\"1\" Ligne=\"0\"/>"},
      {-0.5, "\t\t<Nom>Gouffre &lt;Nord&gt; &amp; Co.v3 [UTM 31S]</Nom>",
       "\t\t\t<Entree X=\"527.817777\" Y=\"9944.734433\" Z=\"0.000000\" Station=\"0\" Ref=\"1\" Ligne=\"0\"/>"},
  };
  for (const Case& c : cases) {
    Survey s = survey();
    s.entry = EntryPoint{250.0, 400.0, c.lat, 3.25};
    const auto lines = lines_of(build_trox(s.state(), 0.0, "07/03/2026"));
    EXPECT_EQ(lines[6], c.nom) << c.lat;
    EXPECT_EQ(lines[9], c.entree) << c.lat;
  }
}

TEST(SecondTrox, RefusalsInTheirOrder) {
  // The name between the quotes is empty because the message shows the departure after trimming,
  // and the station is made of blanks alone.
  const std::string ref_sentence =
      "Export TROX: Ref introuvable pour la station de départ ''. Le fichier n'a pas été généré pour éviter un "
      "carnet incohérent.";
  struct Case {
    const char* what;
    std::function<void(Survey&)> change;
    std::string message;
  };
  // Cases with several faults fix the order of the checks. With both stations missing the
  // departure is named first, and a missing station is reported before a control character in the
  // other name. A latitude that is not a number gets the same sentence as one out of range.
  const std::vector<Case> cases = {
      {"no shot, no entrance", [](Survey& s) { s.segments.clear(); s.entry.reset(); },
       "Aucun segment manuel à exporter."},
      {"no entrance, no scale", [](Survey& s) { s.entry.reset(); s.scale.reset(); },
       "Définissez d'abord les coordonnées de l'entrée de la cavité."},
      {"no scale", [](Survey& s) { s.scale.reset(); },
       "Le TROX nécessite une échelle image (2 ou 3 points) pour calculer Long et Az. Les points GPS ne sont "
       "utilisés que sur demande pour le recalage export."},
      {"entrance beyond 84°", [](Survey& s) { s.entry->lat = 84.5; },
       "La conversion UTM standard est valide entre -80° et +84° de latitude."},
      {"both stations missing", [](Survey& s) { s.segments.push_back({"X", "Y"}); }, "'X'"},
      {"arrival missing", [](Survey& s) { s.segments.push_back({"2", "Y"}); }, "'Y'"},
      // The length is taken before the names are escaped, and the names before the reference.
      {"missing departure, control character in the arrival", [](Survey& s) {
         s.stations.set("C\x02", {300.0, 300.0});
         s.segments.push_back({"X", "C\x02"});
       },
       "'X'"},
      {"entrance not a number", [](Survey& s) { s.entry->lat = std::nan(""); },
       "La conversion UTM standard est valide entre -80° et +84° de latitude."},
      {"departure blank once trimmed", [](Survey& s) {
         s.stations.set("  ", {300.0, 300.0});
         s.segments.push_back({"  ", "2"});
       },
       ref_sentence},
  };
  for (const Case& c : cases) {
    Survey s = survey();
    c.change(s);
    // The messages are compared whole, so "'X'" means the quoted name and nothing around it.
    EXPECT_EQ(error_of([&] { build_trox(s.state(), 0.0, "07/03/2026"); }), c.message) << c.what;
  }
}

TEST(SecondTrox, NamesOrNumbersItCannotWrite) {
  {  // a control character in a station name
    Survey s = survey();
    s.stations.set("Z\x1B", {300.0, 300.0});
    s.segments.push_back({"2", "Z\x1B"});
    EXPECT_THROW(build_trox(s.state(), 0.0, "07/03/2026"), ExportError);
  }
  {  // blank departure and a control character in the arrival: the name fails first
    Survey s = survey();
    s.stations.set("  ", {300.0, 300.0});
    s.stations.set("C\x02", {310.0, 300.0});
    s.segments.push_back({"  ", "C\x02"});
    // The kind of refusal is fixed but not its wording: it must be an ExportError and must not be
    // the sentence about the reference, which would mean the reference was looked up before the
    // names were escaped.
    const std::string message = error_of([&] { build_trox(s.state(), 0.0, "07/03/2026"); });
    EXPECT_EQ(message.find("Ref introuvable"), std::string::npos) << message;
    EXPECT_THROW(build_trox(s.state(), 0.0, "07/03/2026"), ExportError);
  }
  {  // a control character in the drawing's name
    Survey s = survey();
    // The drawing's name becomes the cave's name in the document, so it has to obey the same
    // character rules as the stations.
    s.image_path = std::string("/t/plan\x07.png");
    EXPECT_THROW(build_trox(s.state(), 0.0, "07/03/2026"), ExportError);
  }
  {  // a length that is not a number
    Survey s = survey();
    // The drawing's y alone is enough: the length of the shot from "1" to "2" is then not a number
    // either.
    s.stations.set("2", {418.0, std::nan("")});
    EXPECT_THROW(build_trox(s.state(), 0.0, "07/03/2026"), ExportError);
  }
  {  // an angle that is not a number
    const Survey s = survey();
    EXPECT_THROW(build_trox(s.state(), std::nan(""), "07/03/2026"), ExportError);
  }
}

TEST(SecondTrox, TodayInDayMonthYear) {
  // Checks the shape only: two-digit day and month, and a year from 2000 to 2099. A date such as
  // 31/02 would pass, which does not matter for a clock's own date.
  EXPECT_TRUE(std::regex_match(local_date_text(), std::regex("(0[1-9]|[12][0-9]|3[01])/(0[1-9]|1[0-2])/20[0-9]{2}")))
      << local_date_text();
}

// ---- registration ---------------------------------------------------------------

TEST(SecondRecalage, AngleOfTheSurveyRegistration) {
  const Survey s = survey();
  // The angle is the GPS bearing minus the drawn bearing, both taken from the entrance.
  EXPECT_NEAR(_compute_trox_recalage_declin_deg(s.entry, s.scale, s.stations, "1", kRepere), kAngle, 1e-9);
  // Turning station "1" by that angle puts it on the GPS point's bearing from the entrance.
  const LatLon at = pixel_to_latlon(s.entry, s.scale, 346.0, 350.0);
  const LatLon turned = _rotate_latlon_around_entry(s.entry, at.lat, at.lon, kAngle);
  // Local x is east and y is north. atan2(x, y), with the arguments in that order, therefore gives
  // a bearing clockwise from north.
  const LocalXY d = latlon_to_local_xy(turned.lat, turned.lon, 44.5, 3.25);
  // Degrees to radians and back lose some 1e-9 m on 13 m: a few 1e-9 degrees.
  EXPECT_NEAR(std::atan2(d.x, d.y) * 180.0 / M_PI, 54.96892840117573, 1e-7);
  // A turn changes the direction but not the distance, so the station is still 13 m from the
  // entrance.
  EXPECT_NEAR(std::hypot(d.x, d.y), 13.0, 1e-6);
}

TEST(SecondRecalage, AnglesBetweenDrawnAndGroundDirections) {
  struct Case {
    const char* what;
    Point station;
    double gps_lat, gps_lon;
    double angle;
  };
  // The difference is folded into -180 up to but not including 180: 350° - 10° = 340° becomes
  // -20°, and 180° - 0° becomes -180°. Without the folding the second case would ask for nearly a
  // full turn.
  const Case cases[] = {
      {"east on the drawing, north on the ground", {330.0, 400.0}, 44.501, 3.25, -90.0},
      // 20 m at 10° on the drawing; 50 m at 350° on the ground.
      {"10° and 350°", {277.78370842670887, 203.0384493975584}, 44.500442333928234, 3.249890647939835, -20.0},
      {"north and south: exactly 180", {250.0, 300.0}, 44.499, 3.25, -180.0},
      {"north and east", {250.0, 300.0}, 44.5, 3.2501, 90.0},
  };
  for (const Case& c : cases) {
    Survey s = survey();
    s.stations.set("S", c.station);
    // The image position of the GPS point is left at 0, 0 and the expected angles still hold, as
    // its bearing comes from latitude and longitude.
    const GeoRefPoint gps{"G", 0.0, 0.0, c.gps_lat, c.gps_lon};
    EXPECT_NEAR(_compute_trox_recalage_declin_deg(s.entry, s.scale, s.stations, "S", gps), c.angle, 1e-9) << c.what;
  }
}

TEST(SecondRecalage, AngleRefusals) {
  const Survey base = survey();
  const std::optional<EntryPoint> no_entry;
  const std::optional<ScaleInfo> no_scale;
  // Both axes run along x, so the scale exists but cannot turn a pixel into metres.
  const std::optional<ScaleInfo> flat = ScaleInfo{0, 0, 10, 0, 0, 0, 20, 0, 1.0, 2.0};
  StationMap on_entrance = base.stations;
  // A station under another name on the entrance's pixel: like station "0", it has no direction
  // from the entrance to measure.
  on_entrance.set("E", {250.0, 400.0});
  const GeoRefPoint at_entrance{"Ici", 0.0, 0.0, 44.5, 3.25};
  struct Case {
    const char* what;
    std::function<double()> call;
    std::string message;
  };
  // The cases follow the order of the checks: entrance, known station, scale, station apart from
  // the entrance, GPS point apart from the entrance. Where two faults meet, the message is that of
  // the earlier check, as with "E" and a GPS point that both lie on the entrance.
  const std::vector<Case> cases = {
      {"no entrance, unknown station",
       [&] { return _compute_trox_recalage_declin_deg(no_entry, base.scale, base.stations, "Z", kRepere); },
       "Entrée non définie pour calculer la correction TROX."},
      {"unknown station, no scale",
       [&] { return _compute_trox_recalage_declin_deg(base.entry, no_scale, base.stations, "Z", kRepere); },
       "Station topo inconnue : Z"},
      {"no scale",
       [&] { return _compute_trox_recalage_declin_deg(base.entry, no_scale, base.stations, "1", kRepere); },
       "Définissez une échelle image avant de calculer le recalage export."},
      {"scale without a metre basis",
       [&] { return _compute_trox_recalage_declin_deg(base.entry, flat, base.stations, "1", kRepere); },
       "Définissez une échelle image avant de calculer le recalage export."},
      {"station 0",
       [&] { return _compute_trox_recalage_declin_deg(base.entry, base.scale, base.stations, "0", kRepere); },
       "La station de recalage doit être différente de l'entrée (station 0)."},
      {"another station on the entrance's pixel, GPS at the entrance",
       [&] { return _compute_trox_recalage_declin_deg(base.entry, base.scale, on_entrance, "E", at_entrance); },
       "La station de recalage doit être différente de l'entrée (station 0)."},
      {"GPS point at the entrance",
       [&] { return _compute_trox_recalage_declin_deg(base.entry, base.scale, base.stations, "1", at_entrance); },
       "Le point GPS de recalage doit être distinct de l'entrée GPS."},
  };
  // The inner lambda drops the returned angle, because error_of takes a function without a result.
  for (const Case& c : cases) EXPECT_EQ(error_of([&] { c.call(); }), c.message) << c.what;
}

TEST(SecondRecalage, SignedAngleFolding) {
  // The result lies in -180 up to but not including 180, so 180 itself becomes -180, and 540,
  // which is 180 after one full turn, does too. These values are exact in binary, which is why the
  // comparison is exact.
  const double cases[][2] = {{180.0, -180.0}, {-180.0, -180.0}, {190.0, -170.0}, {-190.0, 170.0},
                             {540.0, -180.0}, {-12.5, -12.5},   {359.0, -1.0},   {0.0, 0.0}};
  for (const auto& c : cases) EXPECT_EQ(ScaleInfo::_normalize_signed_angle_deg(c[0]), c[1]) << c[0];
}

TEST(SecondRecalage, RotationAboutTheEntrance) {
  const Survey s = survey();
  const double north_lat = 44.50089831528412, north_lon = 3.2500000000000004;  // 100 m north
  // For angles this close to zero the position must come back bit for bit: going through metres
  // and back could change its last digits.
  for (const double tiny : {0.0, 1e-13, -9e-13}) {
    const LatLon same = _rotate_latlon_around_entry(s.entry, north_lat, north_lon, tiny);
    EXPECT_EQ(same.lat, north_lat) << tiny;
    EXPECT_EQ(same.lon, north_lon) << tiny;
  }
  // A positive angle turns clockwise: the point 100 m north ends 100 m east, at the entrance's own
  // latitude.
  const LatLon east = _rotate_latlon_around_entry(s.entry, north_lat, north_lon, 90.0);
  EXPECT_NEAR(east.lat, 44.5, 1e-12);
  EXPECT_NEAR(east.lon, 3.251259466832692, 1e-12);
  const LatLon west = _rotate_latlon_around_entry(s.entry, north_lat, north_lon, -90.0);
  EXPECT_NEAR(west.lon, 3.25 - 0.001259466832692, 1e-12);
  // Without an entrance there is no centre to turn about, and the position is returned as given
  // even for 90°.
  const std::optional<EntryPoint> none;
  const LatLon kept = _rotate_latlon_around_entry(none, north_lat, north_lon, 90.0);
  EXPECT_EQ(kept.lat, north_lat);
  EXPECT_EQ(kept.lon, north_lon);
}

TEST(SecondRecalage, InformationTexts) {
  // The shifts are the GPS point minus the position of station "1", for example 44.5002 -
  // 44.50004492 = 0.00015508, written with a sign and seven decimals.
  EXPECT_EQ(recalage_info_text("1", "Rep\xC3\xA8re", 0.00015508423579291275, 0.0002488639800755088),
            "Recalage export activé : station 1 -> recalage GPS Rep\xC3\xA8re (Δlat=+0.0001551, Δlon=+0.0002489).");
  // A value that rounds to zero keeps its own sign: +0.0000000 and -0.0000000.
  EXPECT_EQ(recalage_info_text("A0", "Col", 0.0, -0.00000004),
            "Recalage export activé : station A0 -> recalage GPS Col (Δlat=+0.0000000, Δlon=-0.0000000).");
  // The KML text states a rotation with a sign and four decimals. Its shifts read zero, as the
  // entrance stays where it is.
  EXPECT_EQ(kml_recalage_info_text("1", "Rep\xC3\xA8re", kAngle),
            "Recalage KML activé : station 1 -> recalage GPS Rep\xC3\xA8re (rotation=-12.4112° autour de l'entrée, "
            "Δlat=+0.0000000, Δlon=+0.0000000 ; entrée fixe).");
  EXPECT_EQ(kml_recalage_info_text("2", "G", 90.0),
            "Recalage KML activé : station 2 -> recalage GPS G (rotation=+90.0000° autour de l'entrée, "
            "Δlat=+0.0000000, Δlon=+0.0000000 ; entrée fixe).");
}

TEST(SecondRecalage, StationChoicesAndGpsLookup) {
  StationMap m;
  for (const char* n : {"A0", "2", "0", "10", "1"}) m.set(n, {0.0, 0.0});
  // Names sort as text and not as numbers, so "10" comes before "2".
  EXPECT_EQ(sorted_station_names(m), (std::vector<std::string>{"0", "1", "10", "2", "A0"}));

  // The first two names are the same once trimmed and folded, to show that the first match wins.
  // "Straße" is written as two literals because the "e" after the escape would otherwise be read
  // as a hexadecimal digit.
  const std::vector<GeoRefPoint> points = {{"Col", 0, 0, 1, 1},
                                           {" col ", 0, 0, 2, 2},
                                           {"\xC3\x89TANG", 0, 0, 3, 3},        // ÉTANG
                                           {"Stra\xC3\x9F" "e", 0, 0, 4, 4},    // Straße
                                           {"\xC2\xA0Puits\xE2\x80\x83", 0, 0, 5, 5}};  // nbsp, em space
  struct Case {
    const char* name;
    std::optional<std::size_t> index;
  };
  // Blanks around a name are ignored on both sides, Unicode ones included, and so is case:
  // "STRASSE" finds "Straße" because ß folds to ss. The match is on the whole name, so "Col2"
  // finds nothing, and neither does an empty name.
  const Case cases[] = {{"col", 0},      {"  COL\t", 0}, {"\xC3\xA9tang", 2}, {"STRASSE", 3},
                        {"puits", 4},    {"Col2", std::nullopt},           {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(_find_reference_point_index_by_name(points, c.name), c.index) << c.name;
}

}  // namespace
}  // namespace karvel
