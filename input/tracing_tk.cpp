// Station naming, tracing, the shots table and the shot deletions: thin calls
// into input/station_naming.h and input/tracing.h.
#include "app/dornel_app.h"
#include "input/input_window.h"
#include "input/station_naming.h"
#include "input/tracing.h"

namespace karvel {

std::optional<std::pair<std::string, std::string>> DornelAppV5::_parse_station_name(const std::string& name) {
  // The karvel:: qualifier selects the free function; the bare name would find this member
  // instead. The same holds for the other wrappers here that share a name with their target.
  auto parsed = karvel::_parse_station_name(name);
  if (!parsed) return std::nullopt;
  return std::pair{parsed->prefix, parsed->number};
}

std::string DornelAppV5::_branch_code_from_index(long long index) {
  // Negative indexes become 0 before the cast, since -1 would otherwise wrap to the largest 64-bit
  // value.
  return karvel::_branch_code_from_index(index < 0 ? 0 : static_cast<std::uint64_t>(index));
}

std::string DornelAppV5::_next_unused_station_in_series(const std::string& prefix, long long start_index) {
  // The start index travels as decimal text, with a negative one sent as "0".
  return karvel::_next_unused_station_in_series(station_coords, prefix,
                                                std::to_string(start_index < 0 ? 0 : start_index));
}

std::string DornelAppV5::_next_station_after(const std::string& name) {
  return karvel::_next_station_after(station_coords, name);
}

std::string DornelAppV5::_next_branch_root() { return karvel::_next_branch_root(station_coords); }

// Works on a captured state and hands it to finish_input with the outcome. It spells out these
// steps because it needs the outcome afterwards: the absence of a notice tells the caller that a
// shot is armed.
bool DornelAppV5::_prepare_trace(bool branch) {
  InputState s = capture_input_state(*this);
  const InputOutcome out = karvel::_prepare_trace(s, branch);
  finish_input(*this, s, out);
  return !out.notice;
}

void DornelAppV5::start_trace_continue() { _prepare_trace(false); }

void DornelAppV5::start_trace_branch() { _prepare_trace(true); }

// Pushes straight into the window's list, with no captured state and no refresh.
void DornelAppV5::_append_manual_segment(const std::string& dep, const std::string& arr) {
  manual_segments.push_back(ManualSegment{dep, arr});
}

void DornelAppV5::start_trace_loop() {
  run_input(*this, [](InputState& s) { return karvel::start_trace_loop(s); });
}

void DornelAppV5::_add_manual_segment(double x, double y) {
  run_input(*this, [&](InputState& s) { return karvel::_add_manual_segment(s, x, y); });
}

void DornelAppV5::_refresh_segments_table() {
  const auto rows = segment_table_rows(station_coords, manual_segments, scale_info);
  const auto children = tk.call_list({segment_table, "children", ""});
  // The old rows must go before the insertions: identifiers restart at "0" on each refresh, and a
  // Tk treeview rejects an identifier already in use.
  if (!children.empty()) tk.call({segment_table, "delete", children});
  for (const auto& row : rows) {
    tk.call({segment_table, "insert", "", "end", "-id", row.id, "-values",
             std::vector<std::string>{row.dep, row.arr, row.length, row.azimuth}});
  }
  trace_state_var.set(trace_counts_text(manual_segments.size(), station_coords.size()));
}

void DornelAppV5::delete_last_segment() {
  run_input(*this, [](InputState& s) { return karvel::delete_last_segment(s); });
}

void DornelAppV5::delete_selected_segment() {
  // With no row selected the list is empty and the operation does nothing; with several, only the
  // first is deleted.
  const auto selected = tk.call_list({segment_table, "selection"});
  run_input(*this, [&](InputState& s) { return karvel::delete_selected_segment(s, selected); });
}

}  // namespace karvel
