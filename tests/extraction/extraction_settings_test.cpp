/*
 * Covers the extraction settings without any window: the defaults and presets, the conversion
 * between numbers and field text, and the validation of a whole form. A form carries its ten
 * numbers as text. Validation first reads them all, then applies the range and mode checks in
 * order, and returns either the typed answer or one error message. The exact texts and the order
 * of the entries matter, since the dialog shows and returns the same ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calibration/dornel_core.h"

namespace karvel {
namespace {

// The defaults repeat the colours of "Souple", not those of the first preset, "Normal". Changing
// either side alone breaks the loop below, which relies on the preset listing its values in the
// order of the array.
TEST(ExtractionSettings, DefaultsAndTheSoupleColoursAgree) {
  const ExtractionSettings s;
  EXPECT_EQ(s.hue_width, 22);
  EXPECT_EQ(s.sat_min, 35);
  EXPECT_EQ(s.val_min, 35);
  EXPECT_EQ(s.rgb_margin, 8);
  EXPECT_EQ(s.rgb_min, 60);
  EXPECT_EQ(s.morph_size, 3);
  EXPECT_EQ(s.min_component_area, 40);
  EXPECT_EQ(s.simplify_px, 2.0);
  EXPECT_EQ(s.min_segment_length_px, 10.0);
  EXPECT_TRUE(s.use_entry_seed);
  EXPECT_EQ(s.entry_search_radius_px, 60);
  EXPECT_EQ(s.bridge_mode, "strict");
  EXPECT_EQ(s.red_support_mode, "rouge pur");
  const RedTolerancePreset* souple = find_red_tolerance_preset("Souple");
  ASSERT_NE(souple, nullptr);
  const int defaults[5] = {s.hue_width, s.sat_min, s.val_min, s.rgb_margin, s.rgb_min};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(souple->values[k].second, defaults[k]);
  // Fields by name.
  const ExtractionSettings named{.hue_width = 5, .bridge_mode = "agressif"};
  EXPECT_EQ(named.hue_width, 5);
  EXPECT_EQ(named.sat_min, 35);
  EXPECT_EQ(named.bridge_mode, "agressif");
}

// Positions count as well as names, for presets and for the keys inside them. Lookup is exact:
// "Extreme" without its accent finds nothing and gives a null pointer.
TEST(ExtractionSettings, PresetsInTheirOrder) {
  ASSERT_EQ(RED_TOLERANCE_PRESETS.size(), 3u);
  EXPECT_EQ(RED_TOLERANCE_PRESETS[0].name, "Normal");
  EXPECT_EQ(RED_TOLERANCE_PRESETS[1].name, "Souple");
  EXPECT_EQ(RED_TOLERANCE_PRESETS[2].name, "Extrême");
  const std::string_view keys[5] = {"hue_width", "sat_min", "val_min", "rgb_margin", "rgb_min"};
  const int normal[5] = {28, 25, 25, 4, 45};
  const int extreme[5] = {36, 15, 15, 2, 30};
  for (int k = 0; k < 5; ++k) {
    for (const auto& p : RED_TOLERANCE_PRESETS) EXPECT_EQ(p.values[k].first, keys[k]);
    EXPECT_EQ(RED_TOLERANCE_PRESETS[0].values[k].second, normal[k]);
    EXPECT_EQ(RED_TOLERANCE_PRESETS[2].values[k].second, extreme[k]);
  }
  EXPECT_EQ(find_red_tolerance_preset("Extreme"), nullptr);
  EXPECT_EQ(find_red_tolerance_preset(""), nullptr);
}

// Whole numbers keep a ".0", so a real can be told from an integer. Plain notation runs from
// 0.0001 up to below 1e16; outside that an exponent of at least two digits is used, as in "1e-05".
// Minus zero keeps its sign.
TEST(SettingText, RealsInTheShortestFormThatReadsBack) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.0, "2.0"},       {10.0, "10.0"},     {0.25, "0.25"},   {1e-05, "1e-05"},   {1e16, "1e+16"},
      {1e15, "1000000000000000.0"},           {0.0001, "0.0001"}, {0.1, "0.1"},     {-3.5, "-3.5"},
      {0.0, "0.0"},       {-0.0, "-0.0"},     {1.5e-7, "1.5e-07"}, {1.2345e100, "1.2345e+100"},
      {123456.789, "123456.789"},             {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},        {std::nan(""), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_setting_real(c.value), c.text) << c.text;
  EXPECT_EQ(format_setting_int(22), "22");
  EXPECT_EQ(format_setting_int(-3), "-3");
  EXPECT_EQ(numeric_texts_of(ExtractionSettings{}),
            (std::array<std::string, 10>{"22", "35", "35", "8", "60", "3", "40", "2.0", "10.0", "60"}));
}

// One comma may stand for the decimal point, and the whole text must be used up, so "5px" and
// "1,2,3" fail. Too large a number is no failure: "1e400" reads as infinity and "1e-400" as 0. NaN
// is tested apart because it never equals itself.
TEST(SettingText, ReadingReals) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"5", 5.0},         {"5.", 5.0},        {".5", 0.5},          {"5.5", 5.5},         {"1e2", 100.0},
      {"2.5E-3", 0.0025}, {"2,5", 2.5},       {"  -7,25 ", -7.25},  {"+3", 3.0},          {"inf", inf},
      {"-Infinity", -inf}, {"INF", inf},      {"1e400", inf},       {"-1e400", -inf},     {"1e-400", 0.0},
      {"", std::nullopt}, {"   ", std::nullopt}, {"1,2,3", std::nullopt}, {"1.2.3", std::nullopt},
      {"abc", std::nullopt}, {"0x10", std::nullopt}, {"1e", std::nullopt}, {".", std::nullopt},
      {"--1", std::nullopt}, {"1 2", std::nullopt}, {"infinit", std::nullopt}, {"5px", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_setting_real(c.text), c.value) << '"' << c.text << '"';
  const auto nan = parse_setting_real(" NaN ");
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
}

// Text is read as a real, cut toward zero, and only then held against the range of int. So
// "-2147483648.9" still fits after the cut, while "-2147483649" doesn't. Infinity and NaN have no
// integer value and give none.
TEST(SettingText, ReadingIntegersCutsTowardZero) {
  const struct {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"12,7", 12},          {"-12,7", -12},        {"-0,5", 0},           {"1e2", 100},
      {"90,9", 90},          {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e400", std::nullopt},
      {"2147483647", 2147483647},                   {"2147483648", std::nullopt},
      {"-2147483648.9", -2147483648},               {"-2147483649", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_setting_int(c.text), c.value) << '"' << c.text << '"';
}

TEST(SettingText, ModesAreTrimmedAndLowerCased) {
  EXPECT_EQ(normalize_mode_text("  Rouge Pur "), "rouge pur");
  EXPECT_EQ(normalize_mode_text("ROUGE TOLÉRANT"), "rouge tolérant");
  EXPECT_EQ(normalize_mode_text("\tAgressif\n"), "agressif");
  // C2 A0 is the no-break space in UTF-8; trimming has to remove both of its bytes.
  EXPECT_EQ(normalize_mode_text("\xC2\xA0Strict\xC2\xA0"), "strict");
  // The literal is split because a hex escape takes in each hex digit that follows: unsplit, the
  // 12 would become part of \xA0.
  EXPECT_EQ(parse_setting_real("\xC2\xA0" "12,5 "), 12.5);
}

// A form that passes every check, so a test that changes one field knows which one caused the
// error.
ExtractionForm default_form() {
  ExtractionForm f;
  f.numeric_texts = numeric_texts_of(ExtractionSettings{});
  f.use_entry_seed = true;
  f.red_support_mode = "rouge pur";
  f.bridge_mode = "strict";
  return f;
}

TEST(ExtractionForm, DefaultsAreAcceptedInAnswerOrder) {
  const ExtractionFormVerdict v = validate_extraction_form(default_form());
  ASSERT_TRUE(v.answer.has_value()) << v.error;
  const ExtractionAnswer expected{
      {"hue_width", 22},
      {"sat_min", 35},
      {"val_min", 35},
      {"rgb_margin", 8},
      {"rgb_min", 60},
      {"morph_size", 3},
      {"min_component_area", 40},
      {"simplify_px", 2.0},
      {"min_segment_length_px", 10.0},
      {"entry_search_radius_px", 60},
      {"use_entry_seed", true},
      {"red_support_mode", std::string("rouge pur")},
      {"bridge_mode", std::string("strict")},
  };
  EXPECT_EQ(*v.answer, expected);
}

// Integers are checked after the cut: "90,9" becomes 90 and passes, and "-0,5" becomes 0. Reals
// aren't cut, so "-0.1" is refused. Real fields accept infinity and NaN, the latter because it
// isn't below zero, whereas in an integer field the same texts are unreadable. The two RGB fields
// take negative numbers.
TEST(ExtractionForm, ChecksAndTheirMessages) {
  const char* unreadable = "Paramètres d'extraction invalides.";
  const struct {
    int field;  // -1: red mode, -2: bridge mode
    const char* text;
    const char* error;  // "" when accepted
  } cases[] = {
      {0, "90,9", ""},
      {0, "91", "Tolérance de teinte invalide."},
      {0, "1e2", "Tolérance de teinte invalide."},
      {0, "-1", "Tolérance de teinte invalide."},
      {1, "256", "Paramètres HSV hors plage."},
      {2, "-1", "Paramètres HSV hors plage."},
      {3, "-500", ""},
      {4, "-1", ""},
      {5, "-0,5", ""},
      {5, "-1", "Valeurs négatives interdites."},
      {6, "-2", "Valeurs négatives interdites."},
      {7, "2,5", ""},
      {7, "inf", ""},
      {7, "1e400", ""},
      {7, "nan", ""},
      {7, "-inf", "Valeurs négatives interdites."},
      {7, "-1e400", "Valeurs négatives interdites."},
      {8, "-0.1", "Valeurs négatives interdites."},
      {9, "-1", "Le rayon d'entrée doit être >= 0."},
      {0, "1,2,3", unreadable},
      {0, "", unreadable},
      {9, "inf", unreadable},
      {1, "1e400", unreadable},
      {2, "nan", unreadable},
      {-1, " Rouge Pur ", ""},
      {-1, "rouge", "Le mode de rouge doit être 'rouge pur' ou 'rouge tolérant'."},
      {-2, "AGRESSIF", ""},
      {-2, "doux", "Le mode de recollement doit être 'strict' ou 'agressif'."},
  };
  for (const auto& c : cases) {
    ExtractionForm f = default_form();
    if (c.field >= 0) f.numeric_texts[c.field] = c.text;
    if (c.field == -1) f.red_support_mode = c.text;
    if (c.field == -2) f.bridge_mode = c.text;
    const ExtractionFormVerdict v = validate_extraction_form(f);
    EXPECT_EQ(v.error, c.error) << c.field << " " << c.text;
    // Error and answer exclude each other: an empty message goes with an answer, any other with
    // none.
    EXPECT_EQ(v.answer.has_value(), std::string(c.error).empty()) << c.field << " " << c.text;
  }
}

TEST(ExtractionForm, AcceptedValuesAreTheValuesRead) {
  ExtractionForm f = default_form();
  f.numeric_texts[0] = "90,9";
  f.numeric_texts[5] = "-0,5";
  f.numeric_texts[7] = "2,5";
  f.use_entry_seed = false;
  f.red_support_mode = "  Rouge Tolérant";
  const ExtractionFormVerdict v = validate_extraction_form(f);
  ASSERT_TRUE(v.answer);
  EXPECT_EQ((*v.answer)[0].second, SettingValue(90));
  EXPECT_EQ((*v.answer)[5].second, SettingValue(0));
  EXPECT_EQ((*v.answer)[7].second, SettingValue(2.5));
  EXPECT_EQ((*v.answer)[10].second, SettingValue(false));
  EXPECT_EQ((*v.answer)[11].second, SettingValue(std::string("rouge tolérant")));
}

// Hue 300 is out of range, yet the unreadable radius, the last number, decides the message,
// because all texts are read before any range is checked. Once everything is readable, the hue is
// reported ahead of the saturation.
TEST(ExtractionForm, ReadingComesBeforeTheChecksAndTheFirstFailureWins) {
  ExtractionForm f = default_form();
  f.numeric_texts[0] = "300";
  f.numeric_texts[9] = "abc";
  EXPECT_EQ(validate_extraction_form(f).error, "Paramètres d'extraction invalides.");
  f = default_form();
  f.numeric_texts[0] = "91";
  f.numeric_texts[1] = "300";
  EXPECT_EQ(validate_extraction_form(f).error, "Tolérance de teinte invalide.");
}

}  // namespace
}  // namespace karvel
