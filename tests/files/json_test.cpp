/*
 * Pins down the JSON layer from both sides: the text written for doubles, strings and nested
 * values, and what the reader accepts, keeps and refuses. Most tests are tables walked in a loop,
 * with SCOPED_TRACE naming the row that failed. Number text is checked against fixed samples and
 * then by parsing random doubles back. Reader and writer meet in one test, where a parsed document
 * is handed to the writer and comes out in its two-space layout. No state is shared between tests,
 * so they can run in any order.
 */
#include "files/json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace karvel {
namespace {

// Plain notation is expected from 0.0001 up to just below 1e16, and exponent notation outside that
// range. So 0.0001 stays as it is while 1e-5 becomes 1e-05, and 1e15 gets a trailing ".0" while
// 1e16 becomes 1e+16. The exponent has a sign and at least two digits.
TEST(JsonNumberText, LayoutFollowsTheDecimalExponent) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {20.0, "20.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.0001, "0.0001"},
      {0.00025, "0.00025"},
      {1e-5, "1e-05"},
      {1.5e-7, "1.5e-07"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {-123.456, "-123.456"},
      {1e15, "1000000000000000.0"},
      {123456780000000.0, "123456780000000.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {1e100, "1e+100"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {45.00004491576421, "45.00004491576421"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(json_double_text(c.value), c.text);
  }
}

TEST(JsonNumberText, ReadsBackToTheSameDouble) {
  // The fixed seed repeats the same bit patterns on each run with a given standard library, so a
  // failing value can be found again.
  std::mt19937_64 rng(12345);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t b = bits(rng);
    double v;
    std::memcpy(&v, &b, sizeof v);
    // An all-ones exponent gives infinity or NaN, whose text has neither "." nor "e" and would
    // fail the token check below.
    if (!std::isfinite(v)) continue;
    const std::string t = json_double_text(v);
    double back = 0.0;
    std::from_chars(t.data(), t.data() + t.size(), back);
    // Comparing bytes tells -0.0 from 0.0, which == would treat as equal.
    ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << t;
    // A float is never written as an integer token.
    ASSERT_NE(t.find_first_of(".e"), std::string::npos) << t;
  }
}

TEST(JsonStringLiteral, EscapesOnlyQuotesBackslashAndControls) {
  const struct {
    // A std::string with an explicit length carries a nul inside the text; a plain literal would
    // end "x\0y" after the "x".
    std::string in;
    std::string out;
  } cases[] = {
      {"Entrée", "\"Entrée\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\b", "\"a\\\\b\""},
      {"a/b", "\"a/b\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {std::string("x\0y", 3), "\"x\\u0000y\""},
      {"\x7f", "\"\x7f\""},
      {"日本", "\"日本\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(json_string_literal(c.in), c.out);
  }
}

TEST(JsonWriter, TwoSpaceLayoutWithEmptyContainersInline) {
  JsonWriter w;
  w.begin_object();
  // Inside an object a key comes before its value, while list items are written without one. An
  // empty container must close on the line it opened.
  w.key("a");
  w.begin_array();
  w.end_array();
  w.key("b");
  w.begin_object();
  w.end_object();
  w.key("c");
  w.begin_array();
  w.value_double(1.0);
  w.begin_object();
  w.key("d");
  w.value_null();
  w.end_object();
  w.end_array();
  w.key("e");
  w.value_int(3);
  w.end_object();
  EXPECT_EQ(w.text(),
            "{\n  \"a\": [],\n  \"b\": {},\n  \"c\": [\n    1.0,\n    {\n      \"d\": null\n    }\n  ],\n"
            "  \"e\": 3\n}");
}

TEST(JsonWriter, ParsedValuesAreWrittenAsPlainValues) {
  // The repeated "k" must come out once, in its first place with its last value: k is 3, then j is
  // 2. Integers keep their digits, however long, but floats are laid out afresh, so 2.50 becomes
  // 2.5 and 1E2 becomes 100.0.
  const JsonValue v = parse_json_document(
      R"({"i": -0, "big": 123456789012345678901234567890, "f": 2.50, "e": 1E2, "t": NaN, "b": [false, "\u00e9/"],
          "d": {"k": 1, "j": 2, "k": 3}, "o": {}})");
  JsonWriter w;
  w.value_parsed(v);
  EXPECT_EQ(w.text(),
            "{\n  \"i\": 0,\n  \"big\": 123456789012345678901234567890,\n  \"f\": 2.5,\n  \"e\": 100.0,\n"
            "  \"t\": NaN,\n  \"b\": [\n    false,\n    \"é/\"\n  ],\n  \"d\": {\n    \"k\": 3,\n    \"j\": 2\n  },\n"
            "  \"o\": {}\n}");
}

TEST(JsonReader, AcceptsAnyLayoutOrderAndTheThreeTokens) {
  const JsonValue v = parse_json_document(
      "\r\n {\"b\":[NaN,Infinity,-Infinity,1,-0,2.50,1e3],\"a\":\"\\u00e9\",\"b\":\"last\"}\t\n");
  ASSERT_TRUE(v.is_object());
  // Both "b" entries stay in members, hence 3 and not 2; only the lookup by name chooses between
  // them.
  ASSERT_EQ(v.members.size(), 3u);
  EXPECT_EQ(v.members[0].first, "b");  // document order kept
  EXPECT_EQ(v.find("b")->text, "last");  // a later duplicate wins
  EXPECT_EQ(v.find("a")->text, "é");
  // Index 0 is the first "b", the list that find("b") passes over.
  const auto& items = v.members[0].second.items;
  ASSERT_EQ(items.size(), 7u);
  EXPECT_TRUE(std::isnan(items[0].number()));
  EXPECT_EQ(items[1].number(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(items[2].number(), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(items[3].is_integer());
  EXPECT_TRUE(items[4].is_integer());
  EXPECT_FALSE(std::signbit(items[4].number()));  // the integer zero, read as +0.0
  EXPECT_FALSE(items[5].is_integer());
  EXPECT_EQ(items[5].text, "2.50");  // exact text kept
  EXPECT_FALSE(items[6].is_integer());
  EXPECT_EQ(items[6].number(), 1000.0);
  EXPECT_FALSE(items[0].is_integer());
}

TEST(JsonReader, RefusesWithAFrenchReason) {
  const struct {
    // Only a fragment of the message, so the wording around it may change without breaking the
    // row.
    std::string text;
    const char* reason;
  } cases[] = {
      {"", "vide"},
      {"  \n ", "vide"},
      {"\xEF\xBB\xBF{}", "BOM"},
      {"{\"a\": \"\xC3\x28\"}", "UTF-8"},
      {"{\"a\": \"\xC0\xAF\"}", "UTF-8"},
      {"{\"a\": \"\xED\xA0\x80\"}", "UTF-8"},
      {std::string("{}\0{}", 5), "nul"},
      {std::string("{\"a\": \"x\0\"}", 11), "nul"},
      {"{\"a\": Inf}", "Inf"},
      {"{\"a\": -Inf}", "Inf"},
      {"{\"a\": -NaN}", "NaN"},
      {"{\"a\": nan}", "invalide"},
      {"{} x", "suit la fin"},
      {"{}{}", "suit la fin"},
      {"{\"a\": 1,}", "nom de membre"},
      {"[1 2]", "« , » ou « ] »"},
      {"{\"a\" 1}", "« : »"},
      {"{\"a\": \"x\ny\"}", "invalide dans un texte"},
      {"// note\n{}", "invalide"},
      {"{\"a\": 01}", "attendu"},
      {"{\"a\": 1.}", "point décimal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse_json_document(c.text);
      // ADD_FAILURE records the failure without leaving the loop, so the remaining rows still run.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(JsonReader, ReportsWhereTheTextIsWrong) {
  try {
    parse_json_document("{\n  \"a\": 1,\n  \"b\": ?\n}");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("ligne 3"), std::string::npos) << e.what();
  }
}

TEST(JsonReader, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  // The exact limit is left open: 400 levels must pass and 200000 must throw.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_THROW(parse_json_document(deep), std::runtime_error);
  const std::string fine = std::string(400, '[') + std::string(400, ']');
  EXPECT_NO_THROW(parse_json_document(fine));
}

TEST(JsonReader, NumbersOutsideTheDoubleRange) {
  // Too large is refused by the parser; too small reads as a signed zero and a
  // long integer as the nearest double (its text is kept for writing back).
  EXPECT_THROW(parse_json_document("[1e309]"), std::runtime_error);
  const JsonValue tiny = parse_json_document("[1e-400, -1e-330]");
  EXPECT_EQ(tiny.items[0].number(), 0.0);
  // The comparison with 0.0 holds for either sign, so only signbit shows that -1e-330 became -0.0.
  EXPECT_TRUE(std::signbit(tiny.items[1].number()));
  EXPECT_EQ(tiny.items[1].number(), 0.0);
  const JsonValue big = parse_json_document("[123456789012345678901234567890]");
  EXPECT_TRUE(big.items[0].is_integer());
  EXPECT_EQ(big.items[0].number(), 1.2345678901234568e29);
  EXPECT_EQ(big.items[0].text, "123456789012345678901234567890");
}

// Surrounding spaces and one leading sign are accepted. Bad text gives an empty optional instead
// of an exception, and 1e999 counts as bad rather than as infinity.
TEST(DecimalText, ReadsPlainDecimalsOnly) {
  EXPECT_EQ(parse_decimal_text(" 1.5 "), 1.5);
  EXPECT_EQ(parse_decimal_text("+2"), 2.0);
  EXPECT_EQ(parse_decimal_text("-3e2"), -300.0);
  for (const char* bad : {"", " ", "abc", "1,5", "inf", "nan", "0x10", "1.5x", "++1", "1e999"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_decimal_text(bad).has_value());
  }
}

}  // namespace
}  // namespace karvel
