// The project commands in the real main window: the kinds of their boxes, what a
// cancelled dialog or a failed save leaves, and the window after a load.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <opencv2/imgcodecs.hpp>

#include "tests/files/network_fixture.h"
#include "tests/support/gui_fixture.h"

namespace karvel {
namespace {

namespace fs = std::filesystem;

// Drives the project commands against a fresh temporary directory that holds one grey drawing. A
// test queues the answer of a file dialog in the stubs, calls the command, then reads back the
// message boxes, the Tk variables and the fields of the app. Each check of a box count covers what
// happened since the last clear of the stubs, so a test clears them after its preparation.
class ProjectWindow : public testing::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    // mkdtemp replaces the six X in place, which is why the template is a writable array and the
    // directory name is read back from it.
    char tmpl[] = "/tmp/karvel_project_gui_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    drawing = dir + "/photo.png";
    // cv::Mat takes rows before columns, so the drawing is 50 px wide and 30 px high.
    cv::imwrite(drawing, cv::Mat(30, 50, CV_8UC3, cv::Scalar(200, 200, 200)));
  }
  // Undoes SetUp in reverse: the base class finishes first, then the directory goes with whatever
  // the test saved in it.
  void TearDown() override {
    GuiFixture::TearDown();
    fs::remove_all(dir);
  }

  // The temporary stream is destroyed at the end of the statement, so the text is on disk before a
  // following load opens the file.
  void write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The answer has to be queued before the command, which asks for the file name while it runs.
  void load(const std::string& project) {
    stubs().queue("tk_getOpenFile", project);
    app().load_project();
  }
  std::string button_state(const std::optional<std::string>& button) {
    return button ? tk().call({*button, "cget", "-state"}) : std::string("<none>");
  }

  std::string dir;
  std::string drawing;
};

TEST_F(ProjectWindow, BoxKindsTitlesAndTexts) {
  app().save_project();
  ASSERT_EQ(message_boxes().size(), 1u);
  EXPECT_EQ(message_boxes()[0].icon(), "info");
  EXPECT_EQ(message_boxes()[0].title(), "Info");
  EXPECT_EQ(message_boxes()[0].message(), "Aucun projet à sauver.");

  // Clearing between the three parts lets each one expect exactly one box, at index 0.
  stubs().clear();
  write(dir + "/lost.json", R"({"image_path": "scans/lost.png"})");
  load(dir + "/lost.json");
  ASSERT_EQ(message_boxes().size(), 1u);
  EXPECT_EQ(message_boxes()[0].icon(), "warning");
  EXPECT_EQ(message_boxes()[0].title(), "Image introuvable");

  stubs().clear();
  // The value after "view" is missing, which makes the text invalid JSON on its first line.
  write(dir + "/bad.json", "{\"view\": }");
  load(dir + "/bad.json");
  ASSERT_EQ(message_boxes().size(), 1u);
  EXPECT_EQ(message_boxes()[0].icon(), "error");
  EXPECT_EQ(message_boxes()[0].title(), "Erreur");
  // rfind with position 0 tests for a prefix: the end of the parser's message, after the line
  // number, is left free.
  EXPECT_EQ(message_boxes()[0].message().rfind("Impossible de lire le projet.\n\nJSON invalide (ligne 1", 0), 0u)
      << message_boxes()[0].message();
}

TEST_F(ProjectWindow, AFailedSaveShowsWhyAndLeavesTheStatusLine) {
  app()._load_image_path(drawing);
  // A marker text: any write to the status line during the save would replace it.
  app().status_var.set("avant");
  stubs().clear();
  // The directory "missing" is never created, so the save gets a file name but cannot write there.
  stubs().queue("tk_getSaveFile", dir + "/missing/projet.json");
  app().save_project();
  ASSERT_EQ(message_boxes().size(), 1u);
  EXPECT_EQ(message_boxes()[0].icon(), "error");
  EXPECT_EQ(message_boxes()[0].title(), "Erreur");
  EXPECT_EQ(message_boxes()[0].message(), "Impossible de sauver le projet.\n\nImpossible d'écrire le fichier « " + dir +
                                              "/missing/projet.json » : dossier introuvable.");
  EXPECT_EQ(app().status_var.get(), "avant");
  EXPECT_EQ(app().image_path, drawing);
}

TEST_F(ProjectWindow, CancelledDialogsEndSilently) {
  app()._load_image_path(drawing);
  app().status_var.set("avant");
  stubs().clear();
  app().save_project();  // the stub answers "" as a cancelled dialog does
  app().load_project();
  // One call of each dialog proves that both commands got that far; otherwise the checks below
  // would also pass for commands that did nothing.
  EXPECT_EQ(stubs().calls_of("tk_getSaveFile").size(), 1u);
  EXPECT_EQ(stubs().calls_of("tk_getOpenFile").size(), 1u);
  EXPECT_TRUE(message_boxes().empty());
  EXPECT_EQ(app().status_var.get(), "avant");
  EXPECT_TRUE(app().original_image);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);  // only the drawing
}

TEST_F(ProjectWindow, ALoadEndsTheInputModeAndKeepsTheDepartureFieldAndScaleKind) {
  app()._load_image_path(drawing);
  // Sets up a two-point scale input stopped halfway, with one point already placed, together with
  // a departure and an arrival.
  app().mode = "define_scale";
  app().scale_click_mode = "two_point";
  app().pending_scale_points = {{1, 2}};
  // The name and the field start with the same "3" but part in the load: the name is emptied while
  // the field keeps its text.
  app().current_depart_name = "3";
  app().depart_var.set("3");
  app().arrive_var.set("4");
  // The drawing is given by its bare name and lies beside the project file, where the load finds
  // it.
  write(dir + "/p.json", R"({"image_path": "photo.png",
      "entry_point": {"x": 10.0, "y": 10.0, "lat": 45.0, "lon": 5.0},
      "station_coords": {"0": [10.0, 10.0], "1": [20.0, 10.0]},
      "manual_segments": [{"dep": "0", "arr": "1"}],
      "view": {"zoom": 2.0, "offset_x": 5.0, "offset_y": -5.0}})");
  stubs().clear();
  load(dir + "/p.json");
  EXPECT_TRUE(message_boxes().empty());
  EXPECT_EQ(app().mode, "idle");
  EXPECT_TRUE(app().pending_scale_points.empty());
  EXPECT_FALSE(app().current_depart_name);
  EXPECT_EQ(app().arrive_var.get(), "");
  EXPECT_EQ(app().depart_var.get(), "3");
  EXPECT_EQ(app().scale_click_mode, "two_point");
  EXPECT_EQ(app().trace_state_var.get(), "Saisie manuelle : 1 segment(s), 2 station(s)");
  // The project holds an entrance and a shot but no scale, and both export buttons are still
  // expected to be enabled.
  EXPECT_EQ(button_state(app().export_kml_button), "normal");
  EXPECT_EQ(button_state(app().export_trox_button), "normal");
  // The stored view takes the place of the reset made by the drawing's load.
  EXPECT_EQ(app().zoom, 2.0);
  EXPECT_EQ(app().offset_x, 5.0);
  EXPECT_EQ(app().offset_y, -5.0);
  EXPECT_EQ(app().status_var.get(), "Projet chargé : p.json");
}

TEST_F(ProjectWindow, ViewWithoutStoredValues) {
  // With the drawing found, its load resets the view; without it, the earlier view stays.
  const struct {
    const char* image_path;
    double zoom, offset_x, offset_y;
  } cases[] = {
      {"\"photo.png\"", 1.0, 20.0, 20.0},
      {"null", 3.0, 7.0, -2.0},
      {"\"elsewhere.png\"", 3.0, 7.0, -2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image_path);
    // Set again for each case, because the load in the first one resets the view. The values
    // differ from the reset's 1, 20, 20, so the result tells which of the two happened.
    app().zoom = 3.0;
    app().offset_x = 7.0;
    app().offset_y = -2.0;
    // The table's texts carry their own JSON quotes, so that null is written as a real null and
    // not as the string "null".
    write(dir + "/v.json", std::string("{\"image_path\": ") + c.image_path + "}");
    load(dir + "/v.json");
    EXPECT_EQ(app().zoom, c.zoom);
    EXPECT_EQ(app().offset_x, c.offset_x);
    EXPECT_EQ(app().offset_y, c.offset_y);
  }
}

TEST_F(ProjectWindow, ShotsKeepTheirMembersThroughLoadAndSave) {
  // Laid out exactly as the saver should write it, with its indentation and member order, so one
  // text serves as input and as the text to find. "note" is the extra member that has to survive.
  const std::string shot = "{\n      \"arr\": \"1\",\n      \"dep\": \"0\",\n      \"note\": \"puits\"\n    }";
  write(dir + "/in.json", "{\"image_path\": \"photo.png\", \"manual_segments\": [" + shot + "]}");
  load(dir + "/in.json");
  ASSERT_TRUE(app().original_image);
  stubs().queue("tk_getSaveFile", dir + "/out.json");
  app().save_project();
  // The brackets around the shot make it the only element of the saved list.
  EXPECT_NE(read(dir + "/out.json").find("\"manual_segments\": [\n    " + shot + "\n  ]"), std::string::npos)
      << read(dir + "/out.json");
}

}  // namespace
}  // namespace karvel
