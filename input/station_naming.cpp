/*
 * Reads station names and finds the next free one. A name is split into an upper-case prefix and a
 * number kept as text, so its length is not bound by an integer type. Continuing a station counts
 * up in its own series until the map has no such name; a name that cannot be parsed starts a new
 * lettered branch instead. These functions read the map but do not add the name they return, so
 * the caller must store it before asking for another.
 */
#include "input/station_naming.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "input/text_utils.h"

namespace karvel {
namespace {

// Code points of the digit zero of every Unicode decimal-digit run (each run is
// ten consecutive code points, zero to nine).
constexpr char32_t kDigitZeros[] = {
    0x0030,  0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,  0x0BE6,
    0x0C66,  0x0CE6,  0x0D66,  0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,
    0x1810,  0x1946,  0x19D0,  0x1A80,  0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,
    0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,  0xFF10,  0x104A0, 0x10D30, 0x11066,
    0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0,
    0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x11F50, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8,
    0x1D7E2, 0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E4F0, 0x1E950, 0x1FBF0,
};

// The value is the distance from the zero of the run that holds the character: U+0663 lies in the
// run starting at 0x0660 and gives 3.
std::optional<int> digit_value(char32_t c) {
  for (char32_t zero : kDigitZeros) {
    if (c >= zero && c < zero + 10) return static_cast<int>(c - zero);
  }
  return std::nullopt;
}

bool is_ascii_letter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<ParsedStationName> _parse_station_name(std::string_view name) {
  const std::string text = trim_text(name);
  std::string prefix;
  std::string digits;
  std::size_t at = 0;
  bool in_digits = false;
  while (at < text.size()) {
    auto decoded = decode_utf8_at(text, at);
    if (!decoded) return std::nullopt;
    const char32_t c = decoded->first;
    at += decoded->second;
    // Letters are accepted just before the first digit. After it they reach digit_value, which has
    // no value for them, so "A1B" is rejected.
    if (!in_digits && is_ascii_letter(c)) {
      prefix.push_back(static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c));
      continue;
    }
    auto d = digit_value(c);
    if (!d) return std::nullopt;
    // Set for a dropped leading zero as well, so that "000" still counts as having a number and
    // becomes "0" below.
    in_digits = true;
    if (!(digits.empty() && *d == 0)) digits.push_back(static_cast<char>('0' + *d));
  }
  if (!in_digits) return std::nullopt;
  if (digits.empty()) digits.push_back('0');
  return ParsedStationName{std::move(prefix), std::move(digits)};
}

// Adds one from the right, turning each 9 into 0 and carrying on: "199" becomes "200". If the loop
// runs out, the digits were all 9 and a leading 1 is added.
std::string decimal_successor(const std::string& number) {
  std::string out = number;
  for (auto it = out.rbegin(); it != out.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return out;
    }
    *it = '0';
  }
  std::string longer(1, '1');
  longer += out;
  return longer;
}

std::string _branch_code_from_index(std::uint64_t index) {
  std::string code;
  std::uint64_t value = index;
  while (true) {
    code.push_back(static_cast<char>('A' + value % 26));
    value /= 26;
    if (value == 0) break;
    // The letters have no zero digit, so each further position counts from one less. Index 26
    // gives "A", then 26 / 26 - 1 = 0 gives another "A", hence "AA"; without the subtraction it
    // would be "BA".
    value -= 1;
  }
  // Built from the last letter.
  std::reverse(code.begin(), code.end());
  return code;
}

std::string _next_unused_station_in_series(const StationMap& stations, const std::string& prefix,
                                           const std::string& start_index) {
  // The search ends because the map is finite and each successor is a new number.
  std::string k = start_index;
  while (stations.contains(prefix + k)) k = decimal_successor(k);
  return prefix + k;
}

std::string _next_branch_root(const StationMap& stations) {
  std::unordered_set<std::string> used;
  for (const auto& [name, position] : stations) {
    auto parsed = _parse_station_name(name);
    // Names of the main series have an empty prefix and reserve no code. With "3", "A0" and "b7"
    // in the map, A and B are taken and the result is "C0".
    if (parsed && !parsed->prefix.empty()) used.insert(parsed->prefix);
  }
  // At most size() codes are taken, so this ends within size() + 1 steps.
  for (std::uint64_t index = 0;; ++index) {
    std::string code = _branch_code_from_index(index);
    if (!used.count(code) && !stations.contains(code + "0")) return code + "0";
  }
}

std::string _next_station_after(const StationMap& stations, std::string_view name) {
  auto parsed = _parse_station_name(name);
  if (!parsed) return _next_branch_root(stations);
  // Starts one above the given number, so gaps below it are not filled: "ab12" gives "AB13", or
  // "AB14" if "AB13" is taken.
  return _next_unused_station_in_series(stations, parsed->prefix, decimal_successor(parsed->number));
}

}  // namespace karvel
