// The canvas's pointer handlers: thin calls into input/pointer.h.
#include "app/dornel_app.h"
#include "input/pointer.h"

namespace karvel {
namespace {

// The values are matched to PressState by position, so this list must follow the order of its
// fields; swapping two of the flags would still compile.
PressState press_of(const DornelAppV5& app) {
  return PressState{app.left_button_down, app.left_dragging, app.right_dragging, app.drag_last.first,
                    app.drag_last.second};
}

void store_press(DornelAppV5& app, const PressState& p) {
  app.left_button_down = p.left_button_down;
  app.left_dragging = p.left_dragging;
  app.right_dragging = p.right_dragging;
  app.drag_last = {p.drag_last_x, p.drag_last_y};
}

ViewState view_of(const DornelAppV5& app) { return ViewState{app.zoom, app.offset_x, app.offset_y}; }

void store_view(DornelAppV5& app, const ViewState& v) {
  app.zoom = v.zoom;
  app.offset_x = v.offset_x;
  app.offset_y = v.offset_y;
}

}  // namespace

void DornelAppV5::on_left_down(const TkEvent& event) {
  PressState press = press_of(*this);
  const bool click_now = left_press(press, original_image.has_value(), mode, event.x, event.y);
  // Stored before the click is handled, because the handler may open a dialog and later pointer
  // events start from the app's fields.
  store_press(*this, press);
  if (!click_now) return;
  const Point p = canvas_to_image(event.x, event.y);
  if (_inside_image(p.x, p.y)) _handle_left_click(event);
}

void DornelAppV5::on_left_drag(const TkEvent& event) {
  PressState press = press_of(*this);
  ViewState view = view_of(*this);
  // left_drag returns false before it changes anything, so there is nothing to store on this path.
  if (!left_drag(press, view, original_image.has_value(), mode, event.x, event.y)) return;
  store_press(*this, press);
  store_view(*this, view);
  _redraw();
}

void DornelAppV5::on_left_up(const TkEvent& event) {
  PressState press = press_of(*this);
  const bool click = left_release(press);
  // Stored whether or not it was a click, since left_release also clears the flags after a pan.
  store_press(*this, press);
  if (click) _handle_left_click(event);
}

void DornelAppV5::on_right_down(const TkEvent& event) {
  PressState press = press_of(*this);
  right_press(press, event.x, event.y);
  store_press(*this, press);
}

void DornelAppV5::on_right_drag(const TkEvent& event) {
  PressState press = press_of(*this);
  ViewState view = view_of(*this);
  if (!right_drag(press, view, event.x, event.y)) return;
  store_press(*this, press);
  store_view(*this, view);
  _redraw();
}

void DornelAppV5::on_right_up(const TkEvent&) {
  PressState press = press_of(*this);
  right_release(press);
  store_press(*this, press);
}

void DornelAppV5::on_mouse_move(const TkEvent& event) {
  if (!original_image) return;
  const Point p = canvas_to_image(event.x, event.y);
  // Outside the drawing the status line keeps its last text.
  if (!_inside_image(p.x, p.y)) return;
  // While a scale is being defined, the guidance for the next point stays visible and the pointer
  // position is appended to it.
  if (mode == "define_scale") {
    _update_define_scale_status(p.x, p.y);
  } else {
    status_var.set(hover_status_text(p.x, p.y, mode));
  }
}

void DornelAppV5::on_mouse_wheel(const TkEvent& event) {
  if (!original_image) return;
  WheelKind kind = WheelKind::mouse_wheel;
  // Tk on X11 traditionally reports the wheel as buttons 4 and 5, where the sequence gives the
  // direction. The delta counts just for the remaining case, the mouse wheel event.
  if (event.sequence == "<Button-4>") kind = WheelKind::button4;
  if (event.sequence == "<Button-5>") kind = WheelKind::button5;
  const auto view = wheel_zoom(view_of(*this), min_zoom, max_zoom, wheel_zooms_in(kind, event.delta),
                               event.x, event.y);
  // No view means the zoom is already at its limit, so the repaint is skipped.
  if (!view) return;
  store_view(*this, *view);
  _redraw();
}

}  // namespace karvel
