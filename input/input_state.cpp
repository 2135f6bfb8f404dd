/*
 * Compares two input records field by field and builds the two kinds of message box. Equality goes
 * through the optional records, the ordered lists and the window texts, so it can show whether an
 * operation left the whole state untouched. The comparison is written by hand: a field added to
 * InputState goes unnoticed until it is added here too.
 */
#include "input/input_state.h"

#include <utility>

namespace karvel {
namespace {

// Coordinates are compared exactly, with no tolerance, so the smallest change counts as a
// difference. A record holding not-a-number would differ even from its own copy.
bool same(const EntryPoint& a, const EntryPoint& b) {
  return a.x == b.x && a.y == b.y && a.lat == b.lat && a.lon == b.lon;
}

bool same(const ScaleInfo& a, const ScaleInfo& b) {
  return a.x_h1 == b.x_h1 && a.y_h1 == b.y_h1 && a.x_h2 == b.x_h2 && a.y_h2 == b.y_h2 &&
         a.x_v1 == b.x_v1 && a.y_v1 == b.y_v1 && a.x_v2 == b.x_v2 && a.y_v2 == b.y_v2 &&
         a.distance_x_m == b.distance_x_m && a.distance_y_m == b.distance_y_m;
}

bool same(const GeoRefPoint& a, const GeoRefPoint& b) {
  return a.name == b.name && a.x == b.x && a.y == b.y && a.lat == b.lat && a.lon == b.lon;
}

template <class T>
bool same_optional(const std::optional<T>& a, const std::optional<T>& b) {
  // Two empty values are equal and an empty one differs from a filled one. Past this line both are
  // in the same state, so testing `a` alone is enough before reading both.
  if (a.has_value() != b.has_value()) return false;
  return !a || same(*a, *b);
}

}  // namespace

bool operator==(const InputState& a, const InputState& b) {
  // Equal sizes must be established first, because the loop uses the index of `a` to read `b`.
  // Order matters: the same points listed differently make the states unequal.
  if (a.reference_points.size() != b.reference_points.size()) return false;
  for (std::size_t i = 0; i < a.reference_points.size(); ++i) {
    if (!same(a.reference_points[i], b.reference_points[i])) return false;
  }
  return same_optional(a.entry_point, b.entry_point) && same_optional(a.scale_info, b.scale_info) &&
         a.station_coords == b.station_coords && a.manual_segments == b.manual_segments &&
         a.mode == b.mode && a.scale_click_mode == b.scale_click_mode &&
         a.pending_scale_points == b.pending_scale_points &&
         a.left_button_down == b.left_button_down && a.left_dragging == b.left_dragging &&
         a.current_depart_name == b.current_depart_name &&
         a.current_arrive_name == b.current_arrive_name &&
         a.trace_family_prefix == b.trace_family_prefix && a.depart_var == b.depart_var &&
         a.arrive_var == b.arrive_var && a.mode_preview_var == b.mode_preview_var &&
         a.trace_state_var == b.trace_state_var && a.status_var == b.status_var;
}

InputNotice info_notice(std::string message) {
  return InputNotice{InputNotice::Kind::info, "Info", std::move(message)};
}

InputNotice error_notice(std::string message) {
  return InputNotice{InputNotice::Kind::error, "Erreur", std::move(message)};
}

}  // namespace karvel
