// The input modes as operations on the input state: starting and cancelling a
// mode, what a click inside the drawing does in each, and what the answer of
// the entrance, GPS-point and distance dialogs changes.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "input/dialog_fields.h"
#include "input/input_state.h"

namespace karvel {

inline constexpr const char* LOAD_IMAGE_FIRST = "Chargez d'abord une image.";

// Ends any input mode: press flags off, "idle", no pending scale point, no armed
// shot, VARRIVE empty, idle texts, "Mode courant annulé.", repaint. VDEPART,
// the kind of scale and every record stay.
InputOutcome cancel_trace_mode(InputState& state);

// The starters refuse with the "Info" box "Chargez d'abord une image." and
// change nothing when no drawing is loaded.
InputOutcome start_set_entry(InputState& state, bool has_image);
InputOutcome start_define_scale(InputState& state, bool has_image, bool two_point);
InputOutcome start_add_reference(InputState& state, bool has_image);

// Forgets the entrance; station "0" goes too unless a shot names it.
InputOutcome clear_entry(InputState& state);
// Forgets the scale and any pending scale point.
InputOutcome clear_scale(InputState& state);

// What a left click inside the drawing does in the current mode.
enum class ClickAction { none, add_reference, set_entry, scale_point, trace };
ClickAction click_action_for_mode(const std::string& mode);

// The name offered to a new GPS point: "Recalage " and the count plus one.
std::string new_reference_name(std::size_t reference_count);

// After the GPS-point dialog of a click at image (x, y): appends the point when
// answered; back to "idle" either way (the status line stays on a cancel).
InputOutcome apply_reference_answer(InputState& state, double x, double y,
                                    const std::optional<GeoPointAnswer>& answer);

// After the entrance dialog of a click at image (x, y): sets the entrance and
// station "0" there, fills a blank VDEPART with "0"; back to "idle" either way.
InputOutcome apply_entry_answer(InputState& state, double x, double y,
                                const std::optional<EntryAnswer>& answer);

// Writes the scale guidance on the status line (pointer position optional).
void update_define_scale_status(InputState& state, std::optional<double> hover_x = std::nullopt,
                                std::optional<double> hover_y = std::nullopt);

// A click in "define_scale": adds the point; `ask_distances` once the last
// point of the kind of scale is in, when the distance dialog must open.
struct ScalePointStep {
  InputOutcome outcome;
  bool ask_distances = false;
};
ScalePointStep collect_scale_point(InputState& state, double x, double y);

// After the distance dialog: builds the scale from the pending points (none on
// a cancel, an error box on a refused order or coincident points) and ends the
// definition in every case: points emptied, "idle", repaint; a refused or
// cancelled definition keeps the previous scale.
InputOutcome finish_two_point_scale(InputState& state, const std::optional<ScaleHorizontalAnswer>& answer);
InputOutcome finish_three_point_scale(InputState& state, const std::optional<ScaleXYAnswer>& answer);

}  // namespace karvel
