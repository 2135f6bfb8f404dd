// The parameters of an automatic extraction of a red survey line, the three
// colour-tolerance presets, and the settings form's reading, checking and
// number texts (the window part lives in extraction/extraction_dialog.h).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace karvel {

// Every field has its default; fields may be given by position or by name
// (designated initialisers). Only the settings dialog reads it.
struct ExtractionSettings {
  int hue_width = 22;
  int sat_min = 35;
  int val_min = 35;
  int rgb_margin = 8;
  int rgb_min = 60;
  int morph_size = 3;
  int min_component_area = 40;
  double simplify_px = 2.0;
  double min_segment_length_px = 10.0;
  bool use_entry_seed = true;
  int entry_search_radius_px = 60;
  std::string bridge_mode = "strict";
  std::string red_support_mode = "rouge pur";
};

// One named set of the five colour values, keys in the order hue_width,
// sat_min, val_min, rgb_margin, rgb_min.
struct RedTolerancePreset {
  std::string_view name;
  std::array<std::pair<std::string_view, int>, 5> values;
};

// The presets in the order they are shown. "Souple" equals the defaults.
inline constexpr std::array<RedTolerancePreset, 3> RED_TOLERANCE_PRESETS{{
    {"Normal", {{{"hue_width", 28}, {"sat_min", 25}, {"val_min", 25}, {"rgb_margin", 4}, {"rgb_min", 45}}}},
    {"Souple", {{{"hue_width", 22}, {"sat_min", 35}, {"val_min", 35}, {"rgb_margin", 8}, {"rgb_min", 60}}}},
    {"Extrême", {{{"hue_width", 36}, {"sat_min", 15}, {"val_min", 15}, {"rgb_margin", 2}, {"rgb_min", 30}}}},
}};

// The preset of that exact name, or none.
const RedTolerancePreset* find_red_tolerance_preset(std::string_view name);

inline constexpr std::array<std::string_view, 2> RED_SUPPORT_MODES{"rouge pur", "rouge tolérant"};
inline constexpr std::array<std::string_view, 2> BRIDGE_MODES{"strict", "agressif"};

// The ten numeric fields of the form, in record order, with their labels.
struct NumericSettingField {
  std::string_view name;
  std::string_view label;
  bool is_real;
};
inline constexpr std::array<NumericSettingField, 10> EXTRACTION_NUMERIC_FIELDS{{
    {"hue_width", "Tolérance teinte rouge (HSV)", false},
    {"sat_min", "Saturation min", false},
    {"val_min", "Valeur min", false},
    {"rgb_margin", "Dominance rouge min", false},
    {"rgb_min", "Rouge min (R)", false},
    {"morph_size", "Nettoyage morphologique", false},
    {"min_component_area", "Aire min composant", false},
    {"simplify_px", "Simplification polyline (px)", true},
    {"min_segment_length_px", "Longueur mini segment (px)", true},
    {"entry_search_radius_px", "Rayon recherche entrée (px)", false},
}};

// The text of an integer: plain decimal.
std::string format_setting_int(long long value);
// The text of a real: the shortest decimal that reads back to the same double,
// with ".0" on whole values and the exponent form (sign, two digits at least)
// when the decimal exponent is below -4 or 16 or more; "inf", "-inf", "nan".
std::string format_setting_real(double value);

// The ten numeric texts of a record, in field order.
std::array<std::string, 10> numeric_texts_of(const ExtractionSettings& settings);

// A typed real: every "," read as ".", white space around allowed, an optional
// sign, then a decimal mantissa with an optional exponent or one of inf,
// infinity, nan (any case). Overflow gives an infinity, underflow zero. None
// when unreadable.
std::optional<double> parse_setting_real(std::string_view text);
// A typed integer: the real cut toward zero; none when unreadable, not finite or
// outside the range of int.
std::optional<int> parse_setting_int(std::string_view text);

// A mode text trimmed of surrounding white space and lower-cased (accented
// capitals included).
std::string normalize_mode_text(std::string_view text);

// The validated answer: 13 entries keyed by field name, in the order hue_width,
// sat_min, val_min, rgb_margin, rgb_min, morph_size, min_component_area,
// simplify_px, min_segment_length_px, entry_search_radius_px, use_entry_seed,
// red_support_mode, bridge_mode.
using SettingValue = std::variant<int, double, bool, std::string>;
using ExtractionAnswer = std::vector<std::pair<std::string, SettingValue>>;

// What the form holds when "OK" is pressed.
struct ExtractionForm {
  std::array<std::string, 10> numeric_texts;  // in EXTRACTION_NUMERIC_FIELDS order
  bool use_entry_seed = true;
  std::string red_support_mode;
  std::string bridge_mode;
};

// Either the answer or the one French message to show in the "Erreur" box.
struct ExtractionFormVerdict {
  std::optional<ExtractionAnswer> answer;
  std::string error;
};

// Reads every field first (the first unreadable one refuses the form), then
// runs the range and mode checks in order; the first failure gives its message.
ExtractionFormVerdict validate_extraction_form(const ExtractionForm& form);

}  // namespace karvel
