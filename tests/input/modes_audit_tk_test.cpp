// Window tests of the pointer gestures and the input modes, seen from the
// outside: what the canvas, the status line, the indicator and the boxes show.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "input/dornel_dialogs.h"
#include "tests/support/gui_fixture.h"

namespace karvel {
namespace {

using karvel::testing::GuiFixture;

// Status text once both points of a two-point scale are placed; cancelling the distance dialog
// must leave it on show.
const std::string kTwoPointDone =
    "2/2 points saisis. Saisissez maintenant les distances. Ordre: G puis D (toujours de gauche vers "
    "droite).";
// Tail of every three-point guidance text below. Hover appends the coordinates after it, so the
// expected strings are built as step, guide, then coordinates.
const std::string kThreePointGuide =
    "Ordre: HG, BG, BD ; l'horizontale BG->BD doit etre de gauche vers droite.";

// Turns pointer gestures into real Tk events, so the tests go through the canvas bindings rather
// than call handlers. Coordinates given to the gestures are canvas pixels; image = (canvas - 20) /
// zoom after load_drawing(), so canvas (120, 70) is image (100, 50) at zoom 1.
class ModesGui : public GuiFixture {
 protected:
  // A white 400 x 300 drawing at zoom 1 and offsets 20: canvas = image + 20.
  void load_drawing() {
    // cv::Mat takes rows before columns: 300 is the height and 400 the width.
    app().original_image = cv::Mat(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    app().image_path = "dessin.png";
    app().zoom = 1.0;
    app().offset_x = 20.0;
    app().offset_y = 20.0;
    // The fields above are plain assignments that paint nothing, so the canvas shows the drawing
    // only after this call.
    app()._redraw();
  }

  void press(int x, int y) { generate(app().canvas, "<ButtonPress-1>", {"-x", x, "-y", y}); }
  void drag(int x, int y) { generate(app().canvas, "<B1-Motion>", {"-x", x, "-y", y}); }
  void release(int x, int y) { generate(app().canvas, "<ButtonRelease-1>", {"-x", x, "-y", y}); }
  // No motion event lies between the two, so this is a click and not a drag. Some modes act on the
  // press already, and the release must then do nothing more.
  void click(int x, int y) {
    press(x, y);
    release(x, y);
  }
  void hover(int x, int y) { generate(app().canvas, "<Motion>", {"-x", x, "-y", y}); }

  // The canvas items: a repaint deletes them all and makes new ones, so an
  // unchanged list means no repaint happened.
  std::vector<std::string> canvas_items() { return tk().call_list({app().canvas, "find", "all"}); }

  // Answers every dialog with `answer`, recording the titles in order.
  void answer_dialogs(std::function<void(ModalDialog&)> answer) {
    // `answer` is captured by value because the handler runs later, when a gesture opens a dialog,
    // after this function has returned.
    on_dialog([this, answer](ModalDialog& d) {
      dialog_titles.push_back(d.title());
      answer(d);
    });
  }

  // Grows over a whole test; a test that loops over cases must clear it before each one.
  std::vector<std::string> dialog_titles;
};

// Zoom stays within 0.1 and 8.0 and one wheel step is a factor of 1.1. At a limit the step changes
// nothing and must not repaint. Just short of it the step is clamped but still counts as a change:
// 7.5 * 1.1 = 8.25 becomes 8.0, and 0.105 / 1.1 = 0.095 becomes 0.1.
TEST_F(ModesGui, WheelAtTheLimitsRepaintsNothing) {
  load_drawing();
  struct Case {
    double zoom;
    const char* sequence;
    double expected;
    bool repaints;
  };
  const std::vector<Case> cases = {
      {8.0, "<Button-4>", 8.0, false},
      {0.1, "<Button-5>", 0.1, false},
      {0.105, "<Button-5>", 0.1, true},
      {7.5, "<Button-4>", 8.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sequence + std::string(" from ") + std::to_string(c.zoom));
    // The previous case may have moved both zoom and offsets, so each case sets them again.
    app().zoom = c.zoom;
    app().offset_x = app().offset_y = 20.0;
    // Paints the state of this case before the snapshot; otherwise the list would belong to the
    // case before.
    app()._redraw();
    const auto before = canvas_items();
    generate(app().canvas, c.sequence, {"-x", 120, "-y", 70});
    EXPECT_DOUBLE_EQ(app().zoom, c.expected);
    // Tk never reuses a canvas item id, so even an identical picture painted again gives a
    // different list.
    EXPECT_EQ(canvas_items() != before, c.repaints);
    if (!c.repaints) EXPECT_EQ(app().offset_x, 20.0);
  }
}

// A step starts from the clamped zoom, not from the product that was cut off: 8.0 / 1.1 = 7.27,
// whereas an unclamped 8.25 / 1.1 would lead back to 7.5.
TEST_F(ModesGui, ZoomStepsMultiplyAfterAClamp) {
  load_drawing();
  app().zoom = 7.5;
  generate(app().canvas, "<MouseWheel>", {"-x", 50, "-y", 50, "-delta", 240});
  EXPECT_EQ(app().zoom, 8.0);
  generate(app().canvas, "<MouseWheel>", {"-x", 50, "-y", 50, "-delta", 0});
  EXPECT_DOUBLE_EQ(app().zoom, 8.0 / 1.1) << "a delta of 0 zooms out";
}

// Hover adds the image position to the guidance without advancing the step. Values show one
// decimal, and the exact tie 12.25 prints as 12.2, not 12.3.
TEST_F(ModesGui, HoverDuringAScaleShowsTheGuidanceWithThePointer) {
  load_drawing();
  app().start_define_scale_three_points();
  EXPECT_EQ(app().status_var.get(), "Echelle 3 points : prochain point HG (1/3). " + kThreePointGuide);
  app().zoom = 4.0;  // canvas (69, 32) is image (12.25, 3.0)
  hover(69, 32);
  EXPECT_EQ(app().status_var.get(),
            "Echelle 3 points : prochain point HG (1/3). " + kThreePointGuide + " x=12.2 y=3.0");
  hover(5, 5);  // outside the drawing: the text stays
  EXPECT_EQ(app().status_var.get(),
            "Echelle 3 points : prochain point HG (1/3). " + kThreePointGuide + " x=12.2 y=3.0");
  // The click stores HG and moves the guidance on to BG. The new text has no coordinates until the
  // next motion, where canvas (73, 36) gives image (13.25, 4.0).
  click(69, 32);
  EXPECT_EQ(app().status_var.get(), "Echelle 3 points : prochain point BG (2/3). " + kThreePointGuide);
  hover(73, 36);
  EXPECT_EQ(app().status_var.get(),
            "Echelle 3 points : prochain point BG (2/3). " + kThreePointGuide + " x=13.2 y=4.0");
}

// Outside a scale definition, hover replaces the prompt of the starter with the position and the
// raw mode string, not the French label of the indicator.
TEST_F(ModesGui, HoverReadsTheModeString) {
  load_drawing();
  app().start_set_entry();
  hover(120, 70);
  EXPECT_EQ(app().status_var.get(), "x=100.0 y=50.0 | mode=set_entry");
}

// Each refused scale: the distance dialog comes first, then one "Erreur" box;
// the definition ends and the previous scale stays.
TEST_F(ModesGui, RefusedScalesEndTheDefinition) {
  // `clicks` holds canvas pixels, `dialog` the title of the distance dialog that must come first,
  // and `message` the text of the error box that follows it.
  struct Case {
    const char* title;
    bool two_point;
    std::vector<std::pair<int, int>> clicks;
    const char* dialog;
    const char* message;
  };
  // In image pixels the first case goes from x = 380 to x = 100. The second has x = 100 twice, so
  // equal x is refused as well. The third puts BD at x = 100, left of BG at x = 280.
  const std::vector<Case> cases = {
      {"right to left", true, {{400, 220}, {120, 220}}, "Définir l'échelle (2 points)",
       "En mode 2 points, cliquez d'abord le point gauche puis le point droit."},
      {"straight down", true, {{120, 50}, {120, 220}}, "Définir l'échelle (2 points)",
       "En mode 2 points, cliquez d'abord le point gauche puis le point droit."},
      {"bottom right left of bottom left", false, {{120, 40}, {300, 220}, {120, 220}},
       "Définir l'échelle X/Y",
       "En mode 3 points, saisissez aussi l'horizontale de gauche vers droite (bas-gauche puis "
       "bas-droite)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    load_drawing();
    // Ten distinct values, so a single field read back tells whether the old scale survived: x_v2
    // is the seventh and distance_y_m the tenth.
    const ScaleInfo previous{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    app().scale_info = previous;
    // Titles and message boxes pile up across cases; without these two clears the checks for
    // exactly one of each would fail from the second case on.
    dialog_titles.clear();
    stubs().clear();
    // Every dialog is accepted as it stands, so the refusal comes from the placing of the points
    // and not from a typed value.
    answer_dialogs([](ModalDialog& d) { d.ok(); });
    if (c.two_point) {
      app().start_define_scale_two_points();
    } else {
      app().start_define_scale_three_points();
    }
    // The last click opens the distance dialog, so the answer has to be registered before this
    // loop.
    for (const auto& [x, y] : c.clicks) click(x, y);
    EXPECT_EQ(dialog_titles, std::vector<std::string>{c.dialog});
    const auto boxes = message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title(), "Erreur");
    EXPECT_EQ(boxes[0].icon(), "error");
    EXPECT_EQ(boxes[0].message(), c.message);
    EXPECT_EQ(app().mode, "idle");
    EXPECT_EQ(app().mode_preview_var.get(), "Mode : inactif");
    EXPECT_TRUE(app().pending_scale_points.empty());
    ASSERT_TRUE(app().scale_info);
    EXPECT_EQ(app().scale_info->x_v2, 7.0);
    EXPECT_EQ(app().scale_info->distance_y_m, 10.0);
    // Further clicks add no point: the definition is over.
    click(200, 200);
    EXPECT_TRUE(app().pending_scale_points.empty());
  }
}

// Cancelling is no error: no box appears and no scale is set, but the two points are dropped and
// the mode ends just as after a refusal.
TEST_F(ModesGui, CancelledDistanceDialogEndsTheDefinition) {
  load_drawing();
  answer_dialogs([](ModalDialog& d) { d.cancel(); });
  app().start_define_scale_two_points();
  click(120, 220);
  click(400, 220);
  EXPECT_EQ(dialog_titles, std::vector<std::string>{"Définir l'échelle (2 points)"});
  EXPECT_FALSE(app().scale_info);
  EXPECT_EQ(app().status_var.get(), kTwoPointDone);
  EXPECT_EQ(app().mode, "idle");
  EXPECT_EQ(app().mode_preview_var.get(), "Mode : inactif");
  EXPECT_TRUE(app().pending_scale_points.empty());
  EXPECT_TRUE(message_boxes().empty());
}

// In this mode the press itself opens the dialog, before any release. The proposed name counts
// from the points already there, two here, hence "Recalage 3".
TEST_F(ModesGui, GpsPointPlacedAtThePress) {
  load_drawing();
  app().reference_points = {GeoRefPoint{"a", 1, 1, 44, 3}, GeoRefPoint{"b", 2, 2, 44, 3}};
  app().zoom = 4.0;  // canvas (69, 48) is image (12.25, 7.0)
  answer_dialogs([](ModalDialog& d) {
    EXPECT_EQ(d.field("name_var"), "Recalage 3");
    EXPECT_EQ(d.field("lat_var"), "");
    EXPECT_EQ(d.field("lon_var"), "");
    // A decimal comma is accepted like a point: "45,5" is stored as 45.5.
    d.set_field("lat_var", "45,5");
    d.set_field("lon_var", "5.25");
    d.ok();
  });
  app().start_add_reference();
  EXPECT_EQ(app().mode_preview_var.get(), "Mode : point de recalage GPS");
  press(69, 48);
  EXPECT_EQ(dialog_titles, std::vector<std::string>{"Nouveau point de recalage GPS"});
  ASSERT_EQ(app().reference_points.size(), 3u);
  EXPECT_EQ(app().reference_points[2].name, "Recalage 3");
  // The point keeps its exact position; only the status text below rounds it to 12.2.
  EXPECT_EQ(app().reference_points[2].x, 12.25);
  EXPECT_EQ(app().reference_points[2].y, 7.0);
  EXPECT_EQ(app().reference_points[2].lat, 45.5);
  EXPECT_EQ(app().status_var.get(), "Point de recalage ajouté à (12.2, 7.0).");
  EXPECT_EQ(app().mode, "idle");
  EXPECT_EQ(app().mode_preview_var.get(), "Mode : inactif");
  release(69, 48);
  EXPECT_EQ(dialog_titles.size(), 1u) << "the release after it changes nothing";
  EXPECT_EQ(app().reference_points.size(), 3u);

  // A cancelled dialog adds nothing and leaves the status line alone.
  answer_dialogs([](ModalDialog& d) { d.cancel(); });
  app().start_add_reference();
  // Set after the starter, which writes its own prompt, so that any change seen later comes from
  // the press or the cancelled dialog.
  app().status_var.set("avant");
  press(69, 48);
  EXPECT_EQ(app().reference_points.size(), 3u);
  EXPECT_EQ(app().status_var.get(), "avant");
  EXPECT_EQ(app().mode, "idle");
}

// A left drag moves the view in neither direction while an entrance is being placed. Canvas (5, 5)
// and (8, 8) lie left of and above the drawing, which starts at 20, so the mode stays armed for
// another try.
TEST_F(ModesGui, EntranceModeNeitherPansNorActsOutsideTheDrawing) {
  load_drawing();
  answer_dialogs([](ModalDialog& d) { d.cancel(); });
  app().start_set_entry();
  press(5, 5);  // outside
  // The path crosses the drawing at (60, 60) and leaves it again: motion alone must not place the
  // entrance.
  drag(60, 60);
  drag(8, 8);
  release(8, 8);
  EXPECT_EQ(app().offset_x, 20.0);
  EXPECT_EQ(app().offset_y, 20.0);
  EXPECT_TRUE(dialog_titles.empty()) << "neither the press nor the release outside acts";
  EXPECT_EQ(app().mode, "set_entry");
  EXPECT_FALSE(app().left_button_down);
  // A release inside after a press outside is a click like any other.
  press(5, 5);
  release(60, 60);
  EXPECT_EQ(dialog_titles.size(), 1u);
  EXPECT_EQ(app().mode, "idle");
}

TEST_F(ModesGui, RightButtonPansInEveryMode) {
  load_drawing();
  // Each starter replaces the mode left by the one before. The last entry cancels, so idle is
  // covered too.
  const std::vector<std::function<void()>> starters = {
      [this] { app().start_set_entry(); },
      [this] { app().start_define_scale_two_points(); },
      [this] { app().start_add_reference(); },
      [this] { app().cancel_trace_mode(); },
  };
  for (std::size_t i = 0; i < starters.size(); ++i) {
    SCOPED_TRACE(i);
    starters[i]();
    const std::string mode = app().mode;
    // Pans add up over the loop, so each round measures from where it starts.
    const double x0 = app().offset_x;
    const double y0 = app().offset_y;
    generate(app().canvas, "<Button-3>", {"-x", 100, "-y", 100});
    generate(app().canvas, "<B3-Motion>", {"-x", 104, "-y", 97});
    // Two motions catch a handler that would add the distance from the press each time: that would
    // give 4 + 10 = 14 across instead of 10.
    generate(app().canvas, "<B3-Motion>", {"-x", 110, "-y", 97});
    generate(app().canvas, "<ButtonRelease-3>", {"-x", 110, "-y", 97});
    EXPECT_EQ(app().offset_x, x0 + 10);
    EXPECT_EQ(app().offset_y, y0 - 3);
    EXPECT_EQ(app().mode, mode);
    EXPECT_FALSE(app().right_dragging);
    EXPECT_FALSE(app().left_button_down) << "a right pan is no left press";
    EXPECT_TRUE(app().pending_scale_points.empty()) << "and never a click";
  }
}

// The entrance button during a scale empties the points without a repaint;
// Escape empties them and repaints.
TEST_F(ModesGui, ScalePointsEmptiedWithAndWithoutRepaint) {
  load_drawing();
  app().start_define_scale_three_points();
  click(120, 40);
  ASSERT_EQ(app().pending_scale_points.size(), 1u);
  // Taken with the point's marks on the canvas; the same ids after the mode switch prove that
  // nothing was painted.
  const auto with_point = canvas_items();
  app().start_set_entry();
  EXPECT_TRUE(app().pending_scale_points.empty());
  EXPECT_EQ(canvas_items(), with_point) << "no repaint: the point stays drawn";
  EXPECT_EQ(app().status_var.get(), "Cliquez dans l'image pour définir l'entrée.");
  EXPECT_EQ(app().mode_preview_var.get(), "Mode : définition entrée");

  app().start_define_scale_three_points();
  click(120, 40);
  const auto again = canvas_items();
  generate(app().root, "<KeyPress-Escape>");
  EXPECT_TRUE(app().pending_scale_points.empty());
  EXPECT_NE(canvas_items(), again);
  EXPECT_LT(canvas_items().size(), again.size()) << "the point's marks are gone";
  EXPECT_EQ(app().mode, "idle");
  EXPECT_EQ(app().status_var.get(), "Mode courant annulé.");
  // Cancelling ends the mode but keeps the kind of scale last chosen.
  EXPECT_EQ(app().scale_click_mode, "three_point");
}

// No drawing is loaded here on purpose. The check must come before any field is written, so mode,
// indicator and status keep their startup values.
TEST_F(ModesGui, StartersRefuseWithoutADrawing) {
  const std::vector<std::function<void()>> starters = {
      [this] { app().start_set_entry(); },
      [this] { app().start_define_scale_two_points(); },
      [this] { app().start_define_scale_three_points(); },
      [this] { app().start_define_scale(); },
      [this] { app().start_add_reference(); },
  };
  for (std::size_t i = 0; i < starters.size(); ++i) {
    SCOPED_TRACE(i);
    stubs().clear();
    starters[i]();
    const auto boxes = message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title(), "Info");
    EXPECT_EQ(boxes[0].icon(), "info");
    EXPECT_EQ(boxes[0].message(), "Chargez d'abord une image.");
    EXPECT_EQ(app().mode, "idle");
    EXPECT_EQ(app().mode_preview_var.get(), "Mode : inactif");
    EXPECT_EQ(app().status_var.get(), "Chargez une image pour démarrer.");
    // Matters most for the two-point starter, which would otherwise have changed this value before
    // refusing.
    EXPECT_EQ(app().scale_click_mode, "three_point");
  }
}

// Moving the entrance moves every shot from "0": the table follows at once.
TEST_F(ModesGui, MovingTheEntranceRefreshesTheTable) {
  load_drawing();
  app().scale_info = ScaleInfo{0, 100, 100, 100, 0, 100, 0, 0, 100, 100};  // 1 px = 1 m
  app().station_coords.set("0", Point{100, 100});
  app().station_coords.set("1", Point{100, 50});
  app().manual_segments = {{"0", "1"}};
  // Fills the table with the old length first: from (100, 100) to (100, 50) is 50 m. A missing
  // refresh would leave that value in the row.
  app()._refresh_segments_table();
  answer_dialogs([](ModalDialog& d) {
    d.set_field("lat_var", "45");
    d.set_field("lon_var", "5");
    d.ok();
  });
  app().start_set_entry();
  press(120, 170);  // image (100, 150)
  const auto ids = tk().call_list({app().segment_table, "children", ""});
  ASSERT_EQ(ids.size(), 1u);
  const auto values = tk().call_list({app().segment_table, "item", ids[0], "-values"});
  // The entrance is now at y = 150 and station "1" still at y = 50, so the shot is 100 px, hence
  // 100.00 m.
  EXPECT_EQ(values, (std::vector<std::string>{"0", "1", "100.00", "0.00"}));
  EXPECT_EQ(app().station_coords.find("0"), (Point{100, 150}));
}

}  // namespace
}  // namespace karvel
