// Click dispatch, the input-mode commands and the scale guidance: thin calls
// into input/modes.h, with the dialogs in between.
#include <optional>

#include "app/dornel_app.h"
#include "input/dornel_dialogs.h"
#include "input/input_window.h"
#include "input/modes.h"
#include "input/scale_input.h"

namespace karvel {
namespace {

// The proposed name is built from how many points exist when the click arrives. The answer is
// passed on even when the dialog gave none, so apply_reference_answer decides what a cancelled
// dialog means.
void add_reference_at(DornelAppV5& app, double x, double y) {
  GeoPointDialog dialog(app.tk, app.root, "Nouveau point de recalage GPS",
                        new_reference_name(app.reference_points.size()), std::string(), std::string());
  dialog.run();
  // The main window can be closed while the dialog is up, so it is checked before the app state is
  // touched again.
  if (!main_window_alive(app)) return;
  run_input(app, [&](InputState& s) { return apply_reference_answer(s, x, y, dialog.result_data); });
}

void set_entry_at(DornelAppV5& app, double x, double y) {
  EntryDialog dialog(app.tk, app.root, "Définir l'entrée");
  dialog.run();
  if (!main_window_alive(app)) return;
  run_input(app, [&](InputState& s) { return apply_entry_answer(s, x, y, dialog.result_data); });
}

// Records one scale click and, once the step asks for distances, opens the dialog of the current
// scale mode. The scale itself is built in a second, separate input step.
void collect_scale_point_at(DornelAppV5& app, double x, double y) {
  InputState s = capture_input_state(app);
  const ScalePointStep step = collect_scale_point(s, x, y);
  // Finishing this step before a dialog opens puts the last clicked point into the app, where the
  // second step finds it.
  finish_input(app, s, step.outcome);
  if (!step.ask_distances || !main_window_alive(app)) return;

  if (app.scale_click_mode == SCALE_TWO_POINT) {
    ScaleHorizontalDialog dialog(app.tk, app.root, "Définir l'échelle (2 points)");
    dialog.run();
    if (!main_window_alive(app)) return;
    // Works on the state handed in after the dialog, not on the `s` captured before it, which may
    // be out of date by now.
    run_input(app, [&](InputState& st) { return finish_two_point_scale(st, dialog.result_data); });
  } else {
    ScaleXYDialog dialog(app.tk, app.root, "Définir l'échelle X/Y");
    dialog.run();
    if (!main_window_alive(app)) return;
    run_input(app, [&](InputState& st) { return finish_three_point_scale(st, dialog.result_data); });
  }
}

}  // namespace

// Turns a canvas click into an image position and sends it to the action of the current mode.
// Nothing happens without a drawing or outside it. Both the press and the release handler end
// here, so the mode is read at the time of the call.
void DornelAppV5::_handle_left_click(const TkEvent& event) {
  if (!original_image) return;
  const Point p = canvas_to_image(event.x, event.y);
  if (!_inside_image(p.x, p.y)) return;
  switch (click_action_for_mode(mode)) {
    case ClickAction::add_reference: add_reference_at(*this, p.x, p.y); break;
    case ClickAction::set_entry: set_entry_at(*this, p.x, p.y); break;
    case ClickAction::scale_point: collect_scale_point_at(*this, p.x, p.y); break;
    case ClickAction::trace: _add_manual_segment(p.x, p.y); break;
    case ClickAction::none: break;
  }
}

// The karvel:: prefix is required: inside the class the plain name finds this one-argument member,
// which hides the free function.
std::string DornelAppV5::_scale_point_name(int index) { return karvel::_scale_point_name(scale_click_mode, index); }

void DornelAppV5::_update_define_scale_status(std::optional<double> hover_x, std::optional<double> hover_y) {
  status_var.set(define_scale_status_text(scale_click_mode, pending_scale_points.size(), hover_x, hover_y));
}

void DornelAppV5::start_set_entry() {
  run_input(*this, [&](InputState& s) { return karvel::start_set_entry(s, original_image.has_value()); });
}

// Three points is the default way to define a scale.
void DornelAppV5::start_define_scale() { start_define_scale_three_points(); }

void DornelAppV5::start_define_scale_two_points() {
  // The last argument chooses the two-point variant; the three-point command passes false.
  run_input(*this, [&](InputState& s) { return karvel::start_define_scale(s, original_image.has_value(), true); });
}

void DornelAppV5::start_define_scale_three_points() {
  run_input(*this, [&](InputState& s) { return karvel::start_define_scale(s, original_image.has_value(), false); });
}

void DornelAppV5::cancel_trace_mode() {
  run_input(*this, [](InputState& s) { return karvel::cancel_trace_mode(s); });
}

void DornelAppV5::clear_entry() {
  run_input(*this, [](InputState& s) { return karvel::clear_entry(s); });
}

void DornelAppV5::clear_scale() {
  run_input(*this, [](InputState& s) { return karvel::clear_scale(s); });
}

void DornelAppV5::start_add_reference() {
  run_input(*this, [&](InputState& s) { return karvel::start_add_reference(s, original_image.has_value()); });
}

}  // namespace karvel
