// Tracing in the real window through its own buttons and canvas clicks: the
// side-panel fields, the tracing prompt and the shots table after each action.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tests/support/gui_fixture.h"

namespace karvel {
namespace {

using karvel::testing::GuiFixture;

// Both tests start from the same small survey, so lengths and azimuths can be worked out by hand:
// a shot from the entrance to image (200, 100) covers 100 pixels to the right, hence 10.00 m at
// 90.00 degrees. Input goes in through Tk events and widget commands; results are read back from
// the app's variables and from the table widget.
class SecondTracingGui : public GuiFixture {
 protected:
  // A white 400 x 300 drawing at zoom 1, offsets 20 (canvas = image + 20),
  // 10 pixels per metre with north up the image, entrance station at (100, 100).
  void SetUp() override {
    // The base setup runs before anything here touches app(), so the values below are the last
    // ones written.
    GuiFixture::SetUp();
    // cv::Mat takes rows before columns: 300 rows by 400 columns is the 400 wide drawing.
    app().original_image = cv::Mat(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    app().image_path = "dessin.png";
    app().zoom = 1.0;
    app().offset_x = 20.0;
    app().offset_y = 20.0;
    // Two reference lines leave (100, 500), one to (300, 500) and one to (100, 300): 200 pixels
    // for 20 m each.
    app().scale_info = ScaleInfo{100, 500, 300, 500, 100, 500, 100, 300, 20, 20};
    app().station_coords.set("0", Point{100, 100});
    // The station was put straight into the map, so the table is refreshed by hand; this also
    // writes the counts text that the first test reads.
    app()._refresh_segments_table();
  }

  // Takes image coordinates; adding the offset alone is enough only at zoom 1. Image (200, 100) is
  // sent as canvas (220, 120). Press and release share one point, so the gesture is a click and
  // not a drag.
  void click_image(int x, int y) {
    generate(app().canvas, "<ButtonPress-1>", {"-x", x + 20, "-y", y + 20});
    generate(app().canvas, "<ButtonRelease-1>", {"-x", x + 20, "-y", y + 20});
    pump();
  }

  // Depth-first search on widget class and exact label. The first match wins, so two buttons with
  // the same label could not be told apart; an empty string means that the subtree holds none.
  std::string button(const std::string& parent, const std::string& text) {
    for (const auto& w : tk().call_list({"winfo", "children", parent})) {
      if (tk().call({"winfo", "class", w}) == "TButton" && tk().call({w, "cget", "-text"}) == text) return w;
      const std::string found = button(w, text);
      if (!found.empty()) return found;
    }
    return {};
  }

  // A fatal assertion leaves only this helper: a missing button is reported and not invoked, but
  // the calling test goes on.
  void press_button(const std::string& text) {
    const std::string b = button(".", text);
    ASSERT_FALSE(b.empty()) << text;
    tk().call({b, "invoke"});
    pump();
  }

  // The item id is put in front of the values, so a row reads id, departure, arrival, length,
  // azimuth, and a renumbering after a deletion shows up in the comparison.
  std::vector<std::vector<std::string>> table_rows() {
    std::vector<std::vector<std::string>> rows;
    for (const auto& id : tk().call_list({app().segment_table, "children", ""})) {
      std::vector<std::string> row{id};
      for (const auto& v : tk().call_list({app().segment_table, "item", id, "-values"})) row.push_back(v);
      rows.push_back(row);
    }
    return rows;
  }
};

using Rows = std::vector<std::vector<std::string>>;

// One survey runs through the whole test, so the order of the blocks matters: each relies on the
// shots, stations and fields left by the one before.
TEST_F(SecondTracingGui, ContinueClickLoopAndDeleteThroughTheSidePanel) {
  EXPECT_EQ(app().trace_state_var.get(), "Saisie manuelle : 0 segment(s), 1 station(s)");

  press_button("Continuer");
  EXPECT_EQ(app().arrive_var.get(), "1");
  EXPECT_EQ(app().trace_state_var.get(), "Cliquez dans l'image pour créer 0 -> 1.");
  EXPECT_EQ(app().status_var.get(), "Saisie active : départ 0, arrivée prévue 1.");
  EXPECT_EQ(app().mode_preview_var.get(), "Mode : continuation");

  click_image(200, 100);
  EXPECT_EQ(app().depart_var.get(), "1");
  EXPECT_EQ(app().arrive_var.get(), "2");
  EXPECT_EQ(app().status_var.get(), "Segment 0 -> 1 ajouté.");
  EXPECT_EQ(app().trace_state_var.get(), "Saisie manuelle : 1 segment(s), 2 station(s)");
  EXPECT_EQ(table_rows(), (Rows{{"0", "0", "1", "10.00", "90.00"}}));

  click_image(200, 200);
  EXPECT_EQ(table_rows(), (Rows{{"0", "0", "1", "10.00", "90.00"}, {"1", "1", "2", "10.00", "180.00"}}));

  // The last click already moved the departure to 2, so typing the arrival is enough to close 2 ->
  // 0.
  app().arrive_var.set("0");
  press_button("Bouclage");
  EXPECT_TRUE(message_boxes().empty());
  EXPECT_EQ(app().mode, "idle");
  EXPECT_EQ(app().mode_preview_var.get(), "Mode : bouclage");
  EXPECT_EQ(app().status_var.get(), "Bouclage 2 -> 0 ajouté.");
  EXPECT_EQ(app().depart_var.get(), "0");
  EXPECT_EQ(app().arrive_var.get(), "");
  EXPECT_EQ(app().trace_state_var.get(), "Saisie manuelle : 3 segment(s), 3 station(s)");
  // From (200, 200) back to (100, 100) is 10 m west and 10 m north: sqrt(200) = 14.14 m at 315
  // degrees.
  EXPECT_EQ(table_rows(), (Rows{{"0", "0", "1", "10.00", "90.00"},
                                {"1", "1", "2", "10.00", "180.00"},
                                {"2", "2", "0", "14.14", "315.00"}}));

  // Not armed any more: a click adds nothing.
  click_image(300, 250);
  EXPECT_EQ(app().manual_segments.size(), 3u);

  // Rows 2 and 0 selected: the topmost goes, station 1 stays (1 -> 2 needs it).
  tk().call({app().segment_table, "selection", "set", std::vector<std::string>{"2", "0"}});
  press_button("Suppr. ligne");
  EXPECT_EQ(app().status_var.get(), "Segment 0 -> 1 supprimé.");
  EXPECT_EQ(app().mode_preview_var.get(), "Mode : inactif");
  // Row ids are positions in the shot list, so the two remaining shots move up to 0 and 1.
  EXPECT_EQ(table_rows(), (Rows{{"0", "1", "2", "10.00", "180.00"}, {"1", "2", "0", "14.14", "315.00"}}));
  EXPECT_EQ(app().trace_state_var.get(), "Saisie manuelle : 2 segment(s), 3 station(s)");

  press_button("Suppr. dernier");
  EXPECT_EQ(app().depart_var.get(), "2");
  EXPECT_EQ(app().status_var.get(), "Dernier segment supprimé.");
  press_button("Suppr. dernier");
  EXPECT_EQ(app().depart_var.get(), "1");
  // Deleting 1 -> 2 takes its arrival 2 away but leaves its departure 1. Station 0 outlived the
  // deletion of 2 -> 0 although no remaining shot named it.
  EXPECT_EQ(app().station_coords.names(), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(app().trace_state_var.get(), "Saisie manuelle : 0 segment(s), 2 station(s)");
  EXPECT_TRUE(table_rows().empty());
  // Nothing left: "Suppr. dernier" says nothing and changes nothing.
  press_button("Suppr. dernier");
  EXPECT_EQ(app().status_var.get(), "Dernier segment supprimé.");
  EXPECT_TRUE(message_boxes().empty());
}

TEST_F(SecondTracingGui, BranchThenRefusedReArmKeepsTheArmedShot) {
  press_button("Branche");
  EXPECT_EQ(app().mode, "trace_branch");
  EXPECT_EQ(app().mode_preview_var.get(), "Mode : branche annexe");
  EXPECT_EQ(app().arrive_var.get(), "A0");
  click_image(150, 150);
  EXPECT_EQ(app().mode, "trace_continue");
  EXPECT_EQ(app().arrive_var.get(), "A1");

  app().depart_var.set("  Z9 ");
  // Read before the refused press, so the later comparison shows that the refusal left the prompt
  // alone.
  const std::string prompt = app().trace_state_var.get();
  press_button("Continuer");
  ASSERT_EQ(message_boxes().size(), 1u);
  EXPECT_EQ(message_boxes()[0].title(), "Erreur");
  EXPECT_EQ(message_boxes()[0].message(), "Le point de départ 'Z9' n'existe pas encore.");
  EXPECT_EQ(app().depart_var.get(), "  Z9 ");
  EXPECT_EQ(app().arrive_var.get(), "A1");
  EXPECT_EQ(app().trace_state_var.get(), prompt);
  EXPECT_EQ(app().status_var.get(), "Segment 0 -> A0 ajouté.");
  // The armed shot still answers the next click.
  click_image(160, 160);
  // The shot takes the names stored when it was armed, not the field, which still holds Z9.
  EXPECT_EQ(app().manual_segments.back(), (ManualSegment{"A0", "A1"}));
}

}  // namespace
}  // namespace karvel
