// The export commands in the real main window, on the small network: box kinds
// and texts, cancels at each step, and the registration on an entrance the
// local frame cannot hold. Standard boxes and file dialogs are stubbed; the
// registration choosers are answered by a timer script.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/recalage.h"
#include "tests/files/chooser_answerer.h"
#include "tests/files/network_fixture.h"
#include "tests/support/gui_fixture.h"

namespace karvel {
namespace {

namespace fs = std::filesystem;

// Gives each test a window holding the small network and a temporary folder to export into. The
// fields are filled directly, without loading a project, and `image_path` is only a name here: no
// drawing is opened for these exports.
class ExportsWindow : public testing::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    // `mkdtemp` overwrites the X characters in place, so the template must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/karvel_exports_gui_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // The base `SetUp` must have run first, as this installs into the window's interpreter. The
    // answering script has to be in place before a test opens a chooser.
    testing::install_chooser_answerer(tk());
    const testing::Network n = testing::small_network();
    app().entry_point = n.entry;
    app().scale_info = n.scale;
    app().station_coords = n.stations;
    app().manual_segments = n.segments;
    app().reference_points = n.gps;
    app().image_path = n.image_path;
  }
  void TearDown() override {
    // The window goes before the folder, so nothing it still holds refers to files already
    // deleted.
    GuiFixture::TearDown();
    fs::remove_all(dir);
  }

  // Takes one step per chooser, in the order they open: the station, then the GPS point. `ok 1`
  // picks the entry at position 1, counted from 0, and a bare `ok` accepts the offered one. It is
  // called ahead of the command because the command itself waits for the answers.
  void choose(const std::vector<std::string>& steps) {
    testing::answer_choosers(tk(), steps);
  }
  std::string status() { return app().status_var.get(); }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir;
};

// The ground azimuth is 270 and the drawing azimuth 0, so 270 folds to -90. The same figure must
// reach both the report and the `Declin` attribute of the written file. The latitude shift of
// -0.0000898 is station 1's 10 m north, seen from a GPS point level with the entrance.
TEST_F(ExportsWindow, TroxRegistrationReportWhole) {
  // Station 1 due north on the drawing, the GPS point due west on the ground.
  app().reference_points = {{"Ouest", 0, 0, 45.0, 4.99}};
  // Answers the registration question, which is the first box. The second is the report, shown
  // after the file is written, and needs no chosen answer.
  stubs().queue("tk_messageBox", "yes");
  choose({"ok 1", "ok"});
  stubs().queue("tk_getSaveFile", dir + "/net.trox");
  EXPECT_TRUE(app().export_trox());
  const auto boxes = message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].icon(), "question");
  EXPECT_EQ(boxes[0].option("-type"), "yesno");
  EXPECT_EQ(boxes[1].icon(), "info");
  EXPECT_EQ(boxes[1].title(), "Recalage TROX/TRO");
  EXPECT_EQ(boxes[1].message(),
            "Recalage export activé : station 1 -> recalage GPS Ouest (Δlat=-0.0000898, Δlon=-0.0100000).\n\n"
            "Correction TROX : DeclinAuto=M, Declin=-90.0000° sur la ligne Param (VisualTopo lit la correction "
            "d’orientation sous ce nom ; ce n’est pas une déclinaison magnétique). Toutes les visées : Pte=0,00 "
            "(plan).\nAngle = azimut GPS (entrée → point GPS de recalage) − azimut sur l'image (entrée → station "
            "topo), nord géographique ; le signe vient seul de cette géométrie.\nEntrée TROX en UTM (km) : zone 31N, "
            "X=657.630641, Y=4984.896172.\nProjection : UTM / WGS84 zone 31N (pas ED50).\nVisualTopo obligatoire : "
            "menu Cavité → Options → nord « Géographique » (pas magnétique). Ne pas activer la déclinaison magnétique "
            "automatique pour ce fichier.");
  EXPECT_EQ(status(), "TROX exporté : net.trox");
  EXPECT_NE(read(dir + "/net.trox").find(" Declin=\"-90.0000\" "), std::string::npos);
}

// With no answer queued the question counts as refused, so the first export takes the plain path
// and its report has the plain title. The later parts cover a registered KML and a registration
// that fails.
TEST_F(ExportsWindow, BoxKindsOfTheReportsAndFailures) {
  stubs().queue("tk_getSaveFile", dir + "/a.trox");
  EXPECT_TRUE(app().export_trox());
  EXPECT_EQ(message_boxes().at(1).title(), "Export TROX");
  EXPECT_EQ(message_boxes()[1].icon(), "info");

  app().reference_points = {{"Est", 0, 0, 45.0, 5.01}};
  // Clearing drops the recorded boxes too, so index 1 is again the second box of the next export
  // alone.
  stubs().clear();
  stubs().queue("tk_messageBox", "yes");
  choose({"ok 1", "ok"});
  stubs().queue("tk_getSaveFile", dir + "/a.kml");
  EXPECT_TRUE(app().export_kml());
  EXPECT_EQ(message_boxes().at(1).title(), "Recalage KML");
  EXPECT_EQ(message_boxes()[1].icon(), "info");

  stubs().clear();
  stubs().queue("tk_messageBox", "yes");
  choose({"ok 0", "ok"});  // the entrance's own station
  EXPECT_FALSE(app().export_trox());
  // `.at(1)` throws when the box is missing, which ends the test before the unchecked `[1]` below
  // is reached.
  EXPECT_EQ(message_boxes().at(1).title(), "Erreur");
  EXPECT_EQ(message_boxes()[1].icon(), "error");
  EXPECT_EQ(message_boxes()[1].message(),
            "Impossible de calculer la correction TROX.\n\nLa station de recalage doit être différente de l'entrée "
            "(station 0).");
}

// The cases stop at the first and at the second chooser, for both exports and by three ways of
// leaving: the button, the key and the window's close control. All must look alike: false, no
// further box, no save dialog and the old status.
TEST_F(ExportsWindow, ACancelledChooserEndsEitherExportSilently) {
  const std::string before = status();
  const struct {
    bool kml;
    std::vector<std::string> steps;
  } cases[] = {{true, {"cancel"}}, {true, {"ok", "escape"}}, {false, {"close"}}, {false, {"ok 1", "cancel"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.steps));
    stubs().clear();
    stubs().queue("tk_messageBox", "yes");
    choose(c.steps);
    EXPECT_FALSE(c.kml ? app().export_kml() : app().export_trox());
    EXPECT_EQ(message_boxes().size(), 1u);  // the question only
    EXPECT_TRUE(stubs().calls_of("tk_getSaveFile").empty());
    EXPECT_EQ(status(), before);
  }
}

// At latitude 90 the cosine is zero, so a distance to the east has no finite longitude. The
// registration step is called directly under both export names, then once through the KML command
// to show that its failure ends the export before a file is asked for.
TEST_F(ExportsWindow, RegistrationOnAPoleEntranceSaysWhyAndStops) {
  app().entry_point->lat = 90.0;  // accepted by the entrance dialog
  for (const char* name : {"KML", "TROX/TRO"}) {
    SCOPED_TRACE(name);
    stubs().clear();
    stubs().queue("tk_messageBox", "yes");
    choose({"ok 1", "ok"});
    EXPECT_FALSE(app()._ask_recalage_for_export(name));
    ASSERT_EQ(message_boxes().size(), 2u);
    EXPECT_EQ(message_boxes()[1].title(), "Erreur");
    EXPECT_NE(message_boxes()[1].message().find("latitude"), std::string::npos) << message_boxes()[1].message();
  }
  stubs().clear();
  stubs().queue("tk_messageBox", "yes");
  choose({"ok 1", "ok"});
  EXPECT_FALSE(app().export_kml());
  EXPECT_TRUE(stubs().calls_of("tk_getSaveFile").empty());
}

}  // namespace
}  // namespace karvel
