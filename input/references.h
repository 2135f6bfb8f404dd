// The GPS-point manager's texts and its edit and delete operations on the
// input state.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "calibration/records.h"
#include "input/dialog_fields.h"
#include "input/input_state.h"

namespace karvel {

inline constexpr const char* SELECT_REFERENCE_FIRST = "Sélectionnez un point de recalage.";

// "Recalage <number> | <name> | px=(<x>,<y>) | lat=<lat> lon=<lon>": x, y with
// one decimal, lat, lon with six; `number` counts from 1.
std::string reference_row_text(std::size_t number, const GeoRefPoint& point);

// "Points de recalage : <n> point(s)".
std::string reference_count_text(std::size_t count);

// Replaces point `index` by the answer's name and coordinates, keeping its image
// position and its place. Nothing for an index outside the list.
InputOutcome replace_reference(InputState& state, std::size_t index, const GeoPointAnswer& answer);

// Removes point `index` at once; nothing without a selection or outside the list.
InputOutcome delete_reference(InputState& state, std::optional<std::size_t> index);

}  // namespace karvel
