// The pointer arithmetic of the canvas: the left-press state machine that tells
// a pan from a click, the right-button pan, the wheel zoom about the pointer
// and the hover read-out. Canvas positions are integer canvas pixels as the
// toolkit reports them; image = (canvas - offset) / zoom on each axis.
#pragma once

#include <optional>
#include <string>

namespace karvel {

struct PressState {
  bool left_button_down = false;
  bool left_dragging = false;
  bool right_dragging = false;
  int drag_last_x = 0;
  int drag_last_y = 0;
  friend bool operator==(const PressState&, const PressState&) = default;
};

struct ViewState {
  double zoom = 1.0;
  double offset_x = 20.0;
  double offset_y = 20.0;
  friend bool operator==(const ViewState&, const ViewState&) = default;
};

// Left press at canvas (x, y). Nothing without a drawing. True when the press
// itself is the click (modes "set_entry" and "add_reference": the dialog opens
// at the press, if the point is inside the drawing).
bool left_press(PressState& press, bool has_image, const std::string& mode, int x, int y);

// Left motion: pans only in "idle" and the tracing modes, and only for a
// non-zero motion, which makes the press a pan. True when the view moved.
bool left_drag(PressState& press, ViewState& view, bool has_image, const std::string& mode, int x, int y);

// Left release: true when it is a click to hand to the dispatcher (a press
// that did not pan); a pan or a release without a press gives false.
bool left_release(PressState& press);

void right_press(PressState& press, int x, int y);
// Right motion: pans at every motion while the right pan is on (a zero motion
// included, with or without a drawing). True when it repaints.
bool right_drag(PressState& press, ViewState& view, int x, int y);
void right_release(PressState& press);

// The three wheel events: "<MouseWheel>" zooms in for a delta > 0 and out
// otherwise; "<Button-4>" in; "<Button-5>" out.
enum class WheelKind { mouse_wheel, button4, button5 };
bool wheel_zooms_in(WheelKind kind, int delta);

// One zoom step (x 1.1 or / 1.1) clamped to [min_zoom, max_zoom], keeping the
// image point under canvas (mx, my) in place. None when the clamped zoom equals
// the current one (nothing to repaint).
std::optional<ViewState> wheel_zoom(const ViewState& view, double min_zoom, double max_zoom,
                                    bool zoom_in, int mx, int my);

// "x=<x> y=<y> | mode=<mode>", coordinates with one decimal.
std::string hover_status_text(double x, double y, const std::string& mode);

}  // namespace karvel
