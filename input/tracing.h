// Tracing the survey network by clicks, loop closures, the two shot deletions
// and the rows of the shots table, as operations on the input state.
//
// Lookups in the station map are exact and case-sensitive; only the naming
// rules (station_naming.h) fold case. Names placed in messages are the typed
// text without its surrounding blanks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calibration/records.h"
#include "calibration/station_map.h"
#include "input/input_state.h"

namespace karvel {

// Arms a shot from the trimmed VDEPART station: to the next name of its series
// (branch false, mode "trace_continue") or to the next branch root (branch
// true, "trace_branch"). Refused with an "Info" box when VDEPART is blank and
// an "Erreur" box when it names no station; a refusal changes nothing (an
// armed shot stays armed). Armed exactly when the outcome has no notice.
InputOutcome _prepare_trace(InputState& state, bool branch);

// Appends the shot (dep, arr); the one way shots are created. No check.
void _append_manual_segment(InputState& state, const std::string& dep, const std::string& arr);

// A tracing click at image (x, y): creates the armed arrival there, appends the
// shot and re-arms from the new station in "trace_continue". Nothing without
// an armed shot.
InputOutcome _add_manual_segment(InputState& state, double x, double y);

// Closes a loop between the trimmed VDEPART and VARRIVE stations, which must
// exist and differ (each refusal in a box, changing nothing); then ends the
// input mode, appends the shot and shows "Mode : bouclage" while idle.
InputOutcome start_trace_loop(InputState& state);

// Removes the newest shot (nothing when there is none), its arrival station when
// no remaining shot names it and it is not "0"; VDEPART becomes its departure.
InputOutcome delete_last_segment(InputState& state);

// Removes the shot whose index is the first of `selected_ids` (decimal row
// identifiers in table order); nothing when the list is empty or the first is
// not an index of the list. Same station rule, then the input mode ends.
InputOutcome delete_selected_segment(InputState& state, const std::vector<std::string>& selected_ids);

// One row of the shots table: the shot's index as its identifier, its names,
// and length and azimuth with two decimals, or "--" when it cannot be measured.
struct SegmentRow {
  std::string id;
  std::string dep;
  std::string arr;
  std::string length;
  std::string azimuth;
  friend bool operator==(const SegmentRow&, const SegmentRow&) = default;
};

// The rows of every shot in list order. A shot is measured only when both its
// stations are in the map and the scale has a metre basis; a runtime error of
// the measurement leaves "--". Other errors propagate.
std::vector<SegmentRow> segment_table_rows(const StationMap& stations,
                                           const std::vector<ManualSegment>& segments,
                                           const std::optional<ScaleInfo>& scale);

// "Saisie manuelle : <n> segment(s), <m> station(s)".
std::string trace_counts_text(std::size_t segment_count, std::size_t station_count);

}  // namespace karvel
