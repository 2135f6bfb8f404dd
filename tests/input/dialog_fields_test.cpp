/*
 * Checks how the text typed in a dialog becomes numbers and answers, with no window involved. One
 * group of tests covers reading a number from text, another the text a field starts with, which
 * has to read back as the same double. The rest cover the validators, which yield either an answer
 * or a French error message. Their tables also fix the order of the tests inside a validator: when
 * one field is unreadable and the other out of bounds, the unreadable one decides the message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "input/dialog_fields.h"

namespace karvel {
namespace {

// Infinity equals itself, so infinite results can sit in the table and be compared exactly. NaN
// equals nothing and is tested apart with isnan.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DialogNumber, Reading) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  // A comma counts as a decimal point, so "0,5" is 0.5, but "1,234.5" holds both signs and is
  // refused rather than read as 1234.5. Outer white space is dropped while the inner space of "1
  // 000" is not. A value too small for a double, such as 1e-400, reads as zero and is no failure.
  const std::vector<Case> cases = {
      {"45,5", 45.5}, {"6,25", 6.25}, {"  12.5  ", 12.5}, {"-5", -5.0}, {"+3", 3.0},
      {"1e3", 1000.0}, {"1E-2", 0.01}, {".5", 0.5}, {"5.", 5.0}, {"0,5", 0.5},
      {"\t7\n", 7.0}, {"1e-400", 0.0},
      {"", std::nullopt}, {"   ", std::nullopt}, {"1,234.5", std::nullopt}, {"1 000", std::nullopt},
      {"abc", std::nullopt}, {"1e", std::nullopt}, {".", std::nullopt}, {"--1", std::nullopt},
      {"0x10", std::nullopt}, {"1_000", std::nullopt},
      // The words of a decimal reader, and overflow to infinity.
      {"inf", kInf}, {"-Infinity", -kInf}, {" +INF ", kInf}, {"1e999", kInf}, {"-1e400", -kInf},
      {"1,5e400", kInf}, {"infinit", std::nullopt}, {"in f", std::nullopt}, {"nan(1)", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_dialog_number(c.text), c.expected) << "text '" << c.text << "'";
  }
  // -0.0 == 0.0 is true, so only the sign bit shows that a negative number keeps its sign when it
  // underflows.
  EXPECT_TRUE(std::signbit(*parse_dialog_number("-1e-400")));
  for (const char* text : {"nan", "NaN", "-nan", " nan "}) {
    const auto value = parse_dialog_number(text);
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_TRUE(std::isnan(*value)) << text;
  }
}

TEST(DialogNumber, InitialValueText) {
  struct Case {
    DialogValue value;
    const char* text;
  };
  // A string is shown as it stands, spaces included. A double gets the shortest digits that
  // identify it, with ".0" added to a whole number; 0.0001 is still written out, while 0.00001
  // turns into 1e-05.
  const std::vector<Case> cases = {
      {std::string("1000"), "1000"}, {std::string(" 4 x"), " 4 x"}, {44.0, "44.0"}, {6.0, "6.0"},
      {0.00001, "1e-05"}, {0.0001, "0.0001"}, {45.123456789, "45.123456789"}, {-0.5, "-0.5"},
      {0.1, "0.1"}, {1e16, "1e+16"}, {123456789012345.0, "123456789012345.0"}, {1.5e-7, "1.5e-07"},
      {0.0, "0.0"}, {-12.25, "-12.25"},
  };
  for (const auto& c : cases) EXPECT_EQ(dialog_value_text(c.value), c.text);
  // What the field shows reads back as the same double.
  for (double v : {44.0, 0.1, 1.0 / 3.0, -179.99999999999997, 1e-05, 5e-324}) {
    // Exact equality can need 17 digits: cut to 15, -179.99999999999997 would come back as -180.
    EXPECT_EQ(parse_dialog_number(dialog_value_text(v)), v) << dialog_value_text(v);
  }
}

TEST(DialogValidation, GeoPoint) {
  struct Case {
    const char* name;
    const char* lat;
    const char* lon;
    std::optional<GeoPointAnswer> answer;
    const char* error;
  };
  const char* invalid = "Latitude / longitude invalides.";
  const char* range = "Coordonnées WGS84 hors plage.";
  // The limits themselves are valid: 90 passes and 90.0001 does not. A latitude of "100" beside
  // the longitude "x" gives the reading error, because both texts are read before either range is
  // tested.
  const std::vector<Case> cases = {
      {"P1", "45,5", "6,25", GeoPointAnswer{"P1", 45.5, 6.25}, ""},
      {"   ", "0", "0", GeoPointAnswer{"Point", 0, 0}, ""},
      {"  Sur le col ", "1", "2", GeoPointAnswer{"Sur le col", 1, 2}, ""},
      {"a", "90", "180", GeoPointAnswer{"a", 90, 180}, ""},
      {"a", "-90", "-180", GeoPointAnswer{"a", -90, -180}, ""},
      {"a", "90.0001", "0", std::nullopt, range},
      {"a", "0", "-180.5", std::nullopt, range},
      {"a", "100", "x", std::nullopt, invalid},
      {"a", "45", "", std::nullopt, invalid},
      {"a", "", "5", std::nullopt, invalid},
      // Read as numbers, the words for infinity and not-a-number and an
      // overflowing value fail the range test.
      {"a", "nan", "5", std::nullopt, range},
      {"a", "45", "inf", std::nullopt, range},
      {"a", "-Infinity", "5", std::nullopt, range},
      {"a", "45", "1e999", std::nullopt, range},
      {"a", "NaN", "x", std::nullopt, invalid},
  };
  for (const auto& c : cases) {
    auto check = validate_geo_point_fields(c.name, c.lat, c.lon);
    EXPECT_EQ(check.answer, c.answer) << c.lat << " " << c.lon;
    EXPECT_EQ(check.error, c.error) << c.lat << " " << c.lon;
  }
}

TEST(DialogValidation, Entry) {
  // The outer parentheses are needed: braces do not stop the preprocessor from splitting macro
  // arguments at the comma.
  EXPECT_EQ(validate_entry_fields("  12.5  ", "-3,5").answer, (EntryAnswer{12.5, -3.5}));
  EXPECT_EQ(validate_entry_fields("100", "zz").error, "Latitude / longitude invalides.");
  EXPECT_EQ(validate_entry_fields("-90.5", "0").error, "Coordonnées WGS84 hors plage.");
  EXPECT_EQ(validate_entry_fields("1e999", "0").error, "Coordonnées WGS84 hors plage.");
  EXPECT_EQ(validate_entry_fields("0", "nan").error, "Coordonnées WGS84 hors plage.");
}

TEST(DialogValidation, ScaleXY) {
  struct Case {
    const char* x;
    const char* y;
    std::optional<ScaleXYAnswer> answer;
    const char* error;
  };
  const char* invalid = "Distances X/Y invalides.";
  const char* positive = "Les distances X et Y doivent être > 0.";
  // Infinity would pass a bare "> 0" test, so it has to be refused earlier. That is why it counts
  // as invalid here but as out of range for coordinates.
  const std::vector<Case> cases = {
      {"1000", "1000", ScaleXYAnswer{1000, 1000}, ""},
      {"600", "0,4", ScaleXYAnswer{600, 0.4}, ""},
      {"0", "abc", std::nullopt, invalid},
      {"0", "10", std::nullopt, positive},
      {"10", "-1", std::nullopt, positive},
      {"inf", "10", std::nullopt, invalid},
      {"10", "nan", std::nullopt, invalid},
      {"1e999", "10", std::nullopt, invalid},
      {"-inf", "10", std::nullopt, invalid},
      // A non-finite distance is a reading fault, found before the positivity test.
      {"0", "inf", std::nullopt, invalid},
  };
  for (const auto& c : cases) {
    auto check = validate_scale_xy_fields(c.x, c.y);
    EXPECT_EQ(check.answer, c.answer) << c.x << " " << c.y;
    EXPECT_EQ(check.error, c.error) << c.x << " " << c.y;
  }
}

TEST(DialogValidation, ScaleHorizontal) {
  struct Case {
    const char* d;
    std::optional<double> answer;
    const char* error;
  };
  const char* invalid = "Distance invalide.";
  const char* positive = "La distance doit être > 0.";
  // "-0" reads as negative zero, which is not greater than 0. 1e309 is beyond the largest double,
  // about 1.8e308, so it becomes infinity and is invalid.
  const std::vector<Case> cases = {
      {"1000", 1000.0, ""}, {"0,5", 0.5, ""}, {"0", std::nullopt, positive},
      {"-5", std::nullopt, positive}, {"-0", std::nullopt, positive}, {"", std::nullopt, invalid},
      {"inf", std::nullopt, invalid}, {"NaN", std::nullopt, invalid}, {"1e309", std::nullopt, invalid},
      {"-Infinity", std::nullopt, invalid}, {"-1e400", std::nullopt, invalid},
  };
  for (const auto& c : cases) {
    auto check = validate_scale_horizontal_fields(c.d);
    EXPECT_EQ(check.answer.has_value(), c.answer.has_value()) << c.d;
    if (check.answer) {
      EXPECT_EQ(check.answer->distance_m, *c.answer);
    }
    EXPECT_EQ(check.error, c.error) << c.d;
  }
}

}  // namespace
}  // namespace karvel
