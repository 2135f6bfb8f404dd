/*
 * Formats the texts of the GPS-point list and replaces or deletes a point in the input state. Both
 * operations check the index first and return an empty outcome, with the state untouched, when it
 * does not fit. After a change the outcome has no notice and names the parts of the display to
 * refresh, which is left to the caller.
 */
#include "input/references.h"

#include "input/text_utils.h"

namespace karvel {
namespace {

const std::vector<InputRefresh> kAfterReferenceChange = {
    InputRefresh::reference_list, InputRefresh::info_labels, InputRefresh::redraw};

}  // namespace

std::string reference_row_text(std::size_t number, const GeoRefPoint& point) {
  return "Recalage " + std::to_string(number) + " | " + point.name + " | px=(" +
         fixed_decimals(point.x, 1) + "," + fixed_decimals(point.y, 1) + ") | lat=" +
         fixed_decimals(point.lat, 6) + " lon=" + fixed_decimals(point.lon, 6);
}

std::string reference_count_text(std::size_t count) {
  return "Points de recalage : " + std::to_string(count) + " point(s)";
}

InputOutcome replace_reference(InputState& state, std::size_t index, const GeoPointAnswer& answer) {
  if (index >= state.reference_points.size()) return {};
  // The image position is kept from the old point, because the answer brings just a name, a
  // latitude and a longitude.
  const GeoRefPoint old = state.reference_points[index];
  state.reference_points[index] = GeoRefPoint{answer.name, old.x, old.y, answer.lat, answer.lon};
  return InputOutcome{std::nullopt, kAfterReferenceChange};
}

InputOutcome delete_reference(InputState& state, std::optional<std::size_t> index) {
  if (!index || *index >= state.reference_points.size()) return {};
  // Later points move down by one: after deleting index 1 of three, the former index 2 is index 1.
  // Indexes held from before are then out of date.
  state.reference_points.erase(state.reference_points.begin() + static_cast<std::ptrdiff_t>(*index));
  return InputOutcome{std::nullopt, kAfterReferenceChange};
}

}  // namespace karvel
