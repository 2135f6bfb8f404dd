// Display preferences: the tables of allowed values, the normalisers that bring any
// stored width or size back to an allowed value, and the KML colour notation.
//
// Tables are in menu order, which is also the tie order of the normalisers.
// Colours are "#RRGGBB" texts in upper-case hexadecimal; names are the French
// words shown in the menus.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace karvel {

using ColorOption = std::pair<std::string_view, std::string_view>;  // (name, #RRGGBB)

inline constexpr std::array<ColorOption, 2> TRACE_COLOR_OPTIONS{{{"Bleu", "#318CE7"}, {"Vert", "#50C878"}}};
inline constexpr std::string_view DEFAULT_TRACE_COLOR_NAME = "Bleu";
inline constexpr std::array<int, 5> TRACE_WIDTH_OPTIONS_PX{2, 3, 4, 5, 6};
inline constexpr int DEFAULT_TRACE_WIDTH_PX = 3;
inline constexpr std::array<ColorOption, 3> TOPO_LABEL_COLOR_OPTIONS{
    {{"Rouge", "#CC0000"}, {"Bleu", "#318CE7"}, {"Vert", "#50C878"}}};
inline constexpr std::string_view DEFAULT_TOPO_LABEL_COLOR_NAME = "Rouge";
inline constexpr std::array<int, 9> TOPO_LABEL_FONT_SIZES_PT{7, 8, 9, 10, 11, 12, 14, 16, 18};
inline constexpr int DEFAULT_TOPO_LABEL_FONT_SIZE = 9;

// A value of any kind, as it comes from a project file or a Tk variable:
// absent (or null), a boolean, an integer, a floating-point number, a text, or
// anything else (a list, a map), which never reads as a number.
struct OtherValue {};
using PreferenceValue = std::variant<std::monostate, bool, long long, double, std::string, OtherValue>;

// The colour of `name` in `options` (names compared exactly, case included), or
// none when it is not a key.
template <std::size_t N>
std::optional<std::string_view> color_for_name(const std::array<ColorOption, N>& options, std::string_view name) {
  for (const auto& [key, color] : options) {
    if (key == name) return color;
  }
  return std::nullopt;
}

// The trace colour of a name; an unknown name gives the default's colour.
std::string trace_color_for(std::string_view name);
// The label colour of a name; an unknown name gives the default's colour.
std::string topo_label_color_for(std::string_view name);

// Reads a value as a double: numbers as they are, booleans as 1 or 0, texts as a
// decimal number (sign, point, exponent, blanks around; no decimal comma).
// None for anything else and for a text that does not read whole.
std::optional<double> preference_number(const PreferenceValue& value);

// Normalises a width in pixels: the value rounded half to even, then snapped to
// the nearest member of TRACE_WIDTH_OPTIONS_PX (ties to the smaller); a value that
// is no finite number gives DEFAULT_TRACE_WIDTH_PX. Never fails.
int _normalize_trace_width(const PreferenceValue& value);
// The same rule on TOPO_LABEL_FONT_SIZES_PT with DEFAULT_TOPO_LABEL_FONT_SIZE.
int _normalize_topo_label_font_size(const PreferenceValue& value);

// A colour text in KML's order: every leading '#' removed; six characters left
// give "ff" + blue + green + red pairs, lower-cased (the characters are not
// checked to be hexadecimal); any other length gives "ff00a5ff". Never fails.
std::string _hex_to_kml_color(std::string_view color);

// The canvas font of every name: family, size in points, weight.
struct FontSpec {
  std::string family;
  int size = 0;
  std::string weight;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// The status text after applying preferences; colour names are lower-cased as
// held, the width and size already normalised.
std::string display_preferences_status(std::string_view trace_color_name, int width,
                                       std::string_view label_color_name, int size);

// Lower-cases a UTF-8 text, ASCII and the Latin-1 supplement letters (enough for
// the French colour names a project may hold); other bytes unchanged.
std::string lower_utf8(std::string_view text);

}  // namespace karvel
