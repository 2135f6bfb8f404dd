/*
 * Builds calibration records from a map of field names to values. Each from_fields checks the
 * whole set of names first, then reads the fields by type. That order matters: the readers use
 * at(), which would throw std::out_of_range on a missing name instead of the French
 * InvalidInputError.
 */
#include "calibration/records.h"

#include <array>
#include <string_view>

#include "calibration/errors.h"

namespace karvel {
namespace {

// Checks that `fields` holds exactly `names` before anything is read, so a bad
// map builds nothing. The sentences reach the user after "Impossible de lire le
// projet.", hence French.
template <std::size_t N>
void check_field_names(const RecordFieldMap& fields, const std::array<std::string_view, N>& names) {
  // Missing names are reported before unknown ones, so "lng" written for "lon" is announced as a
  // missing "lon".
  for (std::string_view name : names) {
    if (fields.find(std::string(name)) == fields.end())
      throw InvalidInputError("Champ manquant : « " + std::string(name) + " ».");
  }
  for (const auto& [name, value] : fields) {
    bool known = false;
    for (std::string_view n : names) known = known || n == name;
    if (!known) throw InvalidInputError("Champ inconnu : « " + name + " ».");
  }
}

double number_field(const RecordFieldMap& fields, const std::string& name) {
  // No conversion is made: the text "12.5" is refused as a number. NaN and infinities pass, as
  // only the type is tested.
  const auto* value = std::get_if<double>(&fields.at(name));
  if (value == nullptr) throw InvalidInputError("Le champ « " + name + " » doit être un nombre.");
  return *value;
}

std::string text_field(const RecordFieldMap& fields, const std::string& name) {
  const auto* value = std::get_if<std::string>(&fields.at(name));
  if (value == nullptr) throw InvalidInputError("Le champ « " + name + " » doit être un texte.");
  return *value;
}

}  // namespace

GeoRefPoint GeoRefPoint::from_fields(const RecordFieldMap& fields) {
  check_field_names(fields, std::array<std::string_view, 5>{"name", "x", "y", "lat", "lon"});
  // Values are matched to members by position, and swapped doubles would still compile, so keep
  // the order of the struct. Braces evaluate left to right, so the first mistyped field in that
  // order is the one reported.
  return GeoRefPoint{text_field(fields, "name"), number_field(fields, "x"), number_field(fields, "y"),
                     number_field(fields, "lat"), number_field(fields, "lon")};
}

EntryPoint EntryPoint::from_fields(const RecordFieldMap& fields) {
  check_field_names(fields, std::array<std::string_view, 4>{"x", "y", "lat", "lon"});
  return EntryPoint{number_field(fields, "x"), number_field(fields, "y"), number_field(fields, "lat"),
                    number_field(fields, "lon")};
}

ScaleInfo ScaleInfo::from_fields(const RecordFieldMap& fields) {
  // The array size must equal the number of names: a larger one leaves empty names at the end,
  // which are then demanded as fields.
  check_field_names(fields, std::array<std::string_view, 10>{"x_h1", "y_h1", "x_h2", "y_h2", "x_v1",
                                                             "y_v1", "x_v2", "y_v2", "distance_x_m",
                                                             "distance_y_m"});
  // Both horizontal points, both vertical points, then the two lengths. A length of zero or less
  // is accepted here; the derived values that depend on it come back as none.
  return ScaleInfo{number_field(fields, "x_h1"),         number_field(fields, "y_h1"),
                   number_field(fields, "x_h2"),         number_field(fields, "y_h2"),
                   number_field(fields, "x_v1"),         number_field(fields, "y_v1"),
                   number_field(fields, "x_v2"),         number_field(fields, "y_v2"),
                   number_field(fields, "distance_x_m"), number_field(fields, "distance_y_m")};
}

}  // namespace karvel
