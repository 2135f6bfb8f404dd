/*
 * Works out what pointer events mean for the canvas, without calling the toolkit. The press and
 * drag functions change the state passed to them, while the wheel zoom returns a new view; storing
 * and repainting are left to the caller. A left press arms the state, a drag may mark it as a pan,
 * and the release reads that mark to decide whether it was a click. Both buttons share one last
 * position, and each pan step moves the view by the distance from it.
 */
#include "input/pointer.h"

#include <algorithm>

#include "input/input_state.h"
#include "input/text_utils.h"

namespace karvel {

bool left_press(PressState& press, bool has_image, const std::string& mode, int x, int y) {
  if (!has_image) return false;
  press.left_button_down = true;
  press.left_dragging = false;
  press.drag_last_x = x;
  press.drag_last_y = y;
  // In the other modes the click waits for left_release, which can still find that the press
  // became a pan.
  return mode == MODE_SET_ENTRY || mode == MODE_ADD_REFERENCE;
}

bool left_drag(PressState& press, ViewState& view, bool has_image, const std::string& mode, int x, int y) {
  if (!press.left_button_down || !has_image) return false;
  // In the other modes a motion leaves the press unmarked, so a shaky hand still produces a click
  // on release.
  if (mode != MODE_IDLE && mode != MODE_TRACE_CONTINUE && mode != MODE_TRACE_BRANCH) return false;
  const int dx = x - press.drag_last_x;
  const int dy = y - press.drag_last_y;
  // Marking a zero motion as a drag would make left_release swallow the click.
  if (dx == 0 && dy == 0) return false;
  press.left_dragging = true;
  view.offset_x += dx;
  view.offset_y += dy;
  press.drag_last_x = x;
  press.drag_last_y = y;
  return true;
}

bool left_release(PressState& press) {
  if (!press.left_button_down) return false;
  press.left_button_down = false;
  if (press.left_dragging) {
    press.left_dragging = false;
    return false;
  }
  return true;
}

void right_press(PressState& press, int x, int y) {
  press.right_dragging = true;
  press.drag_last_x = x;
  press.drag_last_y = y;
}

bool right_drag(PressState& press, ViewState& view, int x, int y) {
  if (!press.right_dragging) return false;
  view.offset_x += x - press.drag_last_x;
  view.offset_y += y - press.drag_last_y;
  press.drag_last_x = x;
  press.drag_last_y = y;
  return true;
}

void right_release(PressState& press) { press.right_dragging = false; }

bool wheel_zooms_in(WheelKind kind, int delta) {
  switch (kind) {
    case WheelKind::button4: return true;
    case WheelKind::button5: return false;
    case WheelKind::mouse_wheel: return delta > 0;
  }
  return false;
}

std::optional<ViewState> wheel_zoom(const ViewState& view, double min_zoom, double max_zoom,
                                    bool zoom_in, int mx, int my) {
  const double factor = zoom_in ? 1.1 : 1.0 / 1.1;
  const double new_zoom = std::max(min_zoom, std::min(max_zoom, view.zoom * factor));
  // At a zoom limit the clamp gives back the current value exactly, so the equality test is
  // enough.
  if (new_zoom == view.zoom) return std::nullopt;
  // The image point under the pointer is found with the old zoom, then the offset is solved for
  // the new one. With zoom 1, offset 20 and mx 120, ix is 100; zooming in to 1.1 gives offset 120
  // - 110 = 10, and 100 * 1.1 + 10 is 120 again.
  const double ix = (mx - view.offset_x) / view.zoom;
  const double iy = (my - view.offset_y) / view.zoom;
  return ViewState{new_zoom, mx - ix * new_zoom, my - iy * new_zoom};
}

std::string hover_status_text(double x, double y, const std::string& mode) {
  return "x=" + fixed_decimals(x, 1) + " y=" + fixed_decimals(y, 1) + " | mode=" + mode;
}

}  // namespace karvel
