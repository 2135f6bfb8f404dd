/*
 * Checks how a project document is written, read back and refused, and how the path of its drawing
 * is stored and found again. The document tests fill a State, whose document() builds the text,
 * and from() turns parsed data into a State again. To write loaded integers and shots back as they
 * were read, a test must also point kept at the parsed integer_texts, since from() leaves it null.
 * The path tests work on a folder tree made afresh under /tmp for each test and removed after it,
 * because the load rule depends on which files exist.
 */
#include "files/project_file.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/files/network_fixture.h"

namespace karvel {
namespace {

namespace fs = std::filesystem;

// The window's state as a save takes it.
struct State {
  std::optional<std::string> image_path;
  std::vector<GeoRefPoint> reference_points;
  std::optional<EntryPoint> entry_point;
  std::optional<ScaleInfo> scale_info;
  StationMap station_coords;
  std::vector<ManualSegment> manual_segments;
  // from() falls back to these same values when a document has no view members, so change both
  // together.
  double zoom = 1.0, offset_x = 20.0, offset_y = 20.0;
  std::string trace_color = "Bleu";
  long long width = 3;
  std::string label_color = "Rouge";
  long long size = 9;
  // Borrowed, not owned: the ProjectData it points into must still be alive when document() runs.
  // Null suits a state with no loaded document behind it.
  const ProjectIntegerTexts* kept = nullptr;

  // The braces fill the argument by position. Neighbours such as zoom, offset_x and offset_y share
  // a type, so a swapped pair would compile and be written under the wrong names.
  std::string document() const {
    return build_project_document({image_path, reference_points, entry_point, scale_info, station_coords,
                                   manual_segments, zoom, offset_x, offset_y, trace_color, width, label_color, size,
                                   kept});
  }
};

// Width, size and kept are not carried over and stay at 3, 9 and null. In ProjectData the first
// two may hold an integer, a float, a text or null, so a test that needs them sets them itself.
State from(const ProjectData& d) {
  State s;
  s.image_path = d.image_path;
  s.reference_points = d.reference_points;
  s.entry_point = d.entry_point;
  s.scale_info = d.scale_info;
  s.station_coords = d.station_coords;
  s.manual_segments = d.manual_segments;
  s.zoom = d.zoom.value_or(1.0);
  s.offset_x = d.offset_x.value_or(20.0);
  s.offset_y = d.offset_y.value_or(20.0);
  s.trace_color = d.trace_color_name.value_or("Bleu");
  s.label_color = d.topo_label_color_name.value_or("Rouge");
  return s;
}

State small_state() {
  const testing::Network n = testing::small_network();
  State s;
  s.image_path = "scans/Grotte du Loup.v2.jpg";
  // The second point gathers awkward values: quotes that need escaping, a negative zero, and two
  // numbers that are written with an exponent, -1e-05 and 1e16.
  s.reference_points = {{"Col de l'Entrée", 900.5, 100.25, 45.001, 5.001}, {"Pic \"Sud\"", 0.0, -0.0, -1e-05, 1e16}};
  s.entry_point = n.entry;
  s.scale_info = n.scale;
  s.station_coords = n.stations;
  s.manual_segments = n.segments;
  s.zoom = 1.5;
  s.offset_x = -12.75;
  s.offset_y = 20.0;
  s.trace_color = "Vert";
  s.width = 4;
  s.label_color = "Bleu";
  s.size = 12;
  return s;
}

TEST(ProjectDocument, GoldenText) {
  // The whole text is compared, so member order, indentation and number layout all count. The data
  // folder comes from KARVEL_TEST_DATA, or else is relative to the current folder. A file that
  // can't be opened reads as empty text and shows up here as a mismatch.
  EXPECT_EQ(small_state().document(), testing::read_data_file("small_project.json"));
}

TEST(ProjectDocument, EmptyStateKeepsEveryMember) {
  State s;
  // With nothing loaded, the image, entrance and scale are written as null, while the lists and
  // the station object are written empty.
  EXPECT_EQ(s.document(),
            "{\n  \"image_path\": null,\n  \"reference_points\": [],\n  \"entry_point\": null,\n"
            "  \"scale_info\": null,\n  \"station_coords\": {},\n  \"manual_segments\": [],\n  \"view\": {\n"
            "    \"zoom\": 1.0,\n    \"offset_x\": 20.0,\n    \"offset_y\": 20.0\n  },\n"
            "  \"display_preferences\": {\n    \"trace_color_name\": \"Bleu\",\n    \"trace_width_px\": 3,\n"
            "    \"topo_label_color_name\": \"Rouge\",\n    \"topo_label_font_size\": 9\n  }\n}");
}

TEST(ProjectDocument, ReadsBackAndWritesTheSameBytes) {
  const std::string first = small_state().document();
  const ProjectData d = parse_project_document(first);
  State again = from(d);
  // from() leaves width and size at their defaults, so the values used by small_state() are put
  // back by hand before the bytes are compared.
  again.width = 4;
  again.size = 12;
  again.kept = &d.integer_texts;
  EXPECT_EQ(again.document(), first);
  EXPECT_EQ(d.reference_points[0].name, "Col de l'Entrée");
  // The -0.0 was written as a float, so its sign survives the round trip. An integer -0 loses it,
  // as the next test but one shows.
  EXPECT_TRUE(std::signbit(d.reference_points[1].y));
  EXPECT_EQ(d.station_coords.names(), (std::vector<std::string>{"0", "1", "2", "A&1"}));
}

TEST(ProjectDocument, IntegersStayIntegersWhileTheirValueHolds) {
  const std::string text = R"({"image_path": "p.png", "entry_point": {"lat": 45, "lon": 5.5, "x": 400, "y": -0},
    "station_coords": {"0": [400, 600.0], "1": [123456789012345678901234567890, 2]},
    "reference_points": [{"name": "A", "x": 1, "y": 2, "lat": 3, "lon": 4}],
    "scale_info": {"x_h1": 100, "y_h1": 500, "x_h2": 300, "y_h2": 500, "x_v1": 100, "y_v1": 500,
                   "x_v2": 100, "y_v2": 300, "distance_x_m": 20, "distance_y_m": 20.5},
    "view": {"zoom": 2, "offset_x": "3.5", "offset_y": 7}})";
  // The sample mixes integer and float tokens within one object, and even within one station, so
  // each number has to remember its own form: station "0" must come back as 400 and 600.0.
  const ProjectData d = parse_project_document(text);
  EXPECT_FALSE(std::signbit(d.entry_point->y));  // the integer -0 is a plain zero
  State s = from(d);
  s.kept = &d.integer_texts;
  const std::string out = s.document();
  // The comma or newline that ends a fragment is part of the check: "400," can't match "400.0,".
  // View numbers don't keep their integer form, so zoom 2 is written as 2.0, and the text "3.5"
  // comes back as a number.
  for (const char* expected :
       {"\"x\": 400,", "\"y\": 0,", "\"lat\": 45,", "\"lon\": 5.5\n", "      400,\n      600.0\n",
        "      123456789012345678901234567890,\n      2\n", "\"x\": 1,", "\"lon\": 4\n", "\"x_h1\": 100,",
        "\"distance_y_m\": 20.5\n", "\"zoom\": 2.0,", "\"offset_x\": 3.5,", "\"offset_y\": 7.0\n"}) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
  }
  // A value changed since the load is written as the float it now is.
  s.entry_point->x = 400.5;
  // 401 is a whole number but differs from the 400 that was read, so the kept text no longer
  // applies and 401.0 is written.
  s.station_coords.set("0", {401, 600});
  const std::string changed = s.document();
  EXPECT_NE(changed.find("\"x\": 400.5,"), std::string::npos);
  EXPECT_NE(changed.find("      401.0,\n      600.0\n"), std::string::npos);
}

TEST(ProjectDocument, MissingMembersGiveEmptyValues) {
  const ProjectData d = parse_project_document("{}");
  EXPECT_FALSE(d.image_path);
  EXPECT_TRUE(d.reference_points.empty());
  EXPECT_FALSE(d.entry_point);
  EXPECT_FALSE(d.scale_info);
  EXPECT_TRUE(d.station_coords.empty());
  EXPECT_TRUE(d.manual_segments.empty());
  EXPECT_FALSE(d.zoom || d.offset_x || d.offset_y);
  EXPECT_FALSE(d.trace_color_name || d.topo_label_color_name || d.trace_width_px || d.topo_label_font_size);

  // An empty entry_point object counts as no entrance, whereas one with only some of its members
  // is refused. An empty image_path stays an empty text and is not turned into an absent one.
  const ProjectData e = parse_project_document(
      R"({"image_path": "", "entry_point": {}, "scale_info": null, "other": [1, {"x": 2}], "view": {}})");
  EXPECT_EQ(e.image_path, std::string(""));
  EXPECT_FALSE(e.entry_point);
  EXPECT_FALSE(e.scale_info);
}

TEST(ProjectDocument, ViewAndPreferenceValuesAsStored) {
  // Unusable view values are dropped without an error: infinity, NaN and non-numeric text leave
  // the optional empty, while numeric text such as "0.5" is read as a number. A colour that isn't
  // a text is dropped too, but width and size keep whatever kind of value was stored.
  const ProjectData d = parse_project_document(R"({"view": {"zoom": Infinity, "offset_x": NaN, "offset_y": "abc"},
      "display_preferences": {"trace_color_name": ["Bleu"], "trace_width_px": 4.5,
                              "topo_label_color_name": "Noir", "topo_label_font_size": "13"}})");
  EXPECT_FALSE(d.zoom);
  EXPECT_FALSE(d.offset_x);
  EXPECT_FALSE(d.offset_y);
  EXPECT_FALSE(d.trace_color_name);
  EXPECT_EQ(d.topo_label_color_name, std::string("Noir"));
  EXPECT_EQ(std::get<double>(*d.trace_width_px), 4.5);
  EXPECT_EQ(std::get<std::string>(*d.topo_label_font_size), "13");
  const ProjectData e = parse_project_document(R"({"view": {"zoom": "0.5", "offset_x": -3, "offset_y": 1e2},
      "display_preferences": {"trace_width_px": null, "topo_label_font_size": 7}})");
  EXPECT_EQ(e.zoom, 0.5);
  EXPECT_EQ(e.offset_x, -3.0);
  EXPECT_EQ(e.offset_y, 100.0);
  // A stored null fills the optional with monostate, which sets it apart from a missing member,
  // where the optional itself is empty.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(*e.trace_width_px));
  EXPECT_EQ(std::get<long long>(*e.topo_label_font_size), 7);
}

TEST(ProjectDocument, DuplicateStationKeepsItsFirstPlaceAndLastValue) {
  const ProjectData d = parse_project_document(R"({"station_coords": {"a": [1, 1], "b": [2, 2], "a": [3.5, 3]}})");
  // The later "a" replaces the value in place, so the order stays a, b rather than becoming b, a.
  EXPECT_EQ(d.station_coords.names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(d.station_coords.find("a"), (Point{3.5, 3}));
}

TEST(ProjectDocument, RefusesADocumentOfTheWrongShape) {
  const struct {
    const char* text;
    // The first rows give the full message and the others a fragment. Items are numbered from 1 in
    // the messages, so a fault in the second shot reads "Visée n° 2". Null is accepted for the
    // image, entrance and scale, but not for the lists or the station object.
    const char* reason;
  } cases[] = {
      {"[]", "Le document n'est pas un objet JSON (une liste trouvée)."},
      {R"({"image_path": []})", "« image_path » doit être un texte ou null (une liste trouvée)."},
      {R"({"manual_segments": [{"dep": "0", "arr": null}]})", "« arr » doit être un texte (null trouvé)."},
      {"\"x\"", "n'est pas un objet"},
      {R"({"image_path": 3})", "« image_path » doit être un texte ou null"},
      {R"({"reference_points": null})", "« reference_points » doit être une liste"},
      {R"({"reference_points": {}})", "« reference_points » doit être une liste"},
      {R"({"reference_points": [3]})", "Point GPS n° 1 : un objet est attendu"},
      {R"({"reference_points": [{"name": "a", "x": 1, "y": 2, "lat": 3}]})", "membre « lon » manquant"},
      {R"({"reference_points": [{"name": "a", "x": 1, "y": 2, "lat": 3, "lon": 4, "z": 0}]})",
       "membre inattendu « z »"},
      {R"({"reference_points": [{"name": 7, "x": 1, "y": 2, "lat": 3, "lon": 4}]})", "« name » doit être un texte"},
      {R"({"reference_points": [{"name": "a", "x": "1", "y": 2, "lat": 3, "lon": 4}]})",
       "« x » doit être un nombre"},
      {R"({"entry_point": []})", "« entry_point » doit être un objet ou null"},
      {R"({"entry_point": {"x": 1, "y": 2, "lat": 3}})", "Entrée : membre « lon » manquant"},
      {R"({"entry_point": {"x": 1, "y": 2, "lat": 3, "lon": true}})", "« lon » doit être un nombre"},
      {R"({"scale_info": {"x_h1": 1}})", "Échelle : membre « y_h1 » manquant"},
      {R"({"scale_info": "none"})", "« scale_info » doit être un objet ou null"},
      {R"({"station_coords": []})", "« station_coords » doit être un objet"},
      {R"({"station_coords": null})", "« station_coords » doit être un objet"},
      {R"({"station_coords": {"1": [1]}})", "Station « 1 » : la position doit être une liste de deux nombres"},
      {R"({"station_coords": {"1": [1, 2, 3]}})", "deux nombres"},
      {R"({"station_coords": {"1": [1, "2"]}})", "deux nombres"},
      {R"({"station_coords": {"1": {"x": 1, "y": 2}}})", "deux nombres"},
      {R"({"manual_segments": {}})", "« manual_segments » doit être une liste"},
      {R"({"manual_segments": [["0", "1"]]})", "Visée n° 1 : un objet est attendu"},
      {R"({"manual_segments": [{"dep": "0", "arr": "1"}, {"dep": "1"}]})", "Visée n° 2 : membre « arr » manquant"},
      {R"({"manual_segments": [{"dep": 0, "arr": "1"}]})", "« dep » doit être un texte"},
      {R"({"view": 3})", "« view » doit être un objet"},
      {R"({"display_preferences": []})", "« display_preferences » doit être un objet"},
      {"{\"a\": Inf}", "Inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // The last row is broken JSON rather than a wrong shape; its error must come out of this
      // same call as a runtime_error.
      parse_project_document(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(ProjectDocument, ShotsNamingMissingStationsStayLoadable) {
  const ProjectData d =
      parse_project_document(R"({"manual_segments": [{"arr": "9", "dep": "0", "note": "x"}], "station_coords": {}})");
  ASSERT_EQ(d.manual_segments.size(), 1u);
  // Station names in a shot are not checked against station_coords, which is empty here. Members
  // are found by name, so "arr" before "dep" still gives 0 to 9, and the extra "note" is no error,
  // unlike an extra member in a GPS point.
  EXPECT_EQ(d.manual_segments[0], (ManualSegment{"0", "9"}));
}

TEST(ProjectDocument, ShotsAreWrittenBackWithTheMembersTheyWereReadWith) {
  // The second shot has its members in another order plus extra ones, and the third repeats "dep".
  // Both must come back in the order read, with values in the writer's own form: 2.50 as 2.5, -0
  // as 0, and the doubled "a" once with its last value, 2.
  const ProjectData d = parse_project_document(R"({"manual_segments": [
      {"dep": "0", "arr": "1"},
      {"arr": "2", "dep": "1", "note": "étroiture", "len": 2.50, "n": -0, "tags": [true, null, {"a": 1, "a": 2}]},
      {"dep": "2", "arr": "3", "dep": "2", "extra": {}}]})");
  ASSERT_EQ(d.manual_segments.size(), 3u);
  State s = from(d);
  s.kept = &d.integer_texts;
  const std::string shot1 =
      "    {\n      \"arr\": \"2\",\n      \"dep\": \"1\",\n      \"note\": \"étroiture\",\n"
      "      \"len\": 2.5,\n      \"n\": 0,\n      \"tags\": [\n        true,\n        null,\n        {\n"
      "          \"a\": 2\n        }\n      ]\n    }";
  const std::string shot2 = "    {\n      \"dep\": \"2\",\n      \"arr\": \"3\",\n      \"extra\": {}\n    }";
  const std::string plain01 = "    {\n      \"dep\": \"0\",\n      \"arr\": \"1\"\n    }";
  // The list is matched in one piece, from its name to the closing bracket, so a stray member or
  // shot between the expected ones would fail the check.
  EXPECT_NE(s.document().find("\"manual_segments\": [\n" + plain01 + ",\n" + shot1 + ",\n" + shot2 + "\n  ]"),
            std::string::npos)
      << s.document();

  // Deleting a shot and adding one keeps the others as read; the new one is plain.
  s.manual_segments.erase(s.manual_segments.begin());
  // After the erase, each remaining shot sits one place lower than in the load that kept
  // describes. Pairing shots with their kept members by index alone would therefore fail here; 1
  // to 2 must still find its own "note".
  s.manual_segments.push_back({"3", "4"});
  const std::string plain34 = "    {\n      \"dep\": \"3\",\n      \"arr\": \"4\"\n    }";
  EXPECT_NE(s.document().find("\"manual_segments\": [\n" + shot1 + ",\n" + shot2 + ",\n" + plain34 + "\n  ]"),
            std::string::npos)
      << s.document();

  // Shots read as "dep" then "arr" keep nothing aside.
  EXPECT_TRUE(parse_project_document(R"({"manual_segments": [{"dep": "0", "arr": "1"}]})")
                  .integer_texts.manual_segments.empty());
}

// ---- paths -----------------------------------------------------------------

class ProjectPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/karvel_paths_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    fs::create_directories(root + "/proj/scans");
    // A real folder whose name merely starts with two dots; a test for ".." by prefix would
    // wrongly place it outside the project.
    fs::create_directories(root + "/proj/..scans");
    fs::create_directories(root + "/other");
    // A folder with a picture's name, to show that existing is not enough and a file is required.
    fs::create_directories(root + "/proj/photo_dir.png");
    // The same file name sits in several folders, so the path returned shows which place was
    // chosen.
    for (const char* f : {"/proj/photo.png", "/proj/scans/photo.png", "/proj/..scans/photo.png", "/other/photo.png",
                          "/other/far.png", "/parent.png"})
      std::ofstream(root + f) << "x";
    // The link lies inside the project and its target outside, so the load rule can show that the
    // link's own path is returned and not the target's.
    fs::create_symlink(root + "/other/far.png", root + "/proj/link.png");
    // This file is not created; the rules are given its path only to learn the project folder.
    project = root + "/proj/projet.json";
  }
  void TearDown() override { fs::remove_all(root); }
  std::string root;
  std::string project;
};

// A drawing inside the project folder is stored relative to it, with ".", ".." and doubled slashes
// worked out; one outside is stored as its bare file name. The drawing need not exist, as
// missing/new.png shows, and an empty path is stored as none.
TEST_F(ProjectPaths, SaveRule) {
  const struct {
    std::optional<std::string> image;
    std::optional<std::string> stored;
  } cases[] = {
      {root + "/proj/photo.png", "photo.png"},
      {root + "/proj/scans/photo.png", "scans/photo.png"},
      {root + "/proj/./scans//photo.png", "scans/photo.png"},
      {root + "/proj/..scans/photo.png", "..scans/photo.png"},
      {root + "/other/photo.png", "photo.png"},
      {root + "/parent.png", "parent.png"},
      {root + "/proj/scans/../photo.png", "photo.png"},
      {root + "/proj/missing/new.png", "missing/new.png"},
      {std::string(""), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image.value_or("<none>"));
    EXPECT_EQ(_image_path_for_project_save(c.image, project), c.stored);
  }
}

TEST_F(ProjectPaths, RelativePathsAreTakenFromTheCurrentFolder) {
  // The current folder belongs to the whole process, so it is put back before the test ends and
  // TearDown deletes the tree. EXPECT_EQ goes on after a mismatch, so a failed check doesn't skip
  // that step.
  const fs::path cwd = fs::current_path();
  fs::current_path(root + "/proj");
  EXPECT_EQ(_project_dir("projet.json"), root + "/proj");
  EXPECT_EQ(_project_dir("scans/../projet.json"), root + "/proj");
  EXPECT_EQ(_image_path_for_project_save(std::string("scans/photo.png"), "projet.json"), "scans/photo.png");
  EXPECT_EQ(_image_path_for_project_save(std::string("../other/photo.png"), "projet.json"), "photo.png");
  fs::current_path(cwd);
  EXPECT_EQ(_project_dir("/projet.json"), "/");
}

// The stored path is tried first, taken from the project folder when relative; if no file is
// there, its last name is looked up in the project folder itself. The order matters for
// other/photo.png, since a photo.png exists in both places and the stored one must win. A path
// ending in a separator, such as "scans/", has no file name to fall back on.
TEST_F(ProjectPaths, LoadRule) {
  const struct {
    std::optional<std::string> stored;
    std::optional<std::string> found;
  } cases[] = {
      {std::string("photo.png"), root + "/proj/photo.png"},
      {std::string("scans/photo.png"), root + "/proj/scans/photo.png"},
      {std::string("./scans/../scans/photo.png"), root + "/proj/scans/photo.png"},
      {std::string("..scans/photo.png"), root + "/proj/..scans/photo.png"},
      {root + "/other/photo.png", root + "/other/photo.png"},
      {root + "/other//./far.png", root + "/other/far.png"},
      // gone from where it was: the file name in the project folder
      {root + "/gone/photo.png", root + "/proj/photo.png"},
      {std::string("moved/photo.png"), root + "/proj/photo.png"},
      {std::string("C:\\topos\\scans\\photo.png"), root + "/proj/photo.png"},
      {std::string("link.png"), root + "/proj/link.png"},
      {std::string("photo_dir.png"), std::nullopt},  // a folder is no drawing
      {std::string("nowhere.png"), std::nullopt},
      {std::string("scans/"), std::nullopt},
      {std::string(""), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or("<none>"));
    EXPECT_EQ(_resolve_project_image_path(c.stored, project), c.found);
  }
}

TEST_F(ProjectPaths, AProjectMovedWithItsDrawingStillFindsIt) {
  // What is stored is scans/photo.png, with nothing of the old folder in it. An absolute path
  // would be gone after the rename, and the fallback would pick moved/photo.png, a different file.
  const std::string stored = *_image_path_for_project_save(root + "/proj/scans/photo.png", project);
  fs::rename(root + "/proj", root + "/moved");
  EXPECT_EQ(_resolve_project_image_path(stored, root + "/moved/projet.json"), root + "/moved/scans/photo.png");
}

// Slash and backslash both separate here whatever the platform, so a path saved on Windows still
// yields its file name elsewhere. A trailing separator gives an empty name.
TEST(StoredPathFileName, BothSeparators) {
  EXPECT_EQ(stored_path_file_name("a/b\\c.png"), "c.png");
  EXPECT_EQ(stored_path_file_name("c.png"), "c.png");
  EXPECT_EQ(stored_path_file_name("a/"), "");
}

}  // namespace
}  // namespace karvel
