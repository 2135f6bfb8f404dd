/*
 * Implements the input modes as changes to an InputState, each returning the box and refreshes
 * that should follow. A starter sets the mode, a click is mapped to an action by that mode, and
 * the answer of the matching dialog is applied before the mode returns to idle. Scale definition
 * takes several clicks: points gather in pending_scale_points until the last one asks for the
 * distances, and a finishing function then builds the scale and empties the list. Functions
 * without an outcome of their own only touch the status line or report a choice.
 */
#include "input/modes.h"

#include "input/scale_input.h"
#include "input/text_utils.h"

namespace karvel {
namespace {

// Callers return this before their first write to the state, which is what keeps a refused
// operation free of side effects. The empty refresh list means nothing is repainted.
InputOutcome refused(InputNotice notice) { return InputOutcome{std::move(notice), {}}; }

// The status line is deliberately left out, so a message written just before, such as the one
// confirming a new point, survives the return to idle.
void set_idle(InputState& state) {
  state.mode = MODE_IDLE;
  state.mode_preview_var = INDICATOR_IDLE;
}

// Any kind of scale other than "two_point" counts as three points.
std::size_t target_count(const InputState& state) {
  return state.scale_click_mode == SCALE_TWO_POINT ? 2 : 3;
}

// Call this only after the scale has been built: the finishing functions hold a reference to the
// pending list, and clearing it earlier would leave them without points. It appends its repaint,
// so refreshes already queued still run first.
void end_definition(InputState& state, InputOutcome& out) {
  state.pending_scale_points.clear();
  set_idle(state);
  out.refreshes.push_back(InputRefresh::redraw);
}

// A new scale changes every shot's length and azimuth: the table goes first so
// it never shows the old values.
void scale_defined(InputState& state, ScaleInfo scale, const char* status, InputOutcome& out) {
  state.scale_info = scale;
  state.status_var = status;
  out.refreshes.insert(out.refreshes.end(), {InputRefresh::segments_table, InputRefresh::info_labels,
                                             InputRefresh::redraw});
}

}  // namespace

InputOutcome cancel_trace_mode(InputState& state) {
  state.left_button_down = false;
  state.left_dragging = false;
  state.mode = MODE_IDLE;
  state.pending_scale_points.clear();
  state.current_depart_name.reset();
  state.current_arrive_name.reset();
  state.trace_family_prefix.reset();
  state.arrive_var.clear();
  state.mode_preview_var = INDICATOR_IDLE;
  state.trace_state_var = TRACE_STATE_IDLE;
  state.status_var = "Mode courant annulé.";
  return InputOutcome{std::nullopt, {InputRefresh::redraw}};
}

InputOutcome start_set_entry(InputState& state, bool has_image) {
  if (!has_image) return refused(info_notice(LOAD_IMAGE_FIRST));
  if (state.mode == MODE_DEFINE_SCALE || !state.pending_scale_points.empty()) {
    state.pending_scale_points.clear();
  }
  state.left_button_down = false;
  state.left_dragging = false;
  state.mode = MODE_SET_ENTRY;
  state.mode_preview_var = INDICATOR_SET_ENTRY;
  state.status_var = "Cliquez dans l'image pour définir l'entrée.";
  return {};
}

InputOutcome start_define_scale(InputState& state, bool has_image, bool two_point) {
  if (!has_image) return refused(info_notice(LOAD_IMAGE_FIRST));
  state.left_button_down = false;
  state.left_dragging = false;
  state.scale_click_mode = two_point ? SCALE_TWO_POINT : SCALE_THREE_POINT;
  state.pending_scale_points.clear();
  state.mode = MODE_DEFINE_SCALE;
  state.mode_preview_var = two_point ? INDICATOR_SCALE_TWO : INDICATOR_SCALE_THREE;
  // The guidance is worked out from the kind of scale and the number of pending points, so both
  // must be set before this call for the text to describe the first click.
  update_define_scale_status(state);
  return InputOutcome{std::nullopt, {InputRefresh::redraw}};
}

InputOutcome start_add_reference(InputState& state, bool has_image) {
  if (!has_image) return refused(info_notice(LOAD_IMAGE_FIRST));
  state.left_button_down = false;
  state.left_dragging = false;
  state.mode = MODE_ADD_REFERENCE;
  state.mode_preview_var = INDICATOR_ADD_REFERENCE;
  state.status_var = "Cliquez dans l'image pour placer le point GPS de recalage.";
  return {};
}

InputOutcome clear_entry(InputState& state) {
  // Only a pending entrance click is called off; a tracing or scale definition in progress keeps
  // its mode.
  if (state.mode == MODE_SET_ENTRY) set_idle(state);
  state.entry_point.reset();
  // Station "0" may also be the end of a shot, and erasing it then would leave that shot without
  // coordinates. With a shot from "0" to "1" it stays on the map although the entrance is gone;
  // with no shot naming it, it is erased.
  if (state.station_coords.contains("0")) {
    bool named = false;
    for (const auto& shot : state.manual_segments) {
      if (shot.dep == "0" || shot.arr == "0") {
        named = true;
        break;
      }
    }
    if (!named) state.station_coords.erase("0");
  }
  state.status_var = "Entrée effacée.";
  return InputOutcome{std::nullopt, {InputRefresh::info_labels, InputRefresh::redraw}};
}

InputOutcome clear_scale(InputState& state) {
  state.scale_info.reset();
  state.pending_scale_points.clear();
  // Another mode, tracing for instance, goes on after the scale is cleared. The shots table is
  // still refreshed, since its lengths and azimuths depend on the scale.
  if (state.mode == MODE_DEFINE_SCALE) set_idle(state);
  state.status_var = "Échelle effacée.";
  return InputOutcome{std::nullopt,
                      {InputRefresh::segments_table, InputRefresh::info_labels, InputRefresh::redraw}};
}

// The comparison is on the mode's text, and "idle" or an unknown mode falls through to no action.
// Continuing and branching share one action, so the tracing code must tell them apart from the
// mode itself.
ClickAction click_action_for_mode(const std::string& mode) {
  if (mode == MODE_ADD_REFERENCE) return ClickAction::add_reference;
  if (mode == MODE_SET_ENTRY) return ClickAction::set_entry;
  if (mode == MODE_DEFINE_SCALE) return ClickAction::scale_point;
  if (mode == MODE_TRACE_CONTINUE || mode == MODE_TRACE_BRANCH) return ClickAction::trace;
  return ClickAction::none;
}

// The number comes from how many points there are, not from the names in use: with two points the
// offer is "Recalage 3", whatever those two are called.
std::string new_reference_name(std::size_t reference_count) {
  return "Recalage " + std::to_string(reference_count + 1);
}

InputOutcome apply_reference_answer(InputState& state, double x, double y,
                                    const std::optional<GeoPointAnswer>& answer) {
  InputOutcome out;
  // On a cancel the refresh list stays empty, because no record has changed; only the mode and its
  // indicator do.
  if (answer) {
    state.reference_points.push_back(GeoRefPoint{answer->name, x, y, answer->lat, answer->lon});
    out.refreshes = {InputRefresh::reference_list, InputRefresh::info_labels, InputRefresh::redraw};
    state.status_var =
        "Point de recalage ajouté à (" + fixed_decimals(x, 1) + ", " + fixed_decimals(y, 1) + ").";
  }
  set_idle(state);
  return out;
}

InputOutcome apply_entry_answer(InputState& state, double x, double y,
                                const std::optional<EntryAnswer>& answer) {
  InputOutcome out;
  if (answer) {
    state.entry_point = EntryPoint{x, y, answer->lat, answer->lon};
    // The entrance and station "0" are given the same image position, so shots starting at "0"
    // begin at the entrance. An existing station "0" is moved there.
    state.station_coords.set("0", Point{x, y});
    // Only a blank field is filled: "  " becomes "0", while a station name the user has already
    // typed is kept.
    if (trim_text(state.depart_var).empty()) state.depart_var = "0";
    // Moving station "0" moves every shot that touches it: refresh the table first.
    out.refreshes = {InputRefresh::segments_table, InputRefresh::info_labels, InputRefresh::redraw};
    state.status_var = "Entrée définie. La station 0 est créée à l'entrée.";
  }
  set_idle(state);
  return out;
}

void update_define_scale_status(InputState& state, std::optional<double> hover_x,
                                std::optional<double> hover_y) {
  state.status_var = define_scale_status_text(state.scale_click_mode, state.pending_scale_points.size(),
                                              hover_x, hover_y);
}

ScalePointStep collect_scale_point(InputState& state, double x, double y) {
  ScalePointStep step;
  state.pending_scale_points.push_back(Point{x, y});
  step.outcome.refreshes.push_back(InputRefresh::redraw);
  // The count is tested after the new point is added. For a three-point scale, clicks one and two
  // only update the guidance, and the third asks for the distances. The mode and the points then
  // stay in place until a finishing function is called.
  if (state.pending_scale_points.size() != target_count(state)) {
    update_define_scale_status(state);
    return step;
  }
  step.ask_distances = true;
  return step;
}

InputOutcome finish_two_point_scale(InputState& state, const std::optional<ScaleHorizontalAnswer>& answer) {
  InputOutcome out;
  const auto& points = state.pending_scale_points;
  // The size test also guards the indexing below, so an answer arriving with the wrong number of
  // points is handled like a cancel.
  if (!answer || points.size() != 2) {
    update_define_scale_status(state);
  } else {
    ScaleBuild built = build_two_point_scale(points[0], points[1], answer->distance_m);
    if (built.scale) {
      scale_defined(state, *built.scale, "Échelle 2 points définie.", out);
    } else {
      // scale_info is written only by scale_defined, so a refused build leaves the earlier scale
      // and the status line as they were.
      out.notice = error_notice(built.error);
    }
  }
  end_definition(state, out);
  return out;
}

InputOutcome finish_three_point_scale(InputState& state, const std::optional<ScaleXYAnswer>& answer) {
  InputOutcome out;
  const auto& points = state.pending_scale_points;
  if (!answer || points.size() != 3) {
    update_define_scale_status(state);
  } else {
    // The points go in click order, and the two distances belong to the X and Y axes respectively;
    // swapping either would give a different scale.
    ScaleBuild built = build_three_point_scale(points[0], points[1], points[2], answer->distance_x_m,
                                               answer->distance_y_m);
    if (built.scale) {
      scale_defined(state, *built.scale, "Échelle 3 points définie.", out);
    } else {
      out.notice = error_notice(built.error);
    }
  }
  // Reached on success, refusal and cancel alike, so the next definition starts from an empty
  // list. After a cancel the repaint is the only refresh; after a success it follows those queued
  // for the new scale.
  end_definition(state, out);
  return out;
}

}  // namespace karvel
