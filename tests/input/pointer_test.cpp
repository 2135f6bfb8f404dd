#include <gtest/gtest.h>

#include <cmath>

#include "input/pointer.h"

namespace karvel {
namespace {

TEST(Wheel, ZoomAboutThePointer) {
  auto v = wheel_zoom(ViewState{1.0, 20.0, 20.0}, 0.1, 8.0, true, 120, 70);
  ASSERT_TRUE(v);
  EXPECT_DOUBLE_EQ(v->zoom, 1.1);
  EXPECT_NEAR(v->offset_x, 10.0, 1e-9);
  EXPECT_NEAR(v->offset_y, 15.0, 1e-9);
  // The image point under the pointer stays there, outside the drawing too.
  auto out = wheel_zoom(ViewState{2.0, 300.0, -40.0}, 0.1, 8.0, false, 5, 7);
  ASSERT_TRUE(out);
  EXPECT_NEAR((5 - out->offset_x) / out->zoom, (5 - 300.0) / 2.0, 1e-9);
  EXPECT_NEAR((7 - out->offset_y) / out->zoom, (7 + 40.0) / 2.0, 1e-9);
}

TEST(Wheel, Limits) {
  struct Case {
    double zoom;
    bool in;
    std::optional<double> expected;
  };
  const std::vector<Case> cases = {
      {8.0, true, std::nullopt},
      {0.1, false, std::nullopt},
      {0.105, false, 0.1},
      {7.5, true, 8.0},
      {8.0, false, 8.0 / 1.1},
      {0.1, true, 0.1 * 1.1},
  };
  for (const auto& c : cases) {
    auto v = wheel_zoom(ViewState{c.zoom, 20, 20}, 0.1, 8.0, c.in, 50, 50);
    ASSERT_EQ(v.has_value(), c.expected.has_value()) << c.zoom;
    if (v) EXPECT_DOUBLE_EQ(v->zoom, *c.expected) << c.zoom;
  }
}

TEST(Wheel, DirectionOfTheThreeEvents) {
  EXPECT_TRUE(wheel_zooms_in(WheelKind::button4, 0));
  EXPECT_FALSE(wheel_zooms_in(WheelKind::button5, 0));
  EXPECT_TRUE(wheel_zooms_in(WheelKind::mouse_wheel, 120));
  EXPECT_TRUE(wheel_zooms_in(WheelKind::mouse_wheel, 240));
  EXPECT_FALSE(wheel_zooms_in(WheelKind::mouse_wheel, -120));
  EXPECT_FALSE(wheel_zooms_in(WheelKind::mouse_wheel, 0));
}

TEST(Hover, Text) {
  // Zoom 4, offsets 20: canvas (69, 32) is image (12.25, 3.0); the tie goes to even.
  EXPECT_EQ(hover_status_text((69 - 20) / 4.0, (32 - 20) / 4.0, "idle"), "x=12.2 y=3.0 | mode=idle");
  EXPECT_EQ(hover_status_text(0.05, 1234.56, "trace_continue"), "x=0.1 y=1234.6 | mode=trace_continue");
}

TEST(Press, ClickVersusPan) {
  PressState p;
  ViewState v;
  // Idle: one pixel of motion makes a pan, and the release adds nothing.
  EXPECT_FALSE(left_press(p, true, "idle", 10, 10));
  EXPECT_TRUE(left_drag(p, v, true, "idle", 11, 10));
  EXPECT_EQ(v.offset_x, 21.0);
  EXPECT_FALSE(left_release(p));
  EXPECT_FALSE(p.left_dragging);
  // A press and release without motion is one click.
  EXPECT_FALSE(left_press(p, true, "trace_continue", 10, 10));
  EXPECT_FALSE(left_drag(p, v, true, "trace_continue", 10, 10));
  EXPECT_TRUE(left_release(p));
  EXPECT_FALSE(left_release(p));  // a second release without press
  // In the scale mode a drag neither pans nor spoils the click.
  left_press(p, true, "define_scale", 10, 10);
  EXPECT_FALSE(left_drag(p, v, true, "define_scale", 80, 90));
  EXPECT_EQ(v, (ViewState{1.0, 21.0, 20.0}));
  EXPECT_TRUE(left_release(p));
  // The press is the click in the entrance and GPS-point modes.
  EXPECT_TRUE(left_press(p, true, "set_entry", 1, 1));
  EXPECT_TRUE(left_press(p, true, "add_reference", 1, 1));
}

TEST(Press, NothingWithoutDrawingButTheRightPan) {
  PressState p;
  ViewState v;
  EXPECT_FALSE(left_press(p, false, "set_entry", 5, 5));
  EXPECT_EQ(p, PressState{});
  EXPECT_FALSE(left_release(p));
  right_press(p, 5, 5);
  EXPECT_TRUE(right_drag(p, v, 5, 5));  // a zero motion still repaints
  EXPECT_TRUE(right_drag(p, v, 8, 1));
  EXPECT_EQ(v, (ViewState{1.0, 23.0, 16.0}));
  right_release(p);
  EXPECT_FALSE(right_drag(p, v, 20, 20));
  EXPECT_FALSE(p.left_button_down);
}

}  // namespace
}  // namespace karvel

namespace karvel {
namespace {

// A left motion pans only with a press under way, a drawing and a panning mode.
TEST(Press, LeftDragGuards) {
  struct Case {
    const char* title;
    bool pressed;
    bool has_image;
    const char* mode;
    bool pans;
  };
  const std::vector<Case> cases = {
      {"idle", true, true, "idle", true},
      {"continuation", true, true, "trace_continue", true},
      {"branch", true, true, "trace_branch", true},
      {"entrance mode", true, true, "set_entry", false},
      {"GPS-point mode", true, true, "add_reference", false},
      {"scale mode", true, true, "define_scale", false},
      {"no press", false, true, "idle", false},
      {"no drawing", true, false, "idle", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    PressState p;
    p.left_button_down = c.pressed;
    p.drag_last_x = 10;
    p.drag_last_y = 10;
    const PressState before = p;
    ViewState v;
    EXPECT_EQ(left_drag(p, v, c.has_image, c.mode, 13, 6), c.pans);
    if (c.pans) {
      EXPECT_EQ(v, (ViewState{1.0, 23.0, 16.0}));
      EXPECT_TRUE(p.left_dragging);
      EXPECT_EQ(p.drag_last_x, 13);
      EXPECT_EQ(p.drag_last_y, 6);
    } else {
      EXPECT_EQ(v, ViewState{});
      EXPECT_EQ(p, before) << "a press that may not pan stays a click";
    }
  }
}

// Both pans share the last position: a right press during a left pan re-bases
// the left pan on the right press.
TEST(Press, PansShareTheLastPosition) {
  PressState p;
  ViewState v;
  left_press(p, true, "idle", 10, 10);
  left_drag(p, v, true, "idle", 12, 10);
  right_press(p, 100, 100);
  EXPECT_TRUE(p.left_button_down);
  EXPECT_TRUE(p.left_dragging) << "the right press leaves the left press state";
  left_drag(p, v, true, "idle", 101, 100);
  EXPECT_EQ(v, (ViewState{1.0, 23.0, 20.0}));
  right_release(p);
  EXPECT_TRUE(p.left_button_down);
  EXPECT_FALSE(left_release(p));
}

}  // namespace
}  // namespace karvel
