/*
 * Turns the text typed into dialog fields into checked numbers, and numbers back into field text.
 * Each validator passes its raw text through parse_dialog_number, applies its own limits, and
 * returns either an answer or a French error text. The parser accepts infinities and NaN, so
 * refusing them is left to the validators. dialog_value_text writes numbers in forms that the
 * parser reads back to the same value. Nothing is shared between calls.
 */
#include "input/dialog_fields.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "input/text_utils.h"

namespace karvel {
namespace {

// Compares the character range directly, so the result does not depend on the locale and a
// negative char is simply not a digit.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Walks the text once to check its form, then lets from_chars convert it. A comma counts as a
// decimal point, so "1,5" reads as 1.5, while "1.234,5" becomes "1.234.5" and is refused for its
// second point.
std::optional<double> parse_dialog_number(std::string_view raw) {
  std::string text = trim_text(raw);
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  // Check the grammar ourselves: from_chars alone would accept hexadecimal
  // forms and would stop early instead of refusing trailing text.
  std::size_t at = 0;
  const std::size_t n = text.size();
  bool negative = false;
  if (at < n && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const std::size_t mantissa_begin = at;

  // The words a decimal reader knows, in any case.
  std::string word = text.substr(mantissa_begin);
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // The word must be all that follows the sign: "-Infinity" gives minus infinity, while "infinit"
  // falls through to the digit check and is refused.
  if (word == "inf" || word == "infinity") {
    const double inf = std::numeric_limits<double>::infinity();
    return negative ? -inf : inf;
  }
  if (word == "nan") {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return negative ? -nan : nan;
  }

  // The digits are kept, not just skipped, because the out-of-range case below needs their
  // positions.
  std::string int_digits;
  std::string frac_digits;
  while (at < n && is_digit(text[at])) int_digits.push_back(text[at++]);
  if (at < n && text[at] == '.') {
    ++at;
    while (at < n && is_digit(text[at])) frac_digits.push_back(text[at++]);
  }
  // One side of the point may be empty, so "5." and ".5" pass, but "." or a lone sign does not.
  if (int_digits.empty() && frac_digits.empty()) return std::nullopt;
  // With the cap applied before each step, the exponent stays below 10^10 and cannot overflow 64
  // bits.
  std::int64_t exponent = 0;
  if (at < n && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    bool exp_negative = false;
    if (at < n && (text[at] == '+' || text[at] == '-')) exp_negative = text[at++] == '-';
    // An "e" without digits, as in "1e" or "1e+", refuses the whole text.
    if (at >= n || !is_digit(text[at])) return std::nullopt;
    while (at < n && is_digit(text[at])) {
      // Saturate: only the sign of a huge exponent matters.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[at] - '0');
      ++at;
    }
    if (exp_negative) exponent = -exponent;
  }
  if (at != n) return std::nullopt;

  // from_chars refuses a leading "+", so start after it.
  const char* first = text.data() + mantissa_begin;
  double value = 0.0;
  auto [end, ec] = std::from_chars(first, text.data() + n, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity and underflow as zero, both of the text's
    // sign; the decimal magnitude of the first significant digit tells which.
    const std::string digits = int_digits + frac_digits;
    // On this error from_chars leaves the value unset, so the power of ten of the first nonzero
    // digit decides. "1e400" gives 1 - 0 - 1 + 400 = 400, hence infinity; "0.001e-400" gives 1 - 3
    // - 1 - 400 = -403, hence zero.
    const std::size_t first_nonzero = digits.find_first_not_of('0');
    double magnitude_value = 0.0;
    if (first_nonzero != std::string::npos) {
      const std::int64_t magnitude = static_cast<std::int64_t>(int_digits.size()) -
                                     static_cast<std::int64_t>(first_nonzero) - 1 + exponent;
      if (magnitude > 0) magnitude_value = std::numeric_limits<double>::infinity();
    }
    return negative ? -magnitude_value : magnitude_value;
  }
  if (ec != std::errc() || end != text.data() + n) return std::nullopt;
  return negative ? -value : value;
}

// Text passes through unchanged. A finite number is written in plain decimal form, always with a
// decimal part, when its exponent is from -4 to 15, and in scientific form otherwise.
std::string dialog_value_text(const DialogValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  const double v = std::get<double>(value);
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // Negative zero compares equal to zero, so only the sign bit can tell them apart.
  if (v == 0.0) return std::signbit(v) ? "-0.0" : "0.0";

  // Shortest round-trip digits and decimal exponent, from the scientific form.
  char buf[64];
  // For -1234.5 this gives "-1.2345e+03", which is split into the sign, the digits "12345" and the
  // exponent 3.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string sci(buf, res.ptr);
  const std::size_t e_pos = sci.find('e');
  std::string mantissa = sci.substr(0, e_pos);
  const int exponent = std::stoi(sci.substr(e_pos + 1));
  const bool negative = mantissa[0] == '-';
  if (negative) mantissa.erase(0, 1);
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  std::string out = negative ? "-" : "";
  // The exponent gets a sign and at least two digits: 1e16 becomes "1e+16" and 0.000015 becomes
  // "1.5e-05".
  if (exponent < -4 || exponent >= 16) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char exp_buf[16];
    std::snprintf(exp_buf, sizeof exp_buf, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + exp_buf;
  }
  // For 0.00123 the digits are "123" and the exponent is -3, so two zeros go between the point and
  // the digits.
  if (exponent < 0) {
    return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  // An exponent of 3 means four integer digits: 1500 has digits "15", padded to "1500.0", while
  // 1234.5 is cut after the fourth digit.
  const auto int_len = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= int_len) {
    return out + digits + std::string(int_len - digits.size(), '0') + ".0";
  }
  return out + digits.substr(0, int_len) + "." + digits.substr(int_len);
}

// A blank name is no error and becomes "Point"; only the coordinates can fail, with the entry
// validator's own message.
FieldCheck<GeoPointAnswer> validate_geo_point_fields(std::string_view name, std::string_view lat,
                                                     std::string_view lon) {
  std::string trimmed = trim_text(name);
  if (trimmed.empty()) trimmed = "Point";
  FieldCheck<EntryAnswer> coords = validate_entry_fields(lat, lon);
  if (!coords.answer) return {std::nullopt, coords.error};
  return {GeoPointAnswer{std::move(trimmed), coords.answer->lat, coords.answer->lon}, {}};
}

FieldCheck<EntryAnswer> validate_entry_fields(std::string_view lat, std::string_view lon) {
  const std::optional<double> latitude = parse_dialog_number(lat);
  const std::optional<double> longitude = latitude ? parse_dialog_number(lon) : std::nullopt;
  if (!latitude || !longitude) return {std::nullopt, "Latitude / longitude invalides."};
  // The negated form matters: NaN fails every comparison and is therefore refused, as are
  // infinities. The limits themselves, such as 90 and -180, are accepted.
  if (!(*latitude >= -90.0 && *latitude <= 90.0 && *longitude >= -180.0 && *longitude <= 180.0)) {
    return {std::nullopt, "Coordonnées WGS84 hors plage."};
  }
  return {EntryAnswer{*latitude, *longitude}, {}};
}

FieldCheck<ScaleXYAnswer> validate_scale_xy_fields(std::string_view distance_x,
                                                   std::string_view distance_y) {
  const std::optional<double> dx = parse_dialog_number(distance_x);
  const std::optional<double> dy = parse_dialog_number(distance_y);
  // An infinite or undefined length would make a scale no project file can hold.
  if (!dx || !dy || !std::isfinite(*dx) || !std::isfinite(*dy)) {
    return {std::nullopt, "Distances X/Y invalides."};
  }
  // A distance too small for a double, such as "1e-400", has been read as zero and is refused
  // here.
  if (*dx <= 0.0 || *dy <= 0.0) return {std::nullopt, "Les distances X et Y doivent être > 0."};
  return {ScaleXYAnswer{*dx, *dy}, {}};
}

FieldCheck<ScaleHorizontalAnswer> validate_scale_horizontal_fields(std::string_view distance) {
  const std::optional<double> d = parse_dialog_number(distance);
  // Finiteness is tested before the sign, so "-inf" is reported as invalid rather than as not
  // above zero.
  if (!d || !std::isfinite(*d)) return {std::nullopt, "Distance invalide."};
  if (*d <= 0.0) return {std::nullopt, "La distance doit être > 0."};
  return {ScaleHorizontalAnswer{*d}, {}};
}

}  // namespace karvel
