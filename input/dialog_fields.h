// Reading and checking the fields of the four input dialogs, and the text an
// initial value shows in its field. No toolkit here: the dialogs pass the
// fields' texts and show the returned sentence in an "Erreur" box.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace karvel {

// A field's text as a number, as a standard decimal reader gives it: every ","
// becomes "." (decimal comma), then the whole text, blanks around it allowed,
// must be an optional sign followed by digits with an optional point (at least
// one digit) and an optional exponent, or by one of the words "inf",
// "infinity", "nan" in any case. A value too large for a double reads as
// infinity and one too small as zero, each of its sign. None on failure.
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
// [-180, 180], bounds included (infinity and not-a-number are out of range).
FieldCheck<GeoPointAnswer> validate_geo_point_fields(std::string_view name, std::string_view lat,
                                                     std::string_view lon);
FieldCheck<EntryAnswer> validate_entry_fields(std::string_view lat, std::string_view lon);
// Both distances finite and > 0 metres (a non-finite one is invalid).
FieldCheck<ScaleXYAnswer> validate_scale_xy_fields(std::string_view distance_x,
                                                   std::string_view distance_y);
// The distance finite and > 0 metres (a non-finite one is invalid).
FieldCheck<ScaleHorizontalAnswer> validate_scale_horizontal_fields(std::string_view distance);

}  // namespace karvel
