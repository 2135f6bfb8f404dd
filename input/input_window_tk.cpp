/*
 * Moves the input state between the live window and the plain record that the core functions work
 * on, then carries out what an operation asked for. Capture and store must cover the same fields:
 * one that is captured but not stored would silently lose the operation's change. Since a message
 * box can let the window be closed, the finishing step checks that it still exists before going
 * on.
 */
#include "input/input_window.h"

#include "platform/tk_dialogs.h"

namespace karvel {

// Everything is copied, so an operation that changes the record leaves the window as it was until
// the store. The five texts come from the Tk variables and therefore include what the user has
// typed so far.
InputState capture_input_state(DornelAppV5& app) {
  InputState s;
  s.entry_point = app.entry_point;
  s.scale_info = app.scale_info;
  s.reference_points = app.reference_points;
  s.station_coords = app.station_coords;
  s.manual_segments = app.manual_segments;
  s.mode = app.mode;
  s.scale_click_mode = app.scale_click_mode;
  s.pending_scale_points = app.pending_scale_points;
  s.left_button_down = app.left_button_down;
  s.left_dragging = app.left_dragging;
  s.current_depart_name = app.current_depart_name;
  s.current_arrive_name = app.current_arrive_name;
  s.trace_family_prefix = app.trace_family_prefix;
  s.depart_var = app.depart_var.get();
  s.arrive_var = app.arrive_var.get();
  s.mode_preview_var = app.mode_preview_var.get();
  s.trace_state_var = app.trace_state_var.get();
  s.status_var = app.status_var.get();
  return s;
}

void store_input_state(DornelAppV5& app, const InputState& s) {
  app.entry_point = s.entry_point;
  app.scale_info = s.scale_info;
  app.reference_points = s.reference_points;
  app.station_coords = s.station_coords;
  app.manual_segments = s.manual_segments;
  app.mode = s.mode;
  app.scale_click_mode = s.scale_click_mode;
  app.pending_scale_points = s.pending_scale_points;
  app.left_button_down = s.left_button_down;
  app.left_dragging = s.left_dragging;
  app.current_depart_name = s.current_depart_name;
  app.current_arrive_name = s.current_arrive_name;
  app.trace_family_prefix = s.trace_family_prefix;
  // Write a variable only when its text changed, so an entry the user is typing
  // in keeps its cursor.
  const auto put = [](const TkStringVar& var, const std::string& text) {
    if (var.get() != text) var.set(text);
  };
  put(app.depart_var, s.depart_var);
  put(app.arrive_var, s.arrive_var);
  put(app.mode_preview_var, s.mode_preview_var);
  put(app.trace_state_var, s.trace_state_var);
  put(app.status_var, s.status_var);
}

bool main_window_alive(DornelAppV5& app) {
  // Once the main window is gone the toolkit's own commands refuse to run, so a
  // failing question is an answer too.
  try {
    return app.tk.widget_exists(app.root);
  } catch (const TclError&) {
    return false;
  }
}

void finish_input(DornelAppV5& app, const InputState& state, const InputOutcome& outcome) {
  // An operation may have waited on a dialog during which the window was closed; its result is
  // then dropped without a box, a store or a refresh.
  if (!main_window_alive(app)) return;
  if (outcome.notice) {
    const InputNotice& n = *outcome.notice;
    if (n.kind == InputNotice::Kind::error) {
      show_error(app.tk, app.root, n.title, n.message);
    } else {
      show_info(app.tk, app.root, n.title, n.message);
    }
    // The box runs its own event loop, so the window can disappear while it is open and the first
    // check no longer holds.
    if (!main_window_alive(app)) return;
  }
  // The store comes before the refreshes because those methods take only the app and so must find
  // the new values there. After a refusal it writes back the values that were captured.
  store_input_state(app, state);
  for (InputRefresh r : outcome.refreshes) {
    switch (r) {
      case InputRefresh::reference_list: app._refresh_reference_list(); break;
      case InputRefresh::segments_table: app._refresh_segments_table(); break;
      case InputRefresh::info_labels: app._update_info_labels(); break;
      case InputRefresh::redraw: app._redraw(); break;
    }
  }
}

}  // namespace karvel
