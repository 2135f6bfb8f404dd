/*
 * Carries out shot entry on an InputState passed by reference and returns, as an InputOutcome, the
 * notice to show and the refreshes to run, if any. Arming stores a departure and an arrival name
 * in the state; a click turns that pair into a station and a shot, then arms the next pair from
 * the new station. Closing a loop and deleting a shot both end that chain. The table rows are
 * computed from the map, the shots and the scale, and their identifiers come back as input to the
 * deletion of a selected row.
 */
#include "input/tracing.h"

#include <charconv>
#include <stdexcept>

#include "calibration/local_frame.h"
#include "calibration/shots.h"
#include "input/modes.h"
#include "input/station_naming.h"
#include "input/text_utils.h"

namespace karvel {
namespace {

const std::vector<InputRefresh> kAfterShotChange = {
    InputRefresh::segments_table, InputRefresh::info_labels, InputRefresh::redraw};

// A refusal asks for no refresh, because it is returned before the state is touched.
InputOutcome refused(InputNotice notice) { return InputOutcome{std::move(notice), {}}; }

std::string missing_departure(const std::string& name) {
  return "Le point de départ '" + name + "' n'existe pas encore.";
}

// The arrival of a deleted shot goes when nothing needs it any more; the
// entrance station stays whatever happens.
void drop_orphaned_arrival(InputState& state, const std::string& arrival) {
  // A shot (2, 0) that closes a loop on the entrance has "0" as its arrival, so deleting it must
  // not erase that station.
  if (arrival == "0" || !state.station_coords.contains(arrival)) return;
  for (const auto& shot : state.manual_segments) {
    // Being the departure of a remaining shot is enough to stay: with (0, 1) and (1, 2), deleting
    // the first keeps station 1, while deleting the second erases station 2.
    if (shot.dep == arrival || shot.arr == arrival) return;
  }
  state.station_coords.erase(arrival);
}

}  // namespace

InputOutcome _prepare_trace(InputState& state, bool branch) {
  const std::string departure = trim_text(state.depart_var);
  if (departure.empty()) return refused(info_notice("Saisissez une station de depart."));
  if (!state.station_coords.contains(departure)) return refused(error_notice(missing_departure(departure)));

  std::string arrival;
  if (branch) {
    arrival = _next_branch_root(state.station_coords);
    state.mode = MODE_TRACE_BRANCH;
    state.mode_preview_var = INDICATOR_BRANCH;
  } else {
    arrival = _next_station_after(state.station_coords, departure);
    state.mode = MODE_TRACE_CONTINUE;
    state.mode_preview_var = INDICATOR_CONTINUE;
  }
  // A click reads only these two names, so text typed into the entry fields afterwards does not
  // alter the armed shot.
  state.current_depart_name = departure;
  state.current_arrive_name = arrival;
  state.arrive_var = arrival;
  state.trace_state_var = "Cliquez dans l'image pour créer " + departure + " -> " + arrival + ".";
  state.status_var = "Saisie active : départ " + departure + ", arrivée prévue " + arrival + ".";
  return InputOutcome{std::nullopt, {InputRefresh::redraw}};
}

void _append_manual_segment(InputState& state, const std::string& dep, const std::string& arr) {
  state.manual_segments.push_back(ManualSegment{dep, arr});
}

InputOutcome _add_manual_segment(InputState& state, double x, double y) {
  if (!state.current_depart_name || !state.current_arrive_name) return {};
  // Copies, not references: both optionals are overwritten below, while the status text still
  // needs the old names.
  const std::string dep = *state.current_depart_name;
  const std::string arr = *state.current_arrive_name;
  // The arrival enters the map before the next name is looked up, so that lookup already sees it.
  // Clicking with A -> B armed records B and the shot, then arms B to its successor.
  state.station_coords.set(arr, Point{x, y});
  _append_manual_segment(state, dep, arr);
  const std::string next = _next_station_after(state.station_coords, arr);
  state.current_depart_name = arr;
  state.current_arrive_name = next;
  state.depart_var = arr;
  state.arrive_var = next;
  state.status_var = "Segment " + dep + " -> " + arr + " ajouté.";
  state.mode = MODE_TRACE_CONTINUE;
  state.mode_preview_var = INDICATOR_CONTINUE;
  return InputOutcome{std::nullopt, kAfterShotChange};
}

InputOutcome start_trace_loop(InputState& state) {
  const std::string dep = trim_text(state.depart_var);
  const std::string arr = trim_text(state.arrive_var);
  if (dep.empty()) return refused(info_notice("Saisissez une station de depart."));
  if (arr.empty()) return refused(info_notice("Saisissez une station d'arrivee connue."));
  if (!state.station_coords.contains(dep)) return refused(error_notice(missing_departure(dep)));
  if (!state.station_coords.contains(arr)) {
    return refused(error_notice("Le point d'arrivée '" + arr + "' n'existe pas encore."));
  }
  if (dep == arr) return refused(error_notice("Le bouclage doit relier deux stations différentes."));

  // Called once all checks have passed, so a refusal leaves an armed shot alone, and before the
  // writes below, so that the loop's indicator and status text are the ones that remain.
  InputOutcome out = cancel_trace_mode(state);
  _append_manual_segment(state, dep, arr);
  state.depart_var = arr;
  state.arrive_var.clear();
  state.mode_preview_var = INDICATOR_LOOP;
  state.status_var = "Bouclage " + dep + " -> " + arr + " ajouté.";
  // Appended rather than assigned, to keep the refreshes the cancellation itself asked for.
  out.refreshes.insert(out.refreshes.end(), kAfterShotChange.begin(), kAfterShotChange.end());
  return out;
}

InputOutcome delete_last_segment(InputState& state) {
  if (state.manual_segments.empty()) return {};
  // Copied because pop_back destroys the element, whose names are still needed. The removal must
  // precede the orphan check, or the shot would itself count as a user of its arrival.
  const ManualSegment removed = state.manual_segments.back();
  state.manual_segments.pop_back();
  drop_orphaned_arrival(state, removed.arr);
  state.depart_var = removed.dep;
  state.current_depart_name.reset();
  state.current_arrive_name.reset();
  state.arrive_var.clear();
  state.mode = MODE_IDLE;
  state.mode_preview_var = INDICATOR_IDLE;
  state.status_var = "Dernier segment supprimé.";
  return InputOutcome{std::nullopt, kAfterShotChange};
}

InputOutcome delete_selected_segment(InputState& state, const std::vector<std::string>& selected_ids) {
  if (selected_ids.empty()) return {};
  // Identifiers are the decimal indexes the table refresh wrote.
  const std::string& id = selected_ids.front();
  std::size_t index = 0;
  auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), index);
  // The whole identifier must be a number: "12x" stops before its end, while an empty text, "-1"
  // or a value too large for the index sets ec. With two shots, "2" parses but fails the range
  // check that follows.
  if (ec != std::errc() || end != id.data() + id.size()) return {};
  if (index >= state.manual_segments.size()) return {};

  const ManualSegment removed = state.manual_segments[index];
  state.manual_segments.erase(state.manual_segments.begin() + static_cast<std::ptrdiff_t>(index));
  drop_orphaned_arrival(state, removed.arr);
  InputOutcome out = cancel_trace_mode(state);
  state.status_var = "Segment " + removed.dep + " -> " + removed.arr + " supprimé.";
  out.refreshes.insert(out.refreshes.end(), kAfterShotChange.begin(), kAfterShotChange.end());
  return out;
}

std::vector<SegmentRow> segment_table_rows(const StationMap& stations,
                                           const std::vector<ManualSegment>& segments,
                                           const std::optional<ScaleInfo>& scale) {
  std::vector<SegmentRow> rows;
  rows.reserve(segments.size());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const ManualSegment& shot = segments[i];
    // The identifier is the position in the list, which delete_selected_segment parses back.
    // Removing a shot shifts the later ones, so the table must be rebuilt after each change of the
    // list.
    SegmentRow row{std::to_string(i), shot.dep, shot.arr, "--", "--"};
    if (stations.contains(shot.dep) && stations.contains(shot.arr) && _has_metric_calibration(scale)) {
      try {
        // Both values are computed before either is stored, so a failure in the azimuth leaves
        // "--" in both columns rather than a length alone.
        const double length = _segment_length(stations, scale, shot.dep, shot.arr);
        const double azimuth = _segment_azimuth(stations, scale, shot.dep, shot.arr);
        row.length = fixed_decimals(length, 2);
        row.azimuth = fixed_decimals(azimuth, 2);
      } catch (const std::runtime_error&) {
        // An unmeasurable shot keeps "--"; the table must still show it.
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string trace_counts_text(std::size_t segment_count, std::size_t station_count) {
  return "Saisie manuelle : " + std::to_string(segment_count) + " segment(s), " +
         std::to_string(station_count) + " station(s)";
}

}  // namespace karvel
