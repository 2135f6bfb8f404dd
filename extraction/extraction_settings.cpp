/*
 * Converts setting values to text and back, and checks a whole form of them. A typed number goes
 * through `parse_setting_real`, which `parse_setting_int` also uses before cutting to an integer,
 * so both accept the same spellings. `validate_extraction_form` reads the ten numbers, normalises
 * the two mode texts, then checks ranges and builds the answer. The functions share no mutable
 * state and work on bytes with fixed ASCII and UTF-8 rules, so character classes do not vary with
 * the locale. Unreadable input is reported through an empty optional or an error text, not by an
 * exception.
 */
#include "extraction/extraction_settings.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace karvel {

namespace {

// White space as a user may type it around a value: ASCII blanks and the
// no-break space (U+00A0, two bytes in UTF-8).
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Returns a view into the caller's text, which must outlive it. Each end is looped over because
// ordinary and no-break spaces may be mixed.
std::string_view trim(std::string_view s) {
  for (;;) {
    if (!s.empty() && is_ascii_space(s.front())) {
      s.remove_prefix(1);
    } else if (s.starts_with(kNoBreakSpace)) {
      s.remove_prefix(kNoBreakSpace.size());
    } else {
      break;
    }
  }
  for (;;) {
    if (!s.empty() && is_ascii_space(s.back())) {
      // The no-break space is matched as a two-byte pair, never by its last byte alone: "à" is C3
      // A0 in UTF-8 and also ends in A0, so a single-byte test would cut it in half.
      s.remove_suffix(1);
    } else if (s.ends_with(kNoBreakSpace)) {
      s.remove_suffix(kNoBreakSpace.size());
    } else {
      break;
    }
  }
  return s;
}

// Only `a` is folded, so `b` must already be in lower case.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The pointer leads into the constant preset table, so it stays valid for the whole run and must
// not be freed.
const RedTolerancePreset* find_red_tolerance_preset(std::string_view name) {
  for (const auto& preset : RED_TOLERANCE_PRESETS) {
    if (preset.name == name) return &preset;
  }
  return nullptr;
}

std::string format_setting_int(long long value) { return std::to_string(value); }

std::string format_setting_real(double value) {
  // Neither "nan" nor "inf" contains an 'e', which the layout below searches for, so both must
  // leave before it.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Shortest round-trip digits, then laid out by the decimal exponent.
  char buf[64];
  // Without a precision, `to_chars` gives the shortest digits that read back to the same double.
  // It writes no terminator, hence the string built from the returned end pointer.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  std::string sign;
  if (sci[0] == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  const std::size_t epos = sci.find('e');
  const int exponent = std::atoi(sci.c_str() + epos + 1);
  // Dropping the point leaves bare digits whose first one has the weight 10^exponent: 12.5 comes
  // as "1.25e+01" and gives "125" with exponent 1.
  std::string digits;
  for (std::size_t i = 0; i < epos; ++i) {
    if (sci[i] != '.') digits += sci[i];
  }
  if (exponent < -4 || exponent >= 16) {
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    const int mag = exponent < 0 ? -exponent : exponent;
    out += exponent < 0 ? "e-" : "e+";
    if (mag < 10) out += "0";
    out += std::to_string(mag);
    return out;
  }
  std::string out;
  if (exponent < 0) {
    // An exponent of -1 needs no filler zero, so one fewer than its size is added: 0.05 has digits
    // "5" and exponent -2, giving "0." + "0" + "5".
    out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    const std::size_t int_digits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= int_digits) {
      // Zeros fill the places up to the units: 1500 has digits "15" and exponent 3, so two zeros
      // and ".0" give "1500.0".
      out = digits + std::string(int_digits - digits.size(), '0') + ".0";
    } else {
      out = digits.substr(0, int_digits) + "." + digits.substr(int_digits);
    }
  }
  return sign + out;
}

// The order must match EXTRACTION_NUMERIC_FIELDS, since callers pair the two by index.
// `use_entry_seed` is left out because it is a check button.
std::array<std::string, 10> numeric_texts_of(const ExtractionSettings& s) {
  return {format_setting_int(s.hue_width),          format_setting_int(s.sat_min),
          format_setting_int(s.val_min),            format_setting_int(s.rgb_margin),
          format_setting_int(s.rgb_min),            format_setting_int(s.morph_size),
          format_setting_int(s.min_component_area), format_setting_real(s.simplify_px),
          format_setting_real(s.min_segment_length_px), format_setting_int(s.entry_search_radius_px)};
}

// Scans the syntax by hand first, so that `from_chars` sees nothing but a plain decimal, and
// records where the leading digit stands in case the value is out of range.
std::optional<double> parse_setting_real(std::string_view text) {
  std::string replaced(text);
  for (char& c : replaced) {
    if (c == ',') c = '.';
  }
  // `s` points into `replaced`, not into `text`, so `replaced` must live until the end of the
  // function.
  std::string_view s = trim(replaced);
  bool negative = false;
  // The sign is taken off here because `from_chars` refuses a leading "+". A second sign, as in
  // "+-3", then fails for want of a digit.
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (equals_ignoring_case(s, "inf") || equals_ignoring_case(s, "infinity")) {
    return sign * std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_case(s, "nan")) return std::numeric_limits<double>::quiet_NaN();

  // Decimal mantissa with an optional exponent; nothing else.
  std::size_t i = 0;
  std::size_t int_digits = 0, frac_digits = 0;
  long long first_significant = LLONG_MIN;  // decimal position of the first non-zero digit
  while (i < s.size() && is_digit(s[i])) {
    if (s[i] != '0' && first_significant == LLONG_MIN) first_significant = static_cast<long long>(int_digits);
    ++int_digits;
    ++i;
  }
  // Digits are counted without the point, so this is the index of the first fraction digit.
  long long lead_position = static_cast<long long>(int_digits);
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) {
      if (s[i] != '0' && first_significant == LLONG_MIN) {
        first_significant = static_cast<long long>(int_digits + frac_digits);
      }
      ++frac_digits;
      ++i;
    }
  }
  // One digit on either side is enough: "5." and ".5" pass, while an empty text, "." or a lone
  // sign is refused.
  if (int_digits + frac_digits == 0) return std::nullopt;
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      exp_negative = s[i] == '-';
      ++i;
    }
    if (i >= s.size() || !is_digit(s[i])) return std::nullopt;
    while (i < s.size() && is_digit(s[i])) {
      // The cap keeps a very long exponent from overflowing: the value stops growing below 10^10,
      // and only its sign and rough size matter later.
      if (exponent < 1'000'000'000LL) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (exp_negative) exponent = -exponent;
  }
  // Leftover text refuses the whole entry, as in "12px", "1 000" or "1,234.5", whose comma has
  // become a second point.
  if (i != s.size()) return std::nullopt;

  double value = 0.0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // The decimal exponent of the leading digit tells overflow from underflow.
    const long long magnitude = exponent + (lead_position - first_significant - 1);
    // `from_chars` leaves `value` unchanged here, so the result is chosen by hand. "1e400" has
    // magnitude 400 and gives infinity; "0.001e-400" has -400 + (1 - 3 - 1) = -403 and gives zero.
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
    return std::nullopt;
  }
  return sign * value;
}

std::optional<int> parse_setting_int(std::string_view text) {
  const auto real = parse_setting_real(text);
  if (!real || !std::isfinite(*real)) return std::nullopt;
  // Cutting comes before the range test, so "2147483647,9" still fits. The test must precede the
  // cast, which is undefined for a value outside int.
  const double whole = std::trunc(*real);
  if (whole < static_cast<double>(INT_MIN) || whole > static_cast<double>(INT_MAX)) return std::nullopt;
  return static_cast<int>(whole);
}

// Changes case byte by byte in UTF-8 and copies what it does not recognise. White space inside the
// text is kept, so a doubled space still makes a mode name differ.
std::string normalize_mode_text(std::string_view text) {
  const std::string_view s = trim(text);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (c == 0xC3 && i + 1 < s.size()) {
      // Latin-1 capitals U+00C0..U+00DE (but not the multiplication sign).
      const unsigned char d = static_cast<unsigned char>(s[i + 1]);
      out += static_cast<char>(c);
      // In this block a capital and its small letter differ by 0x20 in the second byte: "É" is C3
      // 89 and becomes C3 A9. The extra step of `i` keeps that byte from being read again.
      out += static_cast<char>((d >= 0x80 && d <= 0x9E && d != 0x97) ? d + 0x20 : d);
      ++i;
    } else if (c == 0xC5 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x92) {
      out += "\xC5\x93";  // Œ -> œ
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

ExtractionFormVerdict validate_extraction_form(const ExtractionForm& form) {
  ExtractionFormVerdict verdict;
  // Both arrays are indexed by field number; the slot of the other type stays zero and is not
  // read.
  std::array<int, 10> ints{};
  std::array<double, 10> reals{};
  for (std::size_t k = 0; k < EXTRACTION_NUMERIC_FIELDS.size(); ++k) {
    bool ok = false;
    if (EXTRACTION_NUMERIC_FIELDS[k].is_real) {
      if (const auto v = parse_setting_real(form.numeric_texts[k])) {
        reals[k] = *v;
        ok = true;
      }
    } else if (const auto v = parse_setting_int(form.numeric_texts[k])) {
      ints[k] = *v;
      ok = true;
    }
    if (!ok) {
      verdict.error = "Paramètres d'extraction invalides.";
      return verdict;
    }
  }
  const std::string red_mode = normalize_mode_text(form.red_support_mode);
  const std::string bridge_mode = normalize_mode_text(form.bridge_mode);
  // These fixed positions repeat the order of EXTRACTION_NUMERIC_FIELDS; a field moved or inserted
  // there must be moved here too.
  const int hue_width = ints[0], sat_min = ints[1], val_min = ints[2], rgb_margin = ints[3], rgb_min = ints[4];
  const int morph_size = ints[5], min_component_area = ints[6], entry_radius = ints[9];
  const double simplify_px = reals[7], min_segment_length_px = reals[8];

  // One chain, so a single message results: a hue of 95 with a saturation of 300 reports only the
  // hue. The bounds themselves are accepted, as 0 and 90 here.
  if (hue_width < 0 || hue_width > 90) {
    verdict.error = "Tolérance de teinte invalide.";
  } else if (sat_min < 0 || sat_min > 255 || val_min < 0 || val_min > 255) {
    verdict.error = "Paramètres HSV hors plage.";
  } else if (morph_size < 0 || min_component_area < 0 || simplify_px < 0 || min_segment_length_px < 0) {
    verdict.error = "Valeurs négatives interdites.";
  } else if (entry_radius < 0) {
    verdict.error = "Le rayon d'entrée doit être >= 0.";
  } else if (red_mode != RED_SUPPORT_MODES[0] && red_mode != RED_SUPPORT_MODES[1]) {
    verdict.error = "Le mode de rouge doit être 'rouge pur' ou 'rouge tolérant'.";
  } else if (bridge_mode != BRIDGE_MODES[0] && bridge_mode != BRIDGE_MODES[1]) {
    verdict.error = "Le mode de recollement doit être 'strict' ou 'agressif'.";
  }
  if (!verdict.error.empty()) return verdict;

  // The C++ type of each value picks the variant's alternative, so a reader must ask for int,
  // double, bool or string accordingly. The modes are stored normalised: "ROUGE PUR" is returned
  // as "rouge pur".
  verdict.answer = ExtractionAnswer{
      {"hue_width", hue_width},
      {"sat_min", sat_min},
      {"val_min", val_min},
      {"rgb_margin", rgb_margin},
      {"rgb_min", rgb_min},
      {"morph_size", morph_size},
      {"min_component_area", min_component_area},
      {"simplify_px", simplify_px},
      {"min_segment_length_px", min_segment_length_px},
      {"entry_search_radius_px", entry_radius},
      {"use_entry_seed", form.use_entry_seed},
      {"red_support_mode", red_mode},
      {"bridge_mode", bridge_mode},
  };
  return verdict;
}

}  // namespace karvel
