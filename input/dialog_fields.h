// Reading and checking the fields of the four input dialogs, and the text an
// initial value shows in its field. No toolkit here: the dialogs pass the
// fields' texts and show the returned sentence in an "Erreur" box.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace karvel {

// A field's text as a number: every "," becomes "." (decimal comma), then the
// whole text, blanks around it allowed, must be an optional sign, digits with an
// optional point (at least one digit) and an optional exponent. Only finite
// values are numbers: the words for infinity and not-a-number and values that
// overflow a double are refused, since no length or position can be infinite.
// A value too small for a double reads as zero of its sign. None on failure.
std::optional<double> parse_dialog_number(std::string_view text);

// An initial value is a text, shown unchanged, or a number, shown in its
// shortest form that reads back as the same double: at least one digit after
// the point for whole values (6 -> "6.0"), exponent form below 1e-4 or from
// 1e16 in magnitude (0.00001 -> "1e-05", 1e16 -> "1e+16").
using DialogValue = std::variant<std::string, double>;
std::string dialog_value_text(const DialogValue& value);

struct GeoPointAnswer {
  std::string name;
  double lat = 0.0;
  double lon = 0.0;
  friend bool operator==(const GeoPointAnswer&, const GeoPointAnswer&) = default;
};

struct EntryAnswer {
  double lat = 0.0;
  double lon = 0.0;
  friend bool operator==(const EntryAnswer&, const EntryAnswer&) = default;
};

struct ScaleXYAnswer {
  double distance_x_m = 0.0;
  double distance_y_m = 0.0;
  friend bool operator==(const ScaleXYAnswer&, const ScaleXYAnswer&) = default;
};

struct ScaleHorizontalAnswer {
  double distance_m = 0.0;
  friend bool operator==(const ScaleHorizontalAnswer&, const ScaleHorizontalAnswer&) = default;
};

// The answer, or the sentence of the first fault (every field is read before any
// range test).
template <class Answer>
struct FieldCheck {
  std::optional<Answer> answer;
  std::string error;
};

// Name trimmed ("Point" when blank); latitude in [-90, 90], longitude in
// [-180, 180], bounds included.
FieldCheck<GeoPointAnswer> validate_geo_point_fields(std::string_view name, std::string_view lat,
                                                     std::string_view lon);
FieldCheck<EntryAnswer> validate_entry_fields(std::string_view lat, std::string_view lon);
// Both distances > 0 metres.
FieldCheck<ScaleXYAnswer> validate_scale_xy_fields(std::string_view distance_x,
                                                   std::string_view distance_y);
// The distance > 0 metres.
FieldCheck<ScaleHorizontalAnswer> validate_scale_horizontal_fields(std::string_view distance);

}  // namespace karvel
