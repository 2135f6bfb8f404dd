// The project and export commands in the real main window, with the standard
// boxes and file dialogs stubbed and the registration choosers answered by a
// timer script.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <opencv2/imgcodecs.hpp>

#include "files/file_io.h"
#include "files/recalage.h"
#include "tests/files/chooser_answerer.h"
#include "tests/files/network_fixture.h"
#include "tests/support/gui_fixture.h"

namespace karvel {
namespace {

namespace fs = std::filesystem;

// Adds to the window a project folder with a real drawing inside it, which the save and load tests
// need. The network is not loaded by `SetUp`, because several tests start from an empty window and
// call `load_network` themselves.
class FilesWindow : public testing::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    char tmpl[] = "/tmp/karvel_files_gui_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    fs::create_directories(dir + "/proj/scans");
    drawing = dir + "/proj/scans/photo.png";
    // OpenCV takes rows first, so this is 60 wide and 40 high. It must be a decodable image, as
    // the window's own loader reads it.
    cv::imwrite(drawing, cv::Mat(40, 60, CV_8UC3, cv::Scalar(255, 255, 255)));
    testing::install_chooser_answerer(tk());
  }
  void TearDown() override {
    GuiFixture::TearDown();
    fs::remove_all(dir);
  }

  // The small network in the window, with a drawing loaded.
  void load_network() {
    app()._load_image_path(drawing);
    const testing::Network n = testing::small_network();
    app().entry_point = n.entry;
    app().scale_info = n.scale;
    app().station_coords = n.stations;
    app().manual_segments = n.segments;
    app().reference_points = n.gps;
  }

  void choose(const std::vector<std::string>& steps) {
    testing::answer_choosers(tk(), steps);
  }
  std::vector<std::string> seen() { return testing::choosers_seen(tk()); }

  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

  std::string status() { return app().status_var.get(); }

  std::string dir;
  std::string drawing;
};

// ---- project file --------------------------------------------------------------

TEST_F(FilesWindow, SavingWithoutADrawingIsRefused) {
  app().save_project();
  ASSERT_EQ(message_boxes().size(), 1u);
  EXPECT_EQ(message_boxes()[0].title(), "Info");
  EXPECT_EQ(message_boxes()[0].message(), "Aucun projet à sauver.");
  EXPECT_TRUE(stubs().calls_of("tk_getSaveFile").empty());
}

// Saves, moves the whole project folder, changes the window, loads and saves again. Equal bytes at
// the end show that loading restores what saving wrote and that the project does not depend on its
// absolute location.
TEST_F(FilesWindow, SaveLoadAndSaveAgainGiveTheSameBytes) {
  load_network();
  ASSERT_TRUE(app().original_image) << "the drawing did not load";
  app().zoom = 2.5;
  app().trace_color_var.set("Vert");
  // 13 is not kept as a size: the file gets 12, as checked below. Storing the settled value is
  // what lets the second save match the first.
  app().topo_label_size_var.set(13);
  const std::string project = dir + "/proj/projet.json";
  stubs().queue("tk_getSaveFile", project);
  app().save_project();
  const auto save = stubs().calls_of("tk_getSaveFile");
  ASSERT_EQ(save.size(), 1u);
  EXPECT_EQ(save[0].title(), "Sauver le projet");
  EXPECT_EQ(save[0].option("-defaultextension"), ".json");
  EXPECT_EQ(save[0].option("-filetypes"), "{{Projet JSON} *.json} {{Tous les fichiers} *.*}");
  EXPECT_EQ(status(), "Projet sauvegardé : projet.json");
  const std::string first = read(project);
  // The drawing is stored relative to the project file's folder, `dir/proj`. An absolute path
  // would break once the folder is moved.
  EXPECT_NE(first.find("\"image_path\": \"scans/photo.png\""), std::string::npos) << first;
  EXPECT_NE(first.find("\"topo_label_font_size\": 12"), std::string::npos);
  EXPECT_EQ(app().image_path, drawing);  // the window keeps its own path

  // Move the whole folder, then load it from there.
  fs::rename(dir + "/proj", dir + "/moved");
  // These three changes make the checks after loading meaningful: shots and zoom must be replaced
  // by the stored ones, while the departure field must keep A7.
  app().manual_segments.clear();
  app().zoom = 1.0;
  app().depart_var.set("A7");
  stubs().queue("tk_getOpenFile", dir + "/moved/projet.json");
  app().load_project();
  EXPECT_EQ(stubs().calls_of("tk_getOpenFile").at(0).title(), "Charger un projet");
  EXPECT_EQ(stubs().calls_of("tk_getOpenFile").at(0).option("-filetypes"),
            "{{Projet JSON} *.json} {{Tous les fichiers} *.*}");
  // The default extension belongs to saving only; the open dialog must not receive one.
  EXPECT_EQ(stubs().calls_of("tk_getOpenFile").at(0).options.count("-defaultextension"), 0u);
  EXPECT_EQ(app().image_path, dir + "/moved/scans/photo.png");
  ASSERT_TRUE(app().original_image);
  EXPECT_EQ(app().manual_segments.size(), 3u);
  EXPECT_EQ(app().zoom, 2.5);
  EXPECT_EQ(app().trace_color_var.get(), "Vert");
  EXPECT_EQ(app().depart_var.get(), "A7");
  EXPECT_EQ(app().mode, "idle");
  EXPECT_EQ(status(), "Projet chargé : projet.json");

  stubs().queue("tk_getSaveFile", dir + "/moved/again.json");
  app().save_project();
  // The departure text changed between the two saves and the bytes still agree, so that field is
  // not part of the file. Saving beside the first project keeps the relative image path the same.
  EXPECT_EQ(read(dir + "/moved/again.json"), first);
}

// A project must be read completely before the window changes. The last two texts are valid JSON
// with one incomplete item next to an empty list, so a loader that applied members as it met them
// would already have emptied the shots or the GPS points.
TEST_F(FilesWindow, AMalformedProjectLeavesTheWindowAsItWas) {
  load_network();
  const std::string before_status = status();
  // In turn: a byte order mark ahead of the object, a number spelling that is refused, an empty
  // file, a station with one coordinate and a shot without its arrival.
  for (const std::string& text : {std::string("\xEF\xBB\xBF{}"), std::string("{\"a\": Inf}"), std::string(""),
                                  std::string("{\"station_coords\": {\"0\": [1]}, \"manual_segments\": []}"),
                                  std::string("{\"reference_points\": [], \"manual_segments\": [{\"dep\": 1}]}")}) {
    SCOPED_TRACE(text);
    stubs().clear();
    write(dir + "/bad.json", text);
    stubs().queue("tk_getOpenFile", dir + "/bad.json");
    app().load_project();
    ASSERT_EQ(message_boxes().size(), 1u);
    EXPECT_EQ(message_boxes()[0].title(), "Erreur");
    // `rfind` at position 0 returning 0 means that the text starts with this prefix.
    EXPECT_EQ(message_boxes()[0].message().rfind("Impossible de lire le projet.\n\n", 0), 0u);
    // The prefix with its two line breaks takes 31 characters, so more than 32 means a reason
    // follows it.
    EXPECT_GT(message_boxes()[0].message().size(), 32u);
    EXPECT_EQ(app().manual_segments.size(), 3u);
    EXPECT_EQ(app().station_coords.size(), 4u);
    EXPECT_EQ(app().reference_points.size(), 1u);
    EXPECT_EQ(app().image_path, drawing);
    EXPECT_EQ(status(), before_status);
  }
  stubs().clear();
  stubs().queue("tk_getOpenFile", dir + "/none.json");
  app().load_project();
  ASSERT_EQ(message_boxes().size(), 1u);
  EXPECT_NE(message_boxes()[0].message().find("none.json"), std::string::npos);
}

// Preferences and view treat absent members differently. A missing or unusable preference falls
// back to its default, Bleu, 3, Rouge or 9, while a missing or unusable view value leaves the
// window's current one.
TEST_F(FilesWindow, PreferencesAndViewOnLoad) {
  const struct {
    const char* members;
    const char* trace_color;
    long long width;
    const char* label_color;
    long long size;
    double zoom, offset_x;
  } cases[] = {
      {"", "Bleu", 3, "Rouge", 9, 1.7, 33.0},
      {R"("display_preferences": {"trace_color_name": "bleu", "topo_label_color_name": "Noir"})", "Bleu", 3, "Rouge",
       9, 1.7, 33.0},
      {R"("display_preferences": {"trace_color_name": "Vert", "trace_width_px": 4.5, "topo_label_font_size": 13})",
       "Vert", 4, "Rouge", 12, 1.7, 33.0},
      {R"("display_preferences": {"trace_width_px": 5.5, "topo_label_font_size": 15, "topo_label_color_name": "Vert"})",
       "Bleu", 6, "Vert", 14, 1.7, 33.0},
      {R"("display_preferences": {"trace_width_px": 7, "topo_label_font_size": 20})", "Bleu", 6, "Rouge", 18, 1.7,
       33.0},
      {R"("display_preferences": {"trace_width_px": 1, "topo_label_font_size": 3})", "Bleu", 2, "Rouge", 7, 1.7, 33.0},
      {R"("display_preferences": {"trace_width_px": "abc", "topo_label_font_size": null})", "Bleu", 3, "Rouge", 9,
       1.7, 33.0},
      {R"("view": {"zoom": 0, "offset_x": -5})", "Bleu", 3, "Rouge", 9, 0.1, -5.0},
      {R"("view": {"zoom": -3})", "Bleu", 3, "Rouge", 9, 0.1, 33.0},
      {R"("view": {"zoom": 100, "offset_x": "12.5"})", "Bleu", 3, "Rouge", 9, 8.0, 12.5},
      {R"("view": {"zoom": Infinity, "offset_x": NaN})", "Bleu", 3, "Rouge", 9, 1.7, 33.0},
      {R"("view": {"zoom": "abc", "offset_x": [1]})", "Bleu", 3, "Rouge", 9, 1.7, 33.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    // These differ from the defaults on purpose. The expected 1.7 and 33 prove that a view value
    // was kept, and the expected 3 and Bleu prove that a preference was reset.
    app().zoom = 1.7;
    app().offset_x = 33.0;
    app().trace_width_var.set(5);
    app().trace_color_var.set("Vert");
    // The comma is added only when there are members, because a trailing one would make the JSON
    // invalid.
    write(dir + "/p.json", std::string("{\"image_path\": null") + (*c.members ? ", " : "") + c.members + "}");
    stubs().queue("tk_getOpenFile", dir + "/p.json");
    app().load_project();
    EXPECT_EQ(app().trace_color_var.get(), c.trace_color);
    EXPECT_EQ(app().trace_width_var.get(), c.width);
    EXPECT_EQ(app().topo_label_color_var.get(), c.label_color);
    EXPECT_EQ(app().topo_label_size_var.get(), c.size);
    EXPECT_DOUBLE_EQ(app().zoom, c.zoom);
    EXPECT_DOUBLE_EQ(app().offset_x, c.offset_x);
  }
  EXPECT_TRUE(message_boxes().empty());  // a null image path warns of nothing
}

// A lost drawing does not stop the load: the shots arrive, and the stored path is kept as written.
// The warning shows only the last part of the name, split at backslashes too, with the folder that
// was searched.
TEST_F(FilesWindow, ADrawingNotFoundKeepsTheStoredNameAndWarns) {
  load_network();
  // In a raw literal the doubled backslashes reach the file and are JSON escapes, so the stored
  // path has single ones.
  write(dir + "/proj/p.json", R"({"image_path": "old\\scans\\lost.png", "manual_segments": [{"dep": "0", "arr": "9"}]})");
  stubs().queue("tk_getOpenFile", dir + "/proj/p.json");
  app().load_project();
  ASSERT_EQ(message_boxes().size(), 1u);
  EXPECT_EQ(message_boxes()[0].title(), "Image introuvable");
  EXPECT_EQ(message_boxes()[0].message(), "L'image du projet est introuvable.\n\nAttendu dans le dossier du projet :\n" +
                                              dir + "/proj\n\nNom enregistré : lost.png");
  EXPECT_EQ(app().image_path, std::string("old\\scans\\lost.png"));
  EXPECT_FALSE(app().original_image);
  EXPECT_EQ(app().manual_segments.size(), 1u);  // shots naming missing stations still load
  stubs().clear();
  // Saving depends on a loaded drawing, not on `image_path`, so it is refused here although a path
  // and a shot are present.
  app().save_project();
  EXPECT_EQ(message_boxes().at(0).message(), "Aucun projet à sauver.");
}

// The file exists but does not decode. The loader shows its own error, and the project still
// finishes loading with the stored name and no drawing.
TEST_F(FilesWindow, AnUnreadableDrawingIsTreatedAsNotFound) {
  load_network();
  write(dir + "/proj/broken.png", "not an image");
  write(dir + "/proj/p.json", R"({"image_path": "broken.png"})");
  stubs().queue("tk_getOpenFile", dir + "/proj/p.json");
  app().load_project();
  EXPECT_EQ(message_boxes().at(0).title(), "Erreur");  // the loader's own box
  EXPECT_EQ(app().image_path, std::string("broken.png"));
  EXPECT_FALSE(app().original_image);
  EXPECT_EQ(status(), "Projet chargé : p.json");
}

// ---- choosers and registration -------------------------------------------------------

TEST_F(FilesWindow, ChooserAnswers) {
  const std::vector<std::string> choices = {"a", " b ", "c"};
  choose({"ok 1"});
  EXPECT_EQ(app()._ask_choice_dialog("T", "P", choices), std::string("b"));
  choose({"return"});
  EXPECT_EQ(app()._ask_choice_dialog("T", "P", choices, std::string("c")), std::string("c"));
  choose({"escape"});
  EXPECT_EQ(app()._ask_choice_dialog("T", "P", choices), std::nullopt);
  choose({"close"});
  EXPECT_EQ(app()._ask_choice_dialog("T", "P", choices), std::nullopt);
  choose({"cancel"});
  EXPECT_EQ(app()._ask_choice_dialog("T", "P", choices), std::nullopt);
  EXPECT_EQ(app()._ask_choice_dialog("T", "P", {}), std::nullopt);  // no window at all
  const auto s = seen();
  ASSERT_EQ(s.size(), 5u);
  // Each record is a Tcl list in text form. Wrapping it in a list of one and taking element 0
  // hands it back for splitting into fields: title, prompt, entries, selected value and a widget
  // path.
  const auto first = tk().call_list({"lindex", TclArg::list({s[0]}), 0});
  EXPECT_EQ(first[0], "T");
  EXPECT_EQ(first[1], "P");
  EXPECT_EQ(first[3], "a");  // no initial value: the first entry
  EXPECT_EQ(first[4], ".karvel_choice.frame.combo");
  EXPECT_EQ(tk().call_list({"lindex", TclArg::list({s[1]}), 0})[3], "c");
  // Every way out must destroy the window, as the next chooser uses the same path.
  EXPECT_FALSE(tk().widget_exists(".karvel_choice"));
}

// Covers refusal and acceptance. Refusing returns a usable answer with every optional part empty,
// unlike cancelling a chooser, which returns nothing and stops the export.
TEST_F(FilesWindow, RegistrationQuestion) {
  load_network();
  // No: nothing else is asked.
  auto r = app()._ask_recalage_for_export("KML");
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->use_recalage);
  EXPECT_FALSE(r->recalage_shift || r->station_name || r->anchor_pt);
  EXPECT_EQ(r->recalage_info, "");
  ASSERT_EQ(message_boxes().size(), 1u);
  EXPECT_EQ(message_boxes()[0].title(), "Exporter KML");
  EXPECT_EQ(message_boxes()[0].message(),
            "Activer 'Recalage KML' pour cet export ?\n\nMode KML : l'entrée reste fixe (référence absolue).\nLe "
            "recalage applique une rotation autour de l'entrée, sans translation globale.");

  // Yes, station "2", GPS point: the second of two equal names.
  app().station_coords.set("10", {400, 400});
  app().station_coords.set("A0", {300, 400});
  app().reference_points.push_back({"Col", 1, 1, 45.002, 5.0});
  stubs().clear();
  stubs().queue("tk_messageBox", "yes");
  // Counted from 0 in the sorted list 0, 1, 10, 2, A&1, A0, entry 3 is station 2. Entry 1 is the
  // added GPS point.
  choose({"ok 3", "ok 1"});
  r = app()._ask_recalage_for_export("TROX/TRO");
  ASSERT_TRUE(r);
  EXPECT_EQ(message_boxes().at(0).title(), "Exporter TROX/TRO");
  EXPECT_EQ(message_boxes()[0].message(), "Activer 'Recalage TROX/TRO' pour cet export ?");
  EXPECT_TRUE(r->use_recalage);
  EXPECT_EQ(r->station_name, std::string("2"));
  ASSERT_TRUE(r->anchor_pt);
  // The point is taken by its position in the list. A lookup by name would find the first Col,
  // index 0, and register on the wrong place.
  EXPECT_EQ(r->anchor_index, 1u);
  EXPECT_EQ(r->anchor_pt->lat, 45.002);
  // The shift is target minus station: 45.002 less the latitude of station 2, 10 m north of the
  // entrance, gives about 0.0019102.
  EXPECT_NEAR(r->recalage_shift->first, 45.002 - 45.00008983152841, 1e-12);
  EXPECT_EQ(r->recalage_info.rfind("Recalage export activé : station 2 -> recalage GPS Col (Δlat=+0.0019102, Δlon=", 0),
            0u)
      << r->recalage_info;
  const auto s = seen();
  ASSERT_EQ(s.size(), 2u);
  const auto station = tk().call_list({"lindex", TclArg::list({s[0]}), 0});
  EXPECT_EQ(station[0], "Recalage TROX/TRO");
  EXPECT_EQ(station[1], "Station topo à recaler :");
  EXPECT_EQ(station[2], "0 1 10 2 A&1 A0");  // by character code: "&" comes before "0"
  EXPECT_EQ(station[3], "0");
  const auto gps = tk().call_list({"lindex", TclArg::list({s[1]}), 0});
  EXPECT_EQ(gps[1], "Point GPS de recalage cible :");
  EXPECT_EQ(gps[2], "Col Col");
}

// The current departure is offered first even when it is not at the head of the list. Without one,
// and with station 0 gone, the first remaining name is offered.
TEST_F(FilesWindow, RegistrationPreselectsTheCurrentDeparture) {
  load_network();
  app().station_coords.set("A3", {10, 10});
  app().current_depart_name = "A3";
  stubs().queue("tk_messageBox", "yes");
  choose({"cancel"});
  EXPECT_FALSE(app()._ask_recalage_for_export("KML"));
  EXPECT_EQ(tk().call_list({"lindex", TclArg::list({seen().at(0)}), 0})[3], "A3");
  EXPECT_EQ(message_boxes().size(), 1u);  // cancelling says nothing

  app().current_depart_name.reset();
  app().station_coords.erase("0");
  stubs().queue("tk_messageBox", "yes");
  choose({"cancel"});
  EXPECT_FALSE(app()._ask_recalage_for_export("KML"));
  // Index 1, because the record of choosers keeps growing through a test and this is the second
  // one opened.
  EXPECT_EQ(tk().call_list({"lindex", TclArg::list({seen().at(1)}), 0})[3], "1");
}

// Both lists are checked after the question but before a chooser opens, stations first: the empty
// window lacks GPS points as well, yet only the stations are mentioned.
TEST_F(FilesWindow, RegistrationThatCannotBeSetUp) {
  stubs().queue("tk_messageBox", "yes");
  EXPECT_FALSE(app()._ask_recalage_for_export("KML"));
  ASSERT_EQ(message_boxes().size(), 2u);
  EXPECT_EQ(message_boxes()[1].message(), "Aucune station topo disponible pour le recalage.");

  load_network();
  app().reference_points.clear();
  stubs().clear();
  stubs().queue("tk_messageBox", "yes");
  EXPECT_FALSE(app()._ask_recalage_for_export("KML"));
  EXPECT_EQ(message_boxes().at(1).message(), "Aucun point GPS de recalage disponible.");
  EXPECT_TRUE(seen().empty());
}

// ---- exports -------------------------------------------------------------------

TEST_F(FilesWindow, ExportPreconditions) {
  EXPECT_FALSE(app().export_kml());
  EXPECT_FALSE(app().export_trox());
  ASSERT_EQ(message_boxes().size(), 2u);
  for (const auto& b : message_boxes()) {
    EXPECT_EQ(b.title(), "Info");
    EXPECT_EQ(b.message(), "Aucun segment manuel à exporter.");
  }
  load_network();
  app().entry_point.reset();
  stubs().clear();
  EXPECT_FALSE(app().export_kml());
  EXPECT_FALSE(app().export_trox());
  EXPECT_EQ(message_boxes().at(0).message(), "Définissez d'abord les coordonnées de l'entrée de la cavité.");
  EXPECT_EQ(message_boxes().at(1).title(), "Erreur");
  load_network();
  app().scale_info.reset();
  stubs().clear();
  EXPECT_FALSE(app().export_kml());
  EXPECT_FALSE(app().export_trox());
  EXPECT_EQ(message_boxes().at(0).message(), "Le KML nécessite l'entrée GPS et une échelle image.");
  EXPECT_EQ(message_boxes().at(1).message().rfind("Le TROX nécessite une échelle image", 0), 0u);
  EXPECT_TRUE(stubs().calls_of("tk_getSaveFile").empty());
}

// The window must produce the same golden file as the direct builder test, so its default colour
// and width have to match the blue and 3 used there.
TEST_F(FilesWindow, KmlWithoutRegistration) {
  load_network();
  // Only the name matters, as it goes into the document; the export does not open this path.
  app().image_path = "/data/topos/Grotte du Loup.v2.jpg";
  const std::string out = dir + "/net.kml";
  stubs().queue("tk_getSaveFile", out);
  EXPECT_TRUE(app().export_kml());
  const auto save = stubs().calls_of("tk_getSaveFile");
  ASSERT_EQ(save.size(), 1u);
  EXPECT_EQ(save[0].title(), "Exporter KML");
  EXPECT_EQ(save[0].option("-defaultextension"), ".kml");
  EXPECT_EQ(save[0].option("-filetypes"), "{{Fichier KML} *.kml} {{Tous les fichiers} *.*}");
  // No starting folder or name is passed to the dialog. The sum is zero only if both options are
  // absent.
  EXPECT_EQ(save[0].options.count("-initialdir") + save[0].options.count("-initialfile"), 0u);
  EXPECT_EQ(read(out), testing::read_data_file("small_network.kml"));
  EXPECT_EQ(status(), "KML exporté : net.kml");
  EXPECT_EQ(message_boxes().size(), 1u);  // the question only
}

// Only the direction of the GPS point counts. It lies much farther out than station 1, but the
// turned drawing keeps its size, and the result equals the golden file built with exactly 90.0.
TEST_F(FilesWindow, KmlWithRegistration) {
  load_network();
  app().image_path = "/data/topos/Grotte du Loup.v2.jpg";
  // GPS point due east of the entrance, station 1 due north: +90.
  app().reference_points = {{"Est", 0, 0, 45.0, 5.01}};
  stubs().queue("tk_messageBox", "yes");
  choose({"ok 1", "ok"});
  stubs().queue("tk_getSaveFile", dir + "/turned.kml");
  EXPECT_TRUE(app().export_kml());
  EXPECT_EQ(read(dir + "/turned.kml"), testing::read_data_file("small_network_turned.kml"));
  EXPECT_EQ(status(), "KML exporté (recalé) : turned.kml");
  const auto boxes = message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].title(), "Recalage KML");
  EXPECT_EQ(boxes[1].message(), "Recalage KML activé : station 1 -> recalage GPS Est (rotation=+90.0000° autour de "
                                "l'entrée, Δlat=+0.0000000, Δlon=+0.0000000 ; entrée fixe).");
}

// Three stops at different stages: a registration error before the save dialog, a build error
// after it, and a cancelled dialog. In each case the export returns false and the status is left
// alone.
TEST_F(FilesWindow, KmlStopsWithoutWriting) {
  load_network();
  const std::string out = dir + "/kept.kml";
  write(out, "older");
  // The entrance's own station cannot orient anything.
  stubs().queue("tk_messageBox", "yes");
  choose({"ok 0", "ok"});
  EXPECT_FALSE(app().export_kml());
  EXPECT_EQ(message_boxes().at(1).message(),
            "Impossible de calculer la correction KML.\n\nLa station de recalage doit être différente de l'entrée "
            "(station 0).");
  EXPECT_TRUE(stubs().calls_of("tk_getSaveFile").empty());
  // A shot naming a missing station: the older file keeps its content.
  app().manual_segments.push_back({"2", "9"});
  stubs().clear();
  // A destination is given this time, so the failure happens with a path in hand. The document
  // must be built completely before the file is touched, or the older content would be lost.
  stubs().queue("tk_getSaveFile", out);
  const std::string before = status();
  EXPECT_FALSE(app().export_kml());
  EXPECT_EQ(message_boxes().at(1).message().rfind("Impossible d'exporter le KML.\n\n", 0), 0u);
  EXPECT_NE(message_boxes()[1].message().find("'9'"), std::string::npos);
  EXPECT_EQ(read(out), "older");
  EXPECT_EQ(status(), before);
  // Cancelling the save dialog: nothing.
  app().manual_segments.pop_back();
  // With no path queued, the save dialog answers as if cancelled. The only box is then the
  // registration question.
  stubs().clear();
  EXPECT_FALSE(app().export_kml());
  EXPECT_EQ(status(), before);
  EXPECT_EQ(message_boxes().size(), 1u);
}

// Choosing the .tro extension changes only the file's name: the content has the usual 27 lines
// plus one for each of the three shots.
TEST_F(FilesWindow, TroxWithoutRegistration) {
  load_network();
  const std::string out = dir + "/net.tro";
  stubs().queue("tk_getSaveFile", out);
  EXPECT_TRUE(app().export_trox());
  const auto save = stubs().calls_of("tk_getSaveFile");
  ASSERT_EQ(save.size(), 1u);
  EXPECT_EQ(save[0].title(), "Exporter TROX");
  EXPECT_EQ(save[0].option("-defaultextension"), ".trox");
  EXPECT_EQ(save[0].option("-filetypes"),
            "{{Fichier VisualTopo} *.trox} {{Fichier TRO} *.tro} {{Tous les fichiers} *.*}");
  const auto lines = testing::split_lines(read(out));
  EXPECT_EQ(lines.size(), 30u);
  EXPECT_NE(lines[15].find(" Declin=\"0.0000\" "), std::string::npos);
  EXPECT_EQ(status(), "TROX exporté : net.tro");
  const auto boxes = message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title(), "Exporter TROX/TRO");
  EXPECT_EQ(boxes[1].title(), "Export TROX");
  EXPECT_EQ(boxes[1].message(),
            "Entrée TROX en UTM (km) : zone 31N, X=657.630641, Y=4984.896172.\nProjection : UTM / WGS84 zone 31N (pas "
            "ED50).\nSans recalage Karvel : DeclinAuto=M, Declin=0.0000, Pte=0.00 sur toutes les visées (dont "
            "0→0).\nVisualTopo obligatoire : menu Cavité → Options → nord « Géographique » (pas magnétique). Ne pas "
            "activer la déclinaison magnétique automatique pour ce fichier.");
}

// A target due west and a station due north give 270 - 0, folded to -90. The report must begin
// with the registration line and then give the correction that was written to the file.
TEST_F(FilesWindow, TroxWithRegistration) {
  load_network();
  app().reference_points = {{"Ouest", 0, 0, 45.0, 4.99}};
  stubs().queue("tk_messageBox", "yes");
  choose({"ok 1", "ok"});
  stubs().queue("tk_getSaveFile", dir + "/net.trox");
  EXPECT_TRUE(app().export_trox());
  const auto lines = testing::split_lines(read(dir + "/net.trox"));
  EXPECT_NE(lines[15].find(" Declin=\"-90.0000\" "), std::string::npos) << lines[15];
  const auto boxes = message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].title(), "Recalage TROX/TRO");
  const std::string& m = boxes[1].message();
  EXPECT_EQ(m.rfind("Recalage export activé : station 1 -> recalage GPS Ouest (Δlat=-0.0000898, Δlon=-0.0100000).\n\n"
                    "Correction TROX : DeclinAuto=M, Declin=-90.0000° sur la ligne Param",
                    0),
            0u)
      << m;
  EXPECT_NE(m.find("\nEntrée TROX en UTM (km) : zone 31N, X=657.630641, Y=4984.896172.\nProjection : UTM / WGS84 "
                   "zone 31N (pas ED50).\nVisualTopo obligatoire"),
            std::string::npos)
      << m;
}

// The entrance is converted after the registration question, hence index 1, but before a file name
// is asked. Latitude 84.5 is just past the limit of 84.
TEST_F(FilesWindow, TroxStopsBeforeTheDialogOutsideUtm) {
  load_network();
  app().entry_point->lat = 84.5;
  EXPECT_FALSE(app().export_trox());
  EXPECT_EQ(message_boxes().at(1).message(),
            "Impossible de convertir l'entrée en UTM pour l'export TROX.\n\nLa conversion UTM standard est valide "
            "entre -80° et +84° de latitude.");
  EXPECT_TRUE(stubs().calls_of("tk_getSaveFile").empty());
}

// Station 7 has no position, which shows only when the document is built, after the dialog. The
// TROX error is just the quoted name, so the whole message can be compared.
TEST_F(FilesWindow, TroxBuildFailureWritesNothing) {
  load_network();
  app().manual_segments.push_back({"7", "1"});
  stubs().queue("tk_getSaveFile", dir + "/none.trox");
  EXPECT_FALSE(app().export_trox());
  EXPECT_EQ(message_boxes().at(1).message(), "Impossible d'exporter le TROX.\n\n'7'");
  EXPECT_FALSE(fs::exists(dir + "/none.trox"));
}

// Checks that the button is wired to the command, not only that the command works when called
// directly.
TEST_F(FilesWindow, ExportButtonsRunTheCommands) {
  load_network();
  stubs().queue("tk_getSaveFile", dir + "/b.kml");
  // The network was put in place field by field, so the button is enabled by hand. Tk ignores
  // `invoke` on a disabled button, and then no file would appear.
  tk().call({*app().export_kml_button, "configure", "-state", "normal"});
  tk().call({*app().export_kml_button, "invoke"});
  EXPECT_TRUE(fs::exists(dir + "/b.kml"));
}

}  // namespace
}  // namespace karvel
