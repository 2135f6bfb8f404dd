// JSON text for the project file: our own writer, whose output is fixed to the
// byte, and a reader built on RapidJSON's SAX parser that keeps member order and
// the exact text of every number.
//
// Text form written: UTF-8, characters outside ASCII as they are; in strings only
// the quotation mark, the backslash and the control characters are escaped
// (quote, backslash, \n \r \t \b \f by their short escapes, the others as \u00xx
// in lower case); two spaces of indentation
// per level, one member or element per line, "name": value, "[]" and "{}" for
// empty containers, no line end after the last brace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace karvel {

// ---- writing ---------------------------------------------------------------

// The shortest decimal text that reads back to `value`: positional with at least
// one fraction digit when the decimal exponent is in [-4, 15] ("20.0", "0.0001",
// "-0.0", "1000000000000000.0"), else "d[.ddd]e±XX" ("1e-05", "1.5e+16");
// NaN, Infinity and -Infinity as those tokens. Never throws.
std::string json_double_text(double value);

// `text` as a JSON string literal, quotes included, escaped as described above.
// The text is taken as UTF-8 and copied byte for byte outside the escapes.
std::string json_string_literal(std::string_view text);

struct JsonValue;

// Writes one JSON document in the project file's layout. Calls must nest
// properly (key() only directly inside an object, before each member's value);
// text() gives the document so far.
class JsonWriter {
 public:
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);
  void value_string(std::string_view text);
  void value_double(double value);
  void value_int(long long value);
  // An already formatted number (an integer text kept from a read document).
  void value_number_text(std::string_view text);
  void value_null();
  // A value of a read document, written as a reader that builds plain values
  // would write it again: integers in decimal ("-0" as "0"), other numbers as
  // doubles, an object's repeated member at its first place with its last value.
  void value_parsed(const JsonValue& value);

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void before_value();
  void newline_indent(std::size_t depth);

  struct Level {
    bool is_object;
    bool empty;
  };
  std::string out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

// ---- reading ---------------------------------------------------------------

// A parsed JSON value. Objects keep their members in document order (duplicates
// too; `find` gives the last one, as a later member overrides an earlier one);
// numbers keep their exact text ("1", "-0.5e3", "NaN", "Infinity", "-Infinity").
struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;  // String: the decoded text; Number: the number's text
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;

  bool is_null() const { return kind == Kind::Null; }
  bool is_number() const { return kind == Kind::Number; }
  bool is_string() const { return kind == Kind::String; }
  bool is_array() const { return kind == Kind::Array; }
  bool is_object() const { return kind == Kind::Object; }
  // A number written without fraction or exponent (not NaN nor an infinity).
  bool is_integer() const;
  // The number's value as a double (correctly rounded; beyond the double range
  // ±Infinity or a signed zero; the integer -0 is +0.0). Only for numbers.
  double number() const;
  // The last member named `name`, or nullptr.
  const JsonValue* find(std::string_view name) const;
};

// Parses a whole document. Accepts any member order and layout and the tokens
// NaN, Infinity and -Infinity. Refuses, with an exception carrying a French
// reason (std::runtime_error): an empty text, a UTF-8 byte-order mark, invalid
// UTF-8, a NUL byte, any other non-standard token (Inf, -NaN, comments, …),
// text after the document, nesting deeper than 512 levels.
JsonValue parse_json_document(std::string_view text);

// The value of a decimal number text such as "12", "-1.5e3" (with optional
// surrounding blanks and a leading "+"); none when it is not one. Infinities and
// NaN texts give none, as do empty texts. Locale-free.
std::optional<double> parse_decimal_text(std::string_view text);

}  // namespace karvel
