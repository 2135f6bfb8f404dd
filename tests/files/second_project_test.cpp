// An independent check of the project file: golden texts and reader results
// written out by hand, and the path rules both ways on a real folder tree.
#include "files/json.h"
#include "files/project_file.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace karvel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- numbers and strings ------------------------------------------------------

struct DoubleCase {
  double value;
  const char* text;
};

// The rows sit on both sides of the two layout switches: 0.0001 is still positional while 1e-05
// takes an exponent, and 9999999999999998.0, the largest double below 1e16, is positional while
// 1e16 becomes 1e+16. A whole number keeps ".0", so it stays a float when read again.
TEST(SecondProjectNumbers, ShortestRoundTripLayout) {
  const DoubleCase cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {5.0, "5.0"},
      {20.0, "20.0"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-35.5, "-35.5"},
      {0.001, "0.001"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {1e-05, "1e-05"},
      {-1e-07, "-1e-07"},
      {1.5e-10, "1.5e-10"},
      {123456.789, "123456.789"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {123456789012345680.0, "1.2345678901234568e+17"},
      {1e22, "1e+22"},
      {1e100, "1e+100"},
      {-2.5e-300, "-2.5e-300"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {kNaN, "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_double_text(c.value), c.text) << c.text;
}

// Any double: the text reads back to the same bits, and its layout follows the
// decimal exponent of its first significant digit.
TEST(SecondProjectNumbers, RandomDoublesRoundTripInTheirLayout) {
  // A fixed seed gives the same draws on each run, so a failing value comes up again.
  std::mt19937_64 rng(20261221);
  // The positional form needs a point with a digit on both sides and has no needless leading zero:
  // "5.0" and "0.001" match, "5" and "05.0" do not.
  const std::regex positional(R"(-?(0|[1-9][0-9]*)\.[0-9]+)");
  // One nonzero digit stands before the point, a fraction may not end in zero, and the exponent
  // carries a sign and two or three digits: "1e-05" and "1.5e+16" match, "1.0e+16" and "1e-5" do
  // not.
  const std::regex exponent(R"(-?[1-9](\.[0-9]*[1-9])?e[+-][0-9]{2,3})");
  for (int i = 0; i < 20000; ++i) {
    double value;
    if (i % 2 == 0) {
      // Raw bit patterns reach subnormals and the extreme exponents, but only about 3 in 100 fall
      // between 1e-4 and 1e16, which is why the odd rounds draw their values differently.
      const std::uint64_t bits = rng();
      std::memcpy(&value, &bits, sizeof value);
    } else {  // the ordinary range, where the positional form applies
      // The shift leaves 53 bits, which a double holds exactly. The power of two runs from -100 to
      // 19, so values go up to about 4.7e21 and down well below 1e-4, crossing both layout
      // switches.
      value = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 120) - 100);
      if (rng() & 1) value = -value;
    }
    // Raw bits can also form NaN or an infinity. Those are written as words, which neither pattern
    // matches, so they are left to the table above.
    if (!std::isfinite(value)) continue;
    const std::string text = json_double_text(value);
    const double back = std::strtod(text.c_str(), nullptr);
    // Comparing bytes also tells -0.0 from 0.0, which == would treat as equal.
    ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
    const double magnitude = std::fabs(value);
    // Zero is named separately because it lies below 1e-4 and is still written positionally, as
    // "0.0" or "-0.0".
    const bool in_positional_range = value == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16);
    if (in_positional_range) {
      ASSERT_TRUE(std::regex_match(text, positional)) << text;
    } else {
      ASSERT_TRUE(std::regex_match(text, exponent)) << text;
    }
  }
}

struct StringCase {
  // A std::string with its own length, because one case holds a NUL in the middle.
  std::string in;
  // The expected text includes the surrounding quotes.
  const char* literal;
};

TEST(SecondProjectNumbers, StringEscapes) {
  const StringCase cases[] = {
      {"", R"("")"},
      {"a/b", R"("a/b")"},
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {"\x01\x0b\x1f", R"("\u0001\u000b\u001f")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"Entrée Ω 😀", "\"Entrée Ω 😀\""},
  };
  for (const auto& c : cases) EXPECT_EQ(json_string_literal(c.in), c.literal) << c.literal;
}

// ---- the written document ----------------------------------------------------

// The window state of one small project, held in lvalues for the snapshot.
struct State {
  // An empty optional is written as null, while an empty string is written as "", so the two stay
  // distinct in the document.
  std::optional<std::string> image_path;
  std::vector<GeoRefPoint> reference_points;
  std::optional<EntryPoint> entry_point;
  std::optional<ScaleInfo> scale_info;
  StationMap station_coords;
  std::vector<ManualSegment> manual_segments;
  // The defaults from here down are the values spelled out in kEmptyGolden; changing one means
  // changing that text as well.
  double zoom = 1.0;
  double offset_x = 20.0;
  double offset_y = 20.0;
  std::string trace_color_name = "Bleu";
  long long trace_width_px = 3;
  std::string topo_label_color_name = "Rouge";
  long long topo_label_font_size = 9;

  // The optional argument carries the integer spellings collected by the reader, so that a
  // coordinate read as 2 is written as 2 and not 2.0. States built by hand pass none, and their
  // coordinates come out as floats.
  std::string build(const ProjectIntegerTexts* integers = nullptr) const {
    // The values are matched by position. Neighbours such as zoom, offset_x and offset_y share a
    // type, so a swap would compile and show up only as a difference from the golden texts.
    ProjectSnapshot s{image_path,    reference_points, entry_point, scale_info, station_coords,
                      manual_segments, zoom,           offset_x,    offset_y,   trace_color_name,
                      trace_width_px, topo_label_color_name, topo_label_font_size, integers};
    return build_project_document(s);
  }
};

State small_state() {
  // Every value set here appears in kSmallGolden, so the two must be changed together. The numbers
  // are picked for their layout, not as plausible places: 1e16 and 1e-05 need exponents, and -0.0
  // must keep its sign.
  State s;
  s.image_path = "scans/topo.png";
  s.reference_points = {
      {"Entrée du gouffre", 0.1, 1e-05, 45.5, 5.0},
      {"Tête \"nord\"\\sud/est\t\x01\x1f", 1e16, 123456789012345680.0, -0.0, -1e-07},
      {"", 1e15, 0.0001, 1.5e16, 9999999999999998.0},
  };
  s.entry_point = EntryPoint{120.5, 80.0, 44.123456789, 6.000001};
  // The last distance is 0.1 + 0.2 on purpose: its nearest short spelling, 0.3, is a different
  // double, so the writer has to give all 17 digits.
  s.scale_info = ScaleInfo{10.0, 20.0, 110.0, 20.0, 10.0, 120.0, 10.0, 20.0, 12.5, 0.1 + 0.2};
  // The order of these calls matters. The document lists stations as they were first set, so
  // "Étoile" comes before "2", which a sorted container would not give.
  s.station_coords.set("0", {120.5, 80.0});
  s.station_coords.set("1", {130.25, 1e22});
  s.station_coords.set("Étoile", {kNaN, kInf});
  s.station_coords.set("2", {-kInf, 5e-324});
  s.manual_segments = {{"0", "1"}, {"1", "Étoile"}};
  s.zoom = 1.25;
  s.offset_x = -35.5;
  s.offset_y = 20.0;
  s.trace_color_name = "Vert";
  s.trace_width_px = 4;
  s.topo_label_color_name = "Bleu";
  s.topo_label_font_size = 12;
  return s;
}

const char* const kSmallGolden = R"JSON({
  "image_path": "scans/topo.png",
  "reference_points": [
    {
      "name": "Entrée du gouffre",
      "x": 0.1,
      "y": 1e-05,
      "lat": 45.5,
      "lon": 5.0
    },
    {
      "name": "Tête \"nord\"\\sud/est\t\u0001\u001f",
      "x": 1e+16,
      "y": 1.2345678901234568e+17,
      "lat": -0.0,
      "lon": -1e-07
    },
    {
      "name": "",
      "x": 1000000000000000.0,
      "y": 0.0001,
      "lat": 1.5e+16,
      "lon": 9999999999999998.0
    }
  ],
  "entry_point": {
    "x": 120.5,
    "y": 80.0,
    "lat": 44.123456789,
    "lon": 6.000001
  },
  "scale_info": {
    "x_h1": 10.0,
    "y_h1": 20.0,
    "x_h2": 110.0,
    "y_h2": 20.0,
    "x_v1": 10.0,
    "y_v1": 120.0,
    "x_v2": 10.0,
    "y_v2": 20.0,
    "distance_x_m": 12.5,
    "distance_y_m": 0.30000000000000004
  },
  "station_coords": {
    "0": [
      120.5,
      80.0
    ],
    "1": [
      130.25,
      1e+22
    ],
    "Étoile": [
      NaN,
      Infinity
    ],
    "2": [
      -Infinity,
      5e-324
    ]
  },
  "manual_segments": [
    {
      "dep": "0",
      "arr": "1"
    },
    {
      "dep": "1",
      "arr": "Étoile"
    }
  ],
  "view": {
    "zoom": 1.25,
    "offset_x": -35.5,
    "offset_y": 20.0
  },
  "display_preferences": {
    "trace_color_name": "Vert",
    "trace_width_px": 4,
    "topo_label_color_name": "Bleu",
    "topo_label_font_size": 12
  }
})JSON";

// Nothing is left out when a project is empty: absent values are null, and empty collections stay
// on one line as [] or {}.
const char* const kEmptyGolden = R"JSON({
  "image_path": null,
  "reference_points": [],
  "entry_point": null,
  "scale_info": null,
  "station_coords": {},
  "manual_segments": [],
  "view": {
    "zoom": 1.0,
    "offset_x": 20.0,
    "offset_y": 20.0
  },
  "display_preferences": {
    "trace_color_name": "Bleu",
    "trace_width_px": 3,
    "topo_label_color_name": "Rouge",
    "topo_label_font_size": 9
  }
})JSON";

// The comparison is on the whole text, so a change in blanks, member order or number layout fails
// here.
TEST(SecondProjectWrite, SmallStateToTheByte) { EXPECT_EQ(small_state().build(), kSmallGolden); }

TEST(SecondProjectWrite, EmptyStateToTheByte) { EXPECT_EQ(State{}.build(), kEmptyGolden); }

// ---- reading ----------------------------------------------------------------

bool same_double(double a, double b) {
  // NaN does not equal itself, so two NaNs are accepted as the same before == is asked.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // 0.0 == -0.0 is true, so the sign bit is compared too.
  return a == b && std::signbit(a) == std::signbit(b);
}

// The window state that a read document gives, with the view and preferences
// that a window would hold afterwards (supplied by the test).
State state_from(const ProjectData& d) {
  // The view and preferences keep State's defaults here. In ProjectData they are optional, and the
  // sizes may hold a float, so each test decides what follows from them.
  State s;
  s.image_path = d.image_path;
  s.reference_points = d.reference_points;
  s.entry_point = d.entry_point;
  s.scale_info = d.scale_info;
  s.station_coords = d.station_coords;
  s.manual_segments = d.manual_segments;
  return s;
}

TEST(SecondProjectRead, GoldenReadsBackToTheSameBytes) {
  const ProjectData d = parse_project_document(kSmallGolden);
  // A fatal check, since the lines below index into the list.
  ASSERT_EQ(d.reference_points.size(), 3u);
  EXPECT_EQ(d.reference_points[0].name, "Entrée du gouffre");
  EXPECT_EQ(d.reference_points[1].name, "Tête \"nord\"\\sud/est\t\x01\x1f");
  EXPECT_TRUE(same_double(d.reference_points[1].lat, -0.0));
  EXPECT_TRUE(same_double(d.reference_points[1].y, 123456789012345680.0));
  // Names come back in document order, which lets the rebuilt text match byte for byte.
  EXPECT_EQ(d.station_coords.names(), (std::vector<std::string>{"0", "1", "Étoile", "2"}));
  EXPECT_TRUE(std::isnan(d.station_coords.find("Étoile")->x));
  EXPECT_TRUE(same_double(d.station_coords.find("2")->x, -kInf));
  EXPECT_TRUE(same_double(d.station_coords.find("2")->y, 5e-324));
  // The optionals are dereferenced below, so the test stops here if one is empty.
  ASSERT_TRUE(d.zoom && d.offset_x && d.offset_y);
  EXPECT_EQ(*d.zoom, 1.25);
  EXPECT_EQ(*d.offset_x, -35.5);
  EXPECT_EQ(d.trace_color_name, std::optional<std::string>("Vert"));
  ASSERT_TRUE(d.trace_width_px.has_value());
  // std::get throws if the variant holds the other type, so this also checks that a width written
  // as 4 was read as an integer and not as 4.0.
  EXPECT_EQ(std::get<long long>(*d.trace_width_px), 4);

  State s = state_from(d);
  s.zoom = *d.zoom;
  s.offset_x = *d.offset_x;
  s.offset_y = *d.offset_y;
  s.trace_color_name = "Vert";
  s.trace_width_px = 4;
  s.topo_label_color_name = "Bleu";
  s.topo_label_font_size = 12;
  // The read document is written again with the reader's integer texts. Equal bytes show that
  // reading lost nothing the writer puts out.
  EXPECT_EQ(s.build(&d.integer_texts), kSmallGolden);
}

// Members in another order, on one line, with members the program does not know,
// integers where the program writes floats, and shots whose members are in
// another order or carry more than "dep" and "arr".
const char* const kShuffled =
    "{\"display_preferences\":{\"topo_label_font_size\":13,\"trace_color_name\":\"bleu\",\"extra\":1,"
    "\"topo_label_color_name\":\"Noir\",\"trace_width_px\":4.5},"
    "\"view\":{\"offset_y\":\" 7.5 \",\"zoom\":100,\"offset_x\":NaN},"
    "\"unknown\":[1,2,{\"a\":null}],"
    "\"manual_segments\":[{\"arr\":\"1\",\"dep\":\"0\"},{\"dep\":\"1\",\"arr\":\"\\u00c9toile\",\"note\":\"\\ud83d\\ude00\"}],"
    "\"station_coords\":{\"1\":[3,4.5],\"0\":[-2e308,1E2],\"\\u00c9toile\":[-0,0.5e1]},"
    "\"scale_info\":null,\"entry_point\":{},"
    "\"reference_points\":[{\"lon\":5,\"lat\":45.5,\"y\":2,\"x\":123456789012345678901234567890,\"name\":\"Gouffre \\/ \\u03a9\"}],"
    "\"image_path\":\"\"}";

TEST(SecondProjectRead, OtherOrderAndLayout) {
  const ProjectData d = parse_project_document(kShuffled);
  // An empty image path is kept as an empty string here; the path rules further down are what turn
  // it into no image.
  EXPECT_EQ(d.image_path, std::optional<std::string>(""));
  ASSERT_EQ(d.reference_points.size(), 1u);
  const GeoRefPoint& p = d.reference_points[0];
  EXPECT_EQ(p.name, "Gouffre / Ω");
  // The 30-digit integer is rounded to a double for use, yet its digits survive in the integer
  // texts and are written back in full below.
  EXPECT_EQ(p.x, 123456789012345678901234567890.0);
  EXPECT_EQ(p.y, 2.0);
  EXPECT_EQ(p.lat, 45.5);
  EXPECT_EQ(p.lon, 5.0);
  // An empty object counts as no entry point. One with some of its members missing is refused
  // instead, as in RefusedDocuments.
  EXPECT_FALSE(d.entry_point.has_value());
  EXPECT_FALSE(d.scale_info.has_value());
  EXPECT_EQ(d.station_coords.names(), (std::vector<std::string>{"1", "0", "Étoile"}));
  EXPECT_EQ(*d.station_coords.find("1"), (Point{3.0, 4.5}));
  // -2e308 is beyond the range of a double and becomes -Infinity; the document is still accepted.
  EXPECT_TRUE(same_double(d.station_coords.find("0")->x, -kInf));
  EXPECT_EQ(d.station_coords.find("0")->y, 100.0);
  EXPECT_EQ(d.station_coords.find("Étoile")->y, 5.0);
  EXPECT_EQ(d.manual_segments, (std::vector<ManualSegment>{{"0", "1"}, {"1", "Étoile"}}));
  ASSERT_TRUE(d.zoom.has_value());
  EXPECT_EQ(*d.zoom, 100.0);  // brought within the limits by the window, not here
  // The document gives NaN for this offset. A view value that is not finite is dropped, unlike a
  // station coordinate.
  EXPECT_FALSE(d.offset_x.has_value());
  ASSERT_TRUE(d.offset_y.has_value());
  // A view number may also come as a string with blanks around it, here " 7.5 ".
  EXPECT_EQ(*d.offset_y, 7.5);
  // The name is handed over as spelled, in lower case; the reader does not match it against known
  // colours.
  EXPECT_EQ(d.trace_color_name, std::optional<std::string>("bleu"));
  EXPECT_EQ(d.topo_label_color_name, std::optional<std::string>("Noir"));
  ASSERT_TRUE(d.trace_width_px && d.topo_label_font_size);
  // Sizes keep the kind of number found in the document: 4.5 arrives as a double and 13 as an
  // integer.
  EXPECT_EQ(std::get<double>(*d.trace_width_px), 4.5);
  EXPECT_EQ(std::get<long long>(*d.topo_label_font_size), 13);

  // Saved again: integers stay integers (an integer -0 is 0), floats are floats,
  // each shot keeps its own members in its own order, unknown members are gone.
  State s = state_from(d);
  // The test supplies the view and sizes. The colour names are not copied, so State's own "Bleu"
  // and "Rouge" appear below, not the "bleu" and "Noir" that were read.
  s.zoom = 8.0;
  s.offset_x = 20.0;
  s.offset_y = 7.5;
  s.topo_label_font_size = 12;
  s.trace_width_px = 4;
  // Integer or float is decided for each number, not for each pair: [3,4.5] comes back as 3 and
  // 4.5. Floats are laid out afresh, so 1E2 becomes 100.0 and 0.5e1 becomes 5.0.
  EXPECT_EQ(s.build(&d.integer_texts), R"JSON({
  "image_path": "",
  "reference_points": [
    {
      "name": "Gouffre / Ω",
      "x": 123456789012345678901234567890,
      "y": 2,
      "lat": 45.5,
      "lon": 5
    }
  ],
  "entry_point": null,
  "scale_info": null,
  "station_coords": {
    "1": [
      3,
      4.5
    ],
    "0": [
      -Infinity,
      100.0
    ],
    "Étoile": [
      0,
      5.0
    ]
  },
  "manual_segments": [
    {
      "arr": "1",
      "dep": "0"
    },
    {
      "dep": "1",
      "arr": "Étoile",
      "note": "😀"
    }
  ],
  "view": {
    "zoom": 8.0,
    "offset_x": 20.0,
    "offset_y": 7.5
  },
  "display_preferences": {
    "trace_color_name": "Bleu",
    "trace_width_px": 4,
    "topo_label_color_name": "Rouge",
    "topo_label_font_size": 12
  }
})JSON");
}

TEST(SecondProjectRead, RepeatedMembersTakeTheLastValueAtTheFirstPlace) {
  const ProjectData d = parse_project_document(
      "{\"image_path\": \"first\", \"station_coords\": {\"a\": [1.0, 2.0], \"b\": [3.0, 4.0], "
      "\"a\": [5.0, 6.0]}, \"manual_segments\": [{\"dep\": \"x\", \"arr\": \"y\", \"dep\": \"z\"}], "
      "\"image_path\": \"second\"}");
  EXPECT_EQ(d.image_path, std::optional<std::string>("second"));
  // Setting "a" a second time, after "b", replaces its point with (5, 6) but does not move it to
  // the end.
  EXPECT_EQ(d.station_coords.names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(*d.station_coords.find("a"), (Point{5.0, 6.0}));
  EXPECT_EQ(d.manual_segments, (std::vector<ManualSegment>{{"z", "y"}}));
}

// An escaped NUL is a character like any other: kept inside names and keys, and
// escaped again on the way out.
TEST(SecondProjectRead, EscapedNulSurvivesTheRoundTrip) {
  const ProjectData d = parse_project_document(
      "{\"station_coords\": {\"a\\u0000b\": [1.5, 2.5]}, \"reference_points\": "
      "[{\"name\": \"n\\u0000\", \"x\": 0.5, \"y\": 0.5, \"lat\": 0.5, \"lon\": 0.5}]}");
  // The s suffix keeps the whole literal; without it the string would end at the NUL and the
  // comparison would be with "a".
  EXPECT_EQ(d.station_coords.names(), (std::vector<std::string>{"a\0b"s}));
  ASSERT_EQ(d.reference_points.size(), 1u);
  EXPECT_EQ(d.reference_points[0].name, "n\0"s);
  const std::string text = state_from(d).build(&d.integer_texts);
  EXPECT_NE(text.find("\"a\\u0000b\": ["), std::string::npos) << text;
  EXPECT_NE(text.find("\"name\": \"n\\u0000\","), std::string::npos) << text;
}

TEST(SecondProjectRead, EmptyObjectAndBlanksGiveAnEmptyProject) {
  // A missing member and a null one give the same result for the image path and entry point. Line
  // breaks, tabs and blanks may stand around the object and inside it.
  for (const char* text : {"{}", " \r\n\t{ }\r\n ", "{\"image_path\": null, \"entry_point\": null}"}) {
    const ProjectData d = parse_project_document(text);
    EXPECT_FALSE(d.image_path.has_value()) << text;
    EXPECT_TRUE(d.reference_points.empty());
    EXPECT_FALSE(d.entry_point || d.scale_info);
    EXPECT_TRUE(d.station_coords.empty());
    EXPECT_TRUE(d.manual_segments.empty());
    // The reader leaves these empty and does not fill in defaults, so the caller can tell a
    // missing view from a stored one.
    EXPECT_FALSE(d.zoom || d.offset_x || d.offset_y);
    EXPECT_FALSE(d.trace_color_name || d.topo_label_color_name);
    EXPECT_FALSE(d.trace_width_px || d.topo_label_font_size);
  }
}

TEST(SecondProjectRead, TokensAreNumbersInRecords) {
  // The members are out of order, so this also shows that they are matched by name. NaN and the
  // infinities are kept as coordinates, whereas the view drops them.
  const ProjectData d = parse_project_document(
      "{\"entry_point\": {\"y\": Infinity, \"x\": NaN, \"lat\": -Infinity, \"lon\": -0.0}}");
  ASSERT_TRUE(d.entry_point.has_value());
  EXPECT_TRUE(std::isnan(d.entry_point->x));
  EXPECT_TRUE(same_double(d.entry_point->y, kInf));
  EXPECT_TRUE(same_double(d.entry_point->lat, -kInf));
  EXPECT_TRUE(same_double(d.entry_point->lon, -0.0));
}

struct ViewCase {
  const char* member;  // the JSON value of "zoom"
  std::optional<double> zoom;
};

TEST(SecondProjectRead, ViewValues) {
  // A zoom that cannot be used costs only that value, not the document. Strings are read as
  // numbers when they hold one, so "\"-1e1\"" gives -10, but "nan" and "inf" in quotes give
  // nothing. 2e308 overflows to infinity and is dropped as well.
  const ViewCase cases[] = {
      {"2", 2.0},        {"0", 0.0},          {"-3", -3.0},     {"100", 100.0},  {"1.5e0", 1.5},
      {"\"2.5\"", 2.5},  {"\" 3 \"", 3.0},    {"\"-1e1\"", -10.0}, {"NaN", std::nullopt},
      {"Infinity", std::nullopt}, {"-Infinity", std::nullopt}, {"2e308", std::nullopt},
      {"\"abc\"", std::nullopt},  {"\"\"", std::nullopt},      {"\"nan\"", std::nullopt},
      {"\"inf\"", std::nullopt},
  };
  for (const auto& c : cases) {
    // The member text goes in without quotes, so a case that means a JSON string brings its own.
    const std::string text = std::string("{\"view\": {\"zoom\": ") + c.member + "}}";
    const ProjectData d = parse_project_document(text);
    EXPECT_EQ(d.zoom, c.zoom) << c.member;
    EXPECT_FALSE(d.offset_x.has_value());
  }
}

TEST(SecondProjectRead, RefusedDocuments) {
  // The cases run from bad bytes and characters, through number and document syntax, to members of
  // the wrong shape. Entries with a NUL need the s suffix, or they would be cut short and test
  // something else. A point with a missing or extra member is refused, while a shot may carry
  // extras but not lack "dep" or "arr".
  const std::string refused[] = {
      "",
      "   \n",
      "\xEF\xBB\xBF{}",
      "{\"image_path\": \"\xC3\x28\"}",
      "{\"image_path\": \"\xED\xA0\x80\"}",
      "{}\0"s,
      "{\"image_path\": \"a\0b\"}"s,
      "{\"image_path\": \"a\tb\"}",
      "{\"image_path\": \"\\ud800\"}",
      "{\"image_path\": \"\\udc00\\ud83d\"}",
      "{\"view\": {\"zoom\": Inf}}",
      "{\"view\": {\"zoom\": -NaN}}",
      "{\"view\": {\"zoom\": nan}}",
      "{\"view\": {\"zoom\": 01}}",
      "{\"view\": {\"zoom\": 1.}}",
      "{\"view\": {\"zoom\": .5}}",
      "{\"view\": {\"zoom\": +1}}",
      "{} {}",
      "{}x",
      "{\"image_path\": null,}",
      "// note\n{}",
      "{'image_path': null}",
      "{\"image_path\": null",
      "[]",
      "5",
      "null",
      "\"text\"",
      "{\"image_path\": 5}",
      "{\"reference_points\": null}",
      "{\"reference_points\": {}}",
      "{\"reference_points\": [{\"name\": \"a\", \"x\": 1, \"y\": 2, \"lat\": 3}]}",
      "{\"reference_points\": [{\"name\": \"a\", \"x\": 1, \"y\": 2, \"lat\": 3, \"lon\": 4, \"z\": 5}]}",
      "{\"reference_points\": [{\"name\": 1, \"x\": 1, \"y\": 2, \"lat\": 3, \"lon\": 4}]}",
      "{\"reference_points\": [{\"name\": \"a\", \"x\": \"1\", \"y\": 2, \"lat\": 3, \"lon\": 4}]}",
      "{\"reference_points\": [[\"a\", 1, 2, 3, 4]]}",
      "{\"entry_point\": {\"x\": 1, \"y\": 2, \"lat\": 3}}",
      "{\"entry_point\": []}",
      "{\"scale_info\": {\"x_h1\": 1}}",
      "{\"station_coords\": []}",
      "{\"station_coords\": {\"a\": [1, 2, 3]}}",
      "{\"station_coords\": {\"a\": [1]}}",
      "{\"station_coords\": {\"a\": [1, \"2\"]}}",
      "{\"station_coords\": {\"a\": {\"x\": 1, \"y\": 2}}}",
      "{\"manual_segments\": {}}",
      "{\"manual_segments\": [\"0\"]}",
      "{\"manual_segments\": [{\"dep\": \"0\"}]}",
      "{\"manual_segments\": [{\"dep\": 0, \"arr\": \"1\"}]}",
      "{\"view\": []}",
      "{\"display_preferences\": []}",
  };
  for (const auto& text : refused) {
    try {
      (void)parse_project_document(text);
      // This failure is not fatal, so the loop goes on and one run lists each document that was
      // wrongly accepted.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::runtime_error& e) {
      // The caught exception must also carry a message. An exception of another type is not caught
      // here and fails the test.
      EXPECT_STRNE(e.what(), "") << text;
    }
  }
}

// Members that a shot carries besides "dep" and "arr" come back in their own
// layout, nested values included.
TEST(SecondProjectRead, ShotExtrasAreWrittenBackInTheirLayout) {
  const ProjectData d = parse_project_document(
      "{\"manual_segments\": [{\"dep\": \"0\", \"arr\": \"1\", \"len\": 1.0, \"big\": 10000000000000000, "
      "\"f\": 1e16, \"n\": [1, {}, [], {\"k\": \"v\"}], \"t\": true, \"z\": null}]}");
  // The six extra members take no part in this comparison: the shot equals a plain pair of "0" and
  // "1".
  ASSERT_EQ(d.manual_segments, (std::vector<ManualSegment>{{"0", "1"}}));
  const State s = state_from(d);
  const std::string text = s.build(&d.integer_texts);
  // The piece starts with the indent of "manual_segments" and ends after its comma, so it pins the
  // nesting depth too. The number 10000000000000000 stays an integer with all its digits, while
  // 1e16 is a float and becomes 1e+16.
  const std::string expected = R"JSON(  "manual_segments": [
    {
      "dep": "0",
      "arr": "1",
      "len": 1.0,
      "big": 10000000000000000,
      "f": 1e+16,
      "n": [
        1,
        {},
        [],
        {
          "k": "v"
        }
      ],
      "t": true,
      "z": null
    }
  ],
)JSON";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
}

// Nesting far beyond any project's must be refused, not overflow the stack.
TEST(SecondProjectRead, DeepNestingIsRefused) {
  // The brackets sit in a member the program does not know, which shows that skipped values are
  // held to the depth limit too.
  const std::string deep = "{\"unknown\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_THROW((void)parse_project_document(deep), std::runtime_error);
  // A hundred levels must still be read, so the limit has to lie above that and below 100000.
  const std::string shallow = "{\"unknown\": " + std::string(100, '[') + std::string(100, ']') + "}";
  EXPECT_NO_THROW((void)parse_project_document(shallow));
}

// ---- path rules ----------------------------------------------------------------

TEST(SecondProjectPaths, ProjectFolder) {
  // Read at run time, because the answers for relative paths depend on where the test is started.
  const std::string cwd = fs::current_path().string();
  EXPECT_EQ(_project_dir("/w/proj/p.json"), "/w/proj");
  // Dots, parent steps and doubled slashes are resolved before the last part is cut off:
  // /w/./proj/sub/../p.json becomes /w/proj/p.json, which leaves /w/proj.
  EXPECT_EQ(_project_dir("/w/./proj/sub/../p.json"), "/w/proj");
  EXPECT_EQ(_project_dir("/w//proj///p.json"), "/w/proj");
  EXPECT_EQ(_project_dir("/p.json"), "/");
  // The closing slash is dropped first, so "proj" is taken as the file name and its parent is the
  // answer.
  EXPECT_EQ(_project_dir("/w/proj/"), "/w");
  EXPECT_EQ(_project_dir("p.json"), cwd);
  EXPECT_EQ(_project_dir("rel/p.json"), cwd + "/rel");
  EXPECT_EQ(_project_dir("./rel/../p.json"), cwd);
}

struct SaveCase {
  std::optional<std::string> image;
  const char* project;
  // The text that goes into the document, or nothing when there is no image.
  std::optional<std::string> stored;
};

TEST(SecondProjectPaths, SaveRule) {
  // An image inside the project folder is stored relative to it; one outside keeps only its file
  // name. The test has to be made on whole path parts: "/w/proj2" starts with the text "/w/proj"
  // but is outside, and "..scans" starts with two dots but is an ordinary folder inside.
  const SaveCase cases[] = {
      {std::nullopt, "/w/proj/p.json", std::nullopt},
      {"", "/w/proj/p.json", std::nullopt},
      {"/w/proj/photo.png", "/w/proj/p.json", "photo.png"},
      {"/w/proj/scans/photo.png", "/w/proj/p.json", "scans/photo.png"},
      {"/w/proj/a/./b//photo.png", "/w/proj/p.json", "a/b/photo.png"},
      {"/w/proj/scans/../photo.png", "/w/proj/p.json", "photo.png"},
      {"/w/other/photo.png", "/w/proj/p.json", "photo.png"},
      {"/w/photo.png", "/w/proj/p.json", "photo.png"},
      // a sibling whose name extends the project folder's is still outside it
      {"/w/proj2/photo.png", "/w/proj/p.json", "photo.png"},
      {"/w/pro/photo.png", "/w/proj/p.json", "photo.png"},
      {"/photo.png", "/w/proj/p.json", "photo.png"},
      {"/w/proj/..scans/photo.png", "/w/proj/p.json", "..scans/photo.png"},
      {"/w/proj/scans/photo.png", "/w/proj/./sub/../p.json", "scans/photo.png"},
      {"/x/y.png", "/p.json", "x/y.png"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(_image_path_for_project_save(c.image, c.project), c.stored)
        << (c.image ? *c.image : "<none>") << " for " << c.project;

  // Relative paths are taken from the current folder, on both sides.
  const std::string cwd = fs::current_path().string();
  // The relative image becomes a path under the current folder, which is also the project folder
  // here, so the stored path equals the input. The next check turns the two sides round.
  EXPECT_EQ(_image_path_for_project_save(std::string("scans/photo.png"), cwd + "/p.json"),
            std::optional<std::string>("scans/photo.png"));
  EXPECT_EQ(_image_path_for_project_save(cwd + "/scans/photo.png", "p.json"),
            std::optional<std::string>("scans/photo.png"));
}

// Each test gets its own folder tree on disk, because the load rule depends on which files exist,
// not on the text of the path alone.
class SecondProjectLoadRule : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/second_project_XXXXXX";
    // A fatal failure in SetUp keeps the test body from running without its folder.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    proj_ = root_ + "/proj";
    fs::create_directories(proj_ + "/scans");
    // A folder with an image's name, to show that existing is not enough: the path must lead to a
    // file.
    fs::create_directories(proj_ + "/folder.png");
    fs::create_directories(root_ + "/elsewhere");
    touch(proj_ + "/photo.png");
    touch(proj_ + "/scans/s.png");
    touch(root_ + "/elsewhere/abs.png");
    fs::create_symlink(proj_ + "/photo.png", proj_ + "/link.png");
    // The target does not exist; the link can be created all the same and must later count as
    // missing.
    fs::create_symlink(proj_ + "/nothing.png", proj_ + "/dead.png");
  }
  void TearDown() override {
    std::error_code ec;
    // The form with an error code does not throw, so a failed clean-up cannot fail the test.
    fs::remove_all(root_, ec);
  }
  // One letter is enough content, since the load rule is tested on paths and the files need not be
  // real images.
  static void touch(const std::string& path) { std::ofstream(path) << "x"; }

  std::string root_;
  std::string proj_;
};

TEST_F(SecondProjectLoadRule, Table) {
  const std::string project = proj_ + "/p.json";
  struct Case {
    std::optional<std::string> stored;
    std::optional<std::string> found;
  };
  // The stored path is tried from the project folder, and failing that its bare file name beside
  // the project. So gone/photo.png is found as proj/photo.png, but gone/abs.png is not found, as
  // the project folder has no abs.png. For the bare name a backslash separates too, which covers
  // paths saved on Windows. A link is returned under its own name, not its target's.
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"photo.png", proj_ + "/photo.png"},
      {"./photo.png", proj_ + "/photo.png"},
      {"scans/s.png", proj_ + "/scans/s.png"},
      {"scans//./s.png", proj_ + "/scans/s.png"},
      // moved beside the project since it was saved
      {"scans/photo.png", proj_ + "/photo.png"},
      {"scans\\photo.png", proj_ + "/photo.png"},
      {"C:\\Users\\me\\topo\\photo.png", proj_ + "/photo.png"},
      {"../elsewhere/abs.png", root_ + "/elsewhere/abs.png"},
      {root_ + "/elsewhere/./abs.png", root_ + "/elsewhere/abs.png"},
      {root_ + "/gone/photo.png", proj_ + "/photo.png"},
      {root_ + "/gone/abs.png", std::nullopt},
      {"link.png", proj_ + "/link.png"},
      {"dead.png", std::nullopt},
      {"missing.png", std::nullopt},
      {"folder.png", std::nullopt},
      {"scans", std::nullopt},
      {"scans/", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(_resolve_project_image_path(c.stored, project), c.found) << (c.stored ? *c.stored : "<none>");
}

// A backslash is no separator here: a drawing whose file name holds one is
// stored under that name and found again.
TEST_F(SecondProjectLoadRule, BackslashInAFileName) {
  // Cutting the name at its backslash would lead to b.png, which does not exist, so the load must
  // try the stored text whole.
  touch(proj_ + "/scans/a\\b.png");
  const auto stored = _image_path_for_project_save(proj_ + "/scans/a\\b.png", proj_ + "/p.json");
  EXPECT_EQ(stored, std::optional<std::string>("scans/a\\b.png"));
  EXPECT_EQ(_resolve_project_image_path(stored, proj_ + "/p.json"),
            std::optional<std::string>(proj_ + "/scans/a\\b.png"));
}

TEST_F(SecondProjectLoadRule, SavedPathResolvesAfterTheFolderMoves) {
  const std::string stored = *_image_path_for_project_save(proj_ + "/scans/s.png", proj_ + "/p.json");
  EXPECT_EQ(stored, "scans/s.png");
  const std::string moved = root_ + "/moved";
  // After the rename nothing is left at the old place, so the image can be found only through the
  // new project path. The new folder is still under root_, so TearDown removes it.
  fs::rename(proj_, moved);
  EXPECT_EQ(_resolve_project_image_path(stored, moved + "/p.json"),
            std::optional<std::string>(moved + "/scans/s.png"));
}

TEST_F(SecondProjectLoadRule, RelativeProjectPath) {
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process, so both lookups are made between this change
  // and the one that undoes it.
  fs::current_path(root_);
  const auto found = _resolve_project_image_path(std::string("scans/s.png"), "proj/p.json");
  const auto elsewhere = _resolve_project_image_path(std::string("abs.png"), "elsewhere/p.json");
  // Restored before TearDown deletes root_; otherwise the process would be left in a removed
  // folder, and later tests that ask for the current one would fail.
  fs::current_path(before);
  // The project path was relative, but the result is absolute and so still holds after the current
  // folder has changed back.
  EXPECT_EQ(found, std::optional<std::string>(proj_ + "/scans/s.png"));
  EXPECT_EQ(elsewhere, std::optional<std::string>(root_ + "/elsewhere/abs.png"));
}

}  // namespace
}  // namespace karvel
