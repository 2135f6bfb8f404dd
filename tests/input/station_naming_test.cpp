/*
 * Checks how station names are read and how the next free one is chosen. A name splits into an
 * upper-cased letter prefix, possibly empty, and a number; its successor keeps the prefix and
 * takes the first free number above. A name that does not split leads to a new branch instead: the
 * first unused prefix, followed by 0. Numbers are handled as digit strings, so they may outgrow 64
 * bits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/station_naming.h"

namespace karvel {
namespace {

// Keeps the given order and moves x by 1 per name, so no two stations share a point.
StationMap map_of(const std::vector<std::string>& names) {
  StationMap m;
  double x = 0;
  for (const auto& n : names) m.set(n, Point{x += 1, 0});
  return m;
}

TEST(StationNameParse, Grammar) {
  struct Case {
    std::string name;
    std::optional<ParsedStationName> expected;
  };
  // Accepted names come out normalised: blanks trimmed, letters upper-cased, digits turned into
  // ASCII and leading zeros dropped, with one zero kept for "000". The literal before B3 is split
  // because B is a hex digit and would otherwise be read as part of the escape.
  const std::vector<Case> cases = {
      {"0", ParsedStationName{"", "0"}},
      {"12", ParsedStationName{"", "12"}},
      {"007", ParsedStationName{"", "7"}},
      {"000", ParsedStationName{"", "0"}},
      {"ab12", ParsedStationName{"AB", "12"}},
      {"  A0 \t", ParsedStationName{"A", "0"}},
      {"\xC2\xA0" "B3", ParsedStationName{"B", "3"}},                // no-break space trimmed
      {"A\xD9\xA3", ParsedStationName{"A", "3"}},                   // Arabic-Indic three
      {"\xEF\xBC\x91\xEF\xBC\x92", ParsedStationName{"", "12"}},  // full-width 1 2
      {"99999999999999999999", ParsedStationName{"", "99999999999999999999"}},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"A", std::nullopt},
      {"S-1", std::nullopt},
      {"1A", std::nullopt},
      {"A 1", std::nullopt},
      {"+1", std::nullopt},
      {"\xC3\xA91", std::nullopt},  // é is not an ASCII letter
      {"A1\xFF", std::nullopt},     // malformed UTF-8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_parse_station_name(c.name), c.expected) << "name '" << c.name << "'";
  }
}

// The code is a numeral without a zero letter: 26 one-letter codes fill 0 to 25, 676 two-letter
// codes fill 26 to 701, and 17576 three-letter codes end at 18277.
TEST(StationNameParse, BranchCodes) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "A"},   {1, "B"},    {25, "Z"},    {26, "AA"},    {27, "AB"},   {51, "AZ"},
      {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {18277, "ZZZ"}, {18278, "AAAA"},
  };
  for (const auto& [index, code] : cases) EXPECT_EQ(_branch_code_from_index(index), code) << index;
  // The largest index still gives letters only (no overflow in the numeral).
  const std::string big = _branch_code_from_index(UINT64_MAX);
  EXPECT_EQ(big.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
}

TEST(StationNameNext, AfterAName) {
  struct Case {
    std::vector<std::string> stations;
    std::string after;
    std::string expected;
  };
  std::vector<std::string> every_letter = {"0"};
  for (char c = 'A'; c <= 'Z'; ++c) every_letter.push_back(std::string(1, c) + "1");
  // Gaps below the given name are ignored and gaps above it are filled: with 0, 1, 2, 4 the name
  // after 1 is 3, and once 3 exists the name after 3 is 5. The given name need not be a station,
  // as " 41 " shows.
  const std::vector<Case> cases = {
      {{"0"}, "0", "1"},
      {{"0", "1", "2", "3"}, "1", "4"},
      {{"0", "1", "2", "4"}, "1", "3"},
      {{"0", "1", "2", "4", "3"}, "3", "5"},
      {{"0", "A0"}, "A0", "A1"},
      {{"0", "A0", "A1", "A2"}, "A0", "A3"},
      {{"0", "007"}, "007", "8"},
      {{"0", "a1"}, "a1", "A2"},
      {{"0", "S-1"}, "S-1", "A0"},
      {{"0", "A0", "A1", "b3"}, "x y", "C0"},
      {{"0", "99999999999999999999"}, "99999999999999999999", "100000000000000000000"},
      {{"0"}, " 41 ", "42"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_next_station_after(map_of(c.stations), c.after), c.expected) << "after " << c.after;
  }
  // 26 prefixes taken: the branch root moves to two letters.
  EXPECT_EQ(_next_branch_root(map_of(every_letter)), "AA0");
}

TEST(StationNameNext, BranchRootSkipsUsedPrefixesAndNames) {
  EXPECT_EQ(_next_branch_root(map_of({"0"})), "A0");
  EXPECT_EQ(_next_branch_root(map_of({"0", "1", "2"})), "A0");
  EXPECT_EQ(_next_branch_root(map_of({"0", "A0", "A1", "b3"})), "C0");
  // A prefix used only in lower case is still taken.
  EXPECT_EQ(_next_branch_root(map_of({"0", "a7"})), "B0");
  // Unparseable and numeric names occupy no prefix.
  EXPECT_EQ(_next_branch_root(map_of({"0", "S-1", "12"})), "A0");
  // Every single letter and AA taken.
  std::vector<std::string> names = {"0"};
  // With A to Z taken, and AA taken by "aa4", the search has to reach the second two-letter code.
  for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string(1, c) + "0");
  names.push_back("aa4");
  EXPECT_EQ(_next_branch_root(map_of(names)), "AB0");
}

// The start index is itself a candidate: "0" is free and comes back unchanged, while A1 and A2 are
// taken and give A3. The empty prefix looks at plain numbers only.
TEST(StationNameNext, SeriesFromStartIndex) {
  const StationMap m = map_of({"A1", "A2", "3"});
  EXPECT_EQ(_next_unused_station_in_series(m, "A", "1"), "A3");
  EXPECT_EQ(_next_unused_station_in_series(m, "", "3"), "4");
  EXPECT_EQ(_next_unused_station_in_series(m, "", "0"), "0");
}

// The carry runs from the right: in 1299 both nines turn to 0 and the 2 becomes 3. When every
// digit is 9 the string grows by a leading 1.
TEST(StationNameNext, DecimalSuccessor) {
  EXPECT_EQ(decimal_successor("0"), "1");
  EXPECT_EQ(decimal_successor("9"), "10");
  EXPECT_EQ(decimal_successor("1299"), "1300");
  EXPECT_EQ(decimal_successor(std::string(20, '9')), "1" + std::string(20, '0'));
}

}  // namespace
}  // namespace karvel
