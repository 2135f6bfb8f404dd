// Station names: the grammar the system creates and reads, series, lettered
// branch codes and the next free names.
//
// A name is parseable when, once trimmed (trim_text), it is zero or more ASCII
// letters followed by one or more decimal digits (any Unicode decimal digit, by
// its value). Its number may exceed every integer type (a hand-edited project
// file can bring any name), so numbers are carried as canonical decimal text:
// ASCII digits, no leading zero, "0" for zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calibration/station_map.h"

namespace karvel {

struct ParsedStationName {
  std::string prefix;  // letters in upper case; empty for the main series
  std::string number;  // canonical decimal digits
  friend bool operator==(const ParsedStationName&, const ParsedStationName&) = default;
};

// (upper-cased letters, number) of a parseable name; none otherwise
// ("007" -> ("", "7"), " ab12 " -> ("AB", "12"), "S-1" -> none).
std::optional<ParsedStationName> _parse_station_name(std::string_view name);

// The canonical decimal text plus one ("99" -> "100"); `number` must be canonical.
std::string decimal_successor(const std::string& number);

// Bijective base-26 letters of index + 1: 0 -> "A", 25 -> "Z", 26 -> "AA",
// 701 -> "ZZ", 702 -> "AAA". Defined for every index.
std::string _branch_code_from_index(std::uint64_t index);

// The first name prefix + k (k = start_index, start_index + 1, ...) that the map
// does not hold, compared as exact text; `start_index` is canonical decimal text.
std::string _next_unused_station_in_series(const StationMap& stations, const std::string& prefix,
                                           const std::string& start_index);

// The first free root code + "0" whose code no parseable station uses as prefix
// (case folded) and whose name the map does not hold.
std::string _next_branch_root(const StationMap& stations);

// The first free name of `name`'s series above its number (a lower-case prefix
// continues in upper case); the next branch root for an unparseable name.
std::string _next_station_after(const StationMap& stations, std::string_view name);

}  // namespace karvel
