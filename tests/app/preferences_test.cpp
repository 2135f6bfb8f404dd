/*
 * Checks how stored or typed preferences become permitted line widths, label sizes and colours,
 * and how the status sentence is built. The two normalising tests and the KML colour test loop
 * over tables of inputs with non-fatal expectations, printing the row's description or input on
 * failure, so one bad row does not hide the others. The tests share only constants and can run in
 * any order.
 */
#include "app/preferences.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace karvel {
namespace {

// One row for either normalising test. The type of the initialiser matters as much as its number:
// 5LL, 5.4 and a std::string exercise different kinds of stored value.
struct Case {
  PreferenceValue value;
  int expected;
  const char* what;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Finite numbers are rounded, then clamped to 2 to 6, while unusable input gives the default 3. So
// 1e9 ends at 6 but infinity at 3, and the text "1e0" reads as 1 and rises to 2.
TEST(NormalizeTraceWidth, SnapsEveryKindOfValueToTheTable) {
  const Case cases[] = {
      {2.5, 2, "half to even, down"},
      {3.5, 4, "half to even, up"},
      {4.5, 4, "half to even, down again"},
      {std::string(" 5.4 "), 5, "text with blanks"},
      {0LL, 2, "below the table"},
      {-3LL, 2, "negative"},
      {1LL, 2, "just below"},
      {7LL, 6, "just above"},
      {1e9, 6, "far above"},
      {std::numeric_limits<long long>::max(), 6, "largest integer"},
      {std::string("3,5"), 3, "decimal comma refused"},
      {std::string("abc"), 3, "not a number"},
      {std::string(""), 3, "empty text"},
      {std::string("0x4"), 3, "hexadecimal text refused"},
      {std::string("1e0"), 2, "exponent"},
      {std::monostate{}, 3, "absent"},
      {OtherValue{}, 3, "a list or a map"},
      {kNaN, 3, "not-a-number"},
      {kInf, 3, "infinity"},
      {-kInf, 3, "minus infinity"},
      {std::string("nan"), 3, "NaN as text"},
      {std::string("-inf"), 3, "infinity as text"},
      {std::string("1e400"), 3, "text beyond double range"},
      {true, 2, "true counts as 1"},
      {false, 2, "false counts as 0"},
      {5LL, 5, "a member"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_normalize_trace_width(c.value), c.expected) << c.what;
  }
}

// Rounding comes before the search for the nearest size: 13.5 becomes 14, a member, whereas 13
// lies equally far from 12 and 14 and takes 12.
TEST(NormalizeTopoLabelFontSize, SnapsToTheNearestSizeTiesToTheSmaller) {
  const Case cases[] = {
      {13LL, 12, "13 is missing: tie, smaller wins"},
      {15LL, 14, "15 is missing"},
      {17LL, 16, "17 is missing"},
      {13.5, 14, "rounds to 14 first"},
      {12.5, 12, "rounds to 12 first"},
      {19LL, 18, "above the table"},
      {20LL, 18, "above the table"},
      {1e300, 18, "far above"},
      {6.4, 7, "below the table"},
      {3LL, 7, "below the table"},
      {kNaN, 9, "not-a-number"},
      {std::string("abc"), 9, "not a number"},
      {std::string("\t11\n"), 11, "blanks of every kind"},
      {-0.5, 7, "minus a half rounds to zero"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_normalize_topo_label_font_size(c.value), c.expected) << c.what;
  }
}

// KML orders colours as alpha, blue, green, red, so 31 8C E7 becomes ff e7 8c 31. Leading hashes
// are dropped and six characters must remain; the digits themselves are not checked, as the ZZYYXX
// row shows.
TEST(HexToKmlColor, ReordersThePairsOrFallsBackToOrange) {
  const std::pair<std::string, std::string> cases[] = {
      {"#318CE7", "ffe78c31"}, {"#50C878", "ff78c850"}, {"#CC0000", "ff0000cc"},
      {"318CE7", "ffe78c31"},  {"##318CE7", "ffe78c31"}, {"#FFF", "ff00a5ff"},
      {"", "ff00a5ff"},        {"#1234567", "ff00a5ff"}, {"#ZZYYXX", "ffxxyyzz"},
      {"#", "ff00a5ff"},
      // Lengths count characters, not UTF-8 bytes.
      {"#é1234", "ff00a5ff"},  {"#é12345", "ff4523é1"}, {"ÉÉ00cc", "ffcc00éé"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(_hex_to_kml_color(input), expected) << input;
  }
}

TEST(ColorLookup, UnknownNamesFallBackToTheDefaultColour) {
  EXPECT_EQ(trace_color_for("Vert"), "#50C878");
  EXPECT_EQ(trace_color_for("Bleu"), "#318CE7");
  EXPECT_EQ(trace_color_for("bleu"), "#318CE7");   // through the fall-back: case matters
  EXPECT_EQ(trace_color_for("Rouge"), "#318CE7");  // not a trace colour
  EXPECT_FALSE(color_for_name(TRACE_COLOR_OPTIONS, "bleu").has_value());
  // Red is also the label default, so this result alone cannot tell a match from a fall-back; the
  // Bleu line below does.
  EXPECT_EQ(topo_label_color_for("Rouge"), "#CC0000");
  EXPECT_EQ(topo_label_color_for("Bleu"), "#318CE7");
  EXPECT_EQ(topo_label_color_for("Noir"), "#CC0000");
}

// ÉCLAIR shows that accented capitals are lowered too, and that a name is printed without being
// replaced by a default.
TEST(DisplayPreferencesStatus, LowerCasesTheNamesAsHeld) {
  EXPECT_EQ(display_preferences_status("Vert", 3, "Rouge", 9),
            "Préférences appliquées : tracé vert, épaisseur 3 px, repères topo rouge, taille des noms 9 pt.");
  EXPECT_EQ(display_preferences_status("ÉCLAIR", 2, "Bleu", 18),
            "Préférences appliquées : tracé éclair, épaisseur 2 px, repères topo bleu, taille des noms 18 pt.");
}

TEST(PreferenceTables, DefaultsAreMembers) {
  EXPECT_TRUE(color_for_name(TRACE_COLOR_OPTIONS, DEFAULT_TRACE_COLOR_NAME));
  EXPECT_TRUE(color_for_name(TOPO_LABEL_COLOR_OPTIONS, DEFAULT_TOPO_LABEL_COLOR_NAME));
  // A default must survive its own normalising unchanged, otherwise the fall-back would yield a
  // value outside the table.
  EXPECT_EQ(_normalize_trace_width(static_cast<long long>(DEFAULT_TRACE_WIDTH_PX)), DEFAULT_TRACE_WIDTH_PX);
  EXPECT_EQ(_normalize_topo_label_font_size(static_cast<long long>(DEFAULT_TOPO_LABEL_FONT_SIZE)),
            DEFAULT_TOPO_LABEL_FONT_SIZE);
}

}  // namespace
}  // namespace karvel
