/*
 * Turns values into JSON text, and JSON text back into a tree of JsonValue. On the way out, the
 * stack of open levels decides each comma, line break and indentation; a key writes them itself
 * and sets a flag so that its value does not write them again. On the way in,
 * parse_json_document() checks the raw bytes first, then lets RapidJSON's reader drive
 * TreeBuilder, which puts finished values together from the inside out. Numbers stay text until
 * number() converts them, so value_parsed() can write an integer back with the digits it was read
 * with.
 */
#include "files/json.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

namespace karvel {

// ---- writing ---------------------------------------------------------------

std::string json_double_text(double value) {
  // NaN and the infinities must leave here: the layout below looks for an 'e' in the text, and
  // to_chars writes none for them.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

  // Shortest round-trip digits in scientific form ("-1.2345e+06"), then laid out.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e_at = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_at);
  int exponent = 0;
  // from_chars accepts a leading '-' but not a '+', so the plus sign is stepped over: "e+06" gives
  // 6 and "e-05" gives -5.
  std::from_chars(sci.data() + e_at + 1 + (sci[e_at + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

  std::string sign;
  // The sign is set aside so that `digits` holds digits only. Negative zero arrives as "-0e+00"
  // and leaves as "-0.0".
  if (!mantissa.empty() && mantissa.front() == '-') {
    sign = "-";
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits.push_back(c);

  std::string out = sign;
  if (exponent >= -4 && exponent <= 15) {
    // For 123.45 the digits are "12345" and the exponent is 2, so point is 3 and n is 5: the last
    // branch below gives "123", a point, then "45".
    const int point = exponent + 1;  // digits before the decimal point
    const int n = static_cast<int>(digits.size());
    // 0.0001 has exponent -4, so point is -3 and three zeros go between "0." and the digit "1".
    if (point <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-point), '0');
      out += digits;
    } else if (point >= n) {
      // 20.0 has the single digit "2" and point 2, so one zero pads it. The ".0" is needed:
      // without it is_integer() would take the text for an integer when it is read back.
      out += digits;
      out.append(static_cast<std::size_t>(point - n), '0');
      out += ".0";
    } else {
      out.append(digits, 0, static_cast<std::size_t>(point));
      out += '.';
      out.append(digits, static_cast<std::size_t>(point), std::string::npos);
    }
    return out;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out.append(digits, 1, std::string::npos);
  }
  out += exponent < 0 ? "e-" : "e+";
  const int magnitude = exponent < 0 ? -exponent : exponent;
  // The exponent has at least two digits: 1e-5 gives "1e-05", while 1e300 keeps its three,
  // "1e+300".
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

std::string json_string_literal(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char ch : text) {
    // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would pass
    // the `< 0x20` test; the unsigned value keeps them out of the escapes.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

void JsonWriter::newline_indent(std::size_t depth) {
  out_ += '\n';
  out_.append(depth * 2, ' ');
}

// Must run before a value adds any text of its own, since it writes what separates that value from
// the one before.
void JsonWriter::before_value() {
  if (after_key_) {  // the member's prefix is already written
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;  // the document's root
  Level& level = levels_.back();
  if (!level.empty) out_ += ',';
  // Clearing the flag also tells end_array() that its bracket goes on a line of its own.
  level.empty = false;
  newline_indent(levels_.size());
}

// Needs an open object, as back() on an empty levels_ is undefined. Exactly one value must follow:
// after_key_ stays set until the next before_value(), which then writes no comma or line break.
void JsonWriter::key(std::string_view name) {
  Level& level = levels_.back();
  if (!level.empty) out_ += ',';
  level.empty = false;
  newline_indent(levels_.size());
  out_ += json_string_literal(name);
  out_ += ": ";
  after_key_ = true;
}

void JsonWriter::begin_object() {
  before_value();
  out_ += '{';
  // Pushed after before_value(), so the brace is placed at the parent's depth and only the members
  // are indented one step more.
  levels_.push_back({true, true});
}

void JsonWriter::begin_array() {
  before_value();
  out_ += '[';
  levels_.push_back({false, true});
}

void JsonWriter::end_object() {
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  // The level is already popped, so the closing brace lines up with the line that opened the
  // object. An empty object gets no line break and comes out as "{}".
  if (!empty) newline_indent(levels_.size());
  out_ += '}';
}

void JsonWriter::end_array() {
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  if (!empty) newline_indent(levels_.size());
  out_ += ']';
}

void JsonWriter::value_string(std::string_view text) {
  before_value();
  out_ += json_string_literal(text);
}

void JsonWriter::value_double(double value) {
  before_value();
  out_ += json_double_text(value);
}

void JsonWriter::value_int(long long value) {
  before_value();
  out_ += std::to_string(value);
}

// The text goes out unchecked, so the caller must pass a valid JSON number.
void JsonWriter::value_number_text(std::string_view text) {
  before_value();
  out_ += text;
}

void JsonWriter::value_null() {
  before_value();
  out_ += "null";
}

// Calls itself once per level of nesting; the depth limit in TreeBuilder bounds this for parsed
// documents.
void JsonWriter::value_parsed(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::Null: value_null(); break;
    case JsonValue::Kind::Bool:
      before_value();
      out_ += value.boolean ? "true" : "false";
      break;
    case JsonValue::Kind::Number:
      // "12" is copied as it is, while "1.0e2" goes through a double and comes out as "100.0".
      if (value.is_integer()) {
        value_number_text(value.text == "-0" ? std::string_view("0") : std::string_view(value.text));
      } else {
        value_double(value.number());
      }
      break;
    case JsonValue::Kind::String: value_string(value.text); break;
    case JsonValue::Kind::Array:
      begin_array();
      for (const JsonValue& item : value.items) value_parsed(item);
      end_array();
      break;
    case JsonValue::Kind::Object:
      begin_object();
      // `last` maps each name to the index of its last occurrence, and `written` lets only the
      // first occurrence through: {"a":1,"b":2,"a":3} is written as a: 3, then b: 2. The views
      // point into value.members, which does not change meanwhile.
      std::unordered_map<std::string_view, std::size_t> last;
      for (std::size_t i = 0; i < value.members.size(); ++i) last[value.members[i].first] = i;
      std::unordered_set<std::string_view> written;
      for (const auto& [name, member] : value.members) {
        if (!written.insert(name).second) continue;
        key(name);
        value_parsed(value.members[last[name]].second);
      }
      end_object();
      break;
  }
}

// ---- reading ---------------------------------------------------------------

bool JsonValue::is_integer() const {
  if (kind != Kind::Number) return false;
  return text.find_first_of(".eEIN") == std::string::npos;
}

namespace {

// Value of a JSON number text (standard grammar, already checked by the parser).
// Out-of-range magnitudes go to ±Infinity or a signed zero, as reading the text
// with unlimited range and then rounding would.
double json_number_value(std::string_view text) {
  if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (text == "Infinity") return std::numeric_limits<double>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
  if (text == "-0") return 0.0;  // an integer zero has no sign, unlike -0.0
  double value = 0.0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports the same error for too large and too small, and leaves `value` untouched,
  // so the rest finds out which one it was.
  if (res.ec != std::errc::result_out_of_range) return value;

  const bool negative = !text.empty() && text.front() == '-';
  // Decimal order of magnitude: position of the first significant digit
  // relative to the point, plus the exponent.
  const std::size_t e_at = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, e_at);
  long long exponent = 0;
  if (e_at != std::string_view::npos) {
    std::string_view e = text.substr(e_at + 1);
    bool e_negative = false;
    if (!e.empty() && (e.front() == '+' || e.front() == '-')) {
      e_negative = e.front() == '-';
      e.remove_prefix(1);
    }
    for (char c : e) {
      exponent = exponent * 10 + (c - '0');
      // Stopping just past a thousand million keeps a very long exponent from overflowing long
      // long; the sign of the order is settled by then for any text of realistic length.
      if (exponent > 1'000'000'000LL) break;
    }
    if (e_negative) exponent = -exponent;
  }
  long long order = 0;
  bool seen_point = false;
  long long int_digits = 0;
  long long leading_fraction_zeros = 0;
  bool found = false;
  for (char c : mantissa) {
    if (c == '-') continue;
    if (c == '.') {
      seen_point = true;
      continue;
    }
    if (!seen_point) {
      // Leading zeros are not significant: the 0 of "0.05" leaves int_digits at 0, and the first
      // zero after the point is counted instead.
      if (found || c != '0') {
        found = true;
        ++int_digits;
      }
    } else if (!found) {
      if (c == '0') {
        ++leading_fraction_zeros;
      } else {
        found = true;
      }
    }
  }
  // "1e400" gives 1 + 400 = 401, hence infinity; "0.001e-400" gives -400 - 2 = -402, hence zero.
  order = int_digits > 0 ? int_digits + exponent : exponent - leading_fraction_zeros;
  const double magnitude = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -magnitude : magnitude;
}

constexpr std::size_t kMaxDepth = 512;

// SAX handler that builds the JsonValue tree with an explicit stack (no
// recursion) and refuses the number tokens that standard JSON readers do not
// know; RapidJSON's NaN/Inf extension accepts a few more than the three ours
// writes.
class TreeBuilder {
 public:
  bool Null() { return add(JsonValue{}); }
  bool Bool(bool b) {
    JsonValue v;
    v.kind = JsonValue::Kind::Bool;
    v.boolean = b;
    return add(std::move(v));
  }
  // Never called with kParseNumbersAsStringsFlag; present for the interface.
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(int64_t) { return false; }
  bool Uint64(uint64_t) { return false; }
  bool Double(double) { return false; }
  bool RawNumber(const char* str, rapidjson::SizeType length, bool) {
    std::string_view t(str, length);
    // The 'f' catches "Inf" and "-Inf", the 'N' catches "-NaN"; "Infinity" ends in 'y' and passes.
    // Returning false makes the reader stop with kParseErrorTermination.
    if ((!t.empty() && (t.back() == 'f' || t.back() == 'N') && t != "NaN") ||
        t == "-NaN") {
      error = "jeton « " + std::string(t) + " » non reconnu (seuls NaN, Infinity et -Infinity sont admis)";
      return false;
    }
    JsonValue v;
    v.kind = JsonValue::Kind::Number;
    v.text.assign(t);
    return add(std::move(v));
  }
  bool String(const char* str, rapidjson::SizeType length, bool) {
    JsonValue v;
    v.kind = JsonValue::Kind::String;
    v.text.assign(str, length);
    return add(std::move(v));
  }
  bool StartObject() { return open(JsonValue::Kind::Object); }
  bool Key(const char* str, rapidjson::SizeType length, bool) {
    // Keys wait on a stack because a nested object brings its own before the outer value is
    // complete: in {"a":{"b":1}} the 1 takes "b", then the closed inner object takes "a".
    pending_keys_.emplace_back(str, length);
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool StartArray() { return open(JsonValue::Kind::Array); }
  bool EndArray(rapidjson::SizeType) { return close(); }

  JsonValue root;
  std::string error;

 private:
  bool open(JsonValue::Kind kind) {
    // 512 containers may be open at once; the next one is refused before it is pushed.
    if (stack_.size() >= kMaxDepth) {
      error = "imbrication trop profonde";
      return false;
    }
    JsonValue v;
    v.kind = kind;
    stack_.push_back(std::move(v));
    return true;
  }
  bool close() {
    // A container joins its parent only once complete, so no pointer into a growing vector is ever
    // kept.
    JsonValue done = std::move(stack_.back());
    stack_.pop_back();
    return add(std::move(done));
  }
  bool add(JsonValue v) {
    if (stack_.empty()) {
      // With no container open, the value is the document's root.
      root = std::move(v);
      return true;
    }
    JsonValue& parent = stack_.back();
    if (parent.kind == JsonValue::Kind::Array) {
      parent.items.push_back(std::move(v));
    } else {
      parent.members.emplace_back(std::move(pending_keys_.back()), std::move(v));
      pending_keys_.pop_back();
    }
    return true;
  }

  std::vector<JsonValue> stack_;
  std::vector<std::string> pending_keys_;
};

// A termination asked for by TreeBuilder has no case here, as parse_json_document() prefers the
// builder's own reason.
const char* parse_error_text(rapidjson::ParseErrorCode code) {
  using namespace rapidjson;
  switch (code) {
    case kParseErrorDocumentEmpty: return "le document est vide";
    case kParseErrorDocumentRootNotSingular: return "du texte suit la fin du document";
    case kParseErrorValueInvalid: return "valeur invalide";
    case kParseErrorObjectMissName: return "nom de membre attendu";
    case kParseErrorObjectMissColon: return "« : » attendu après le nom du membre";
    case kParseErrorObjectMissCommaOrCurlyBracket: return "« , » ou « } » attendu";
    case kParseErrorArrayMissCommaOrSquareBracket: return "« , » ou « ] » attendu";
    case kParseErrorStringUnicodeEscapeInvalidHex: return "séquence \\u invalide";
    case kParseErrorStringUnicodeSurrogateInvalid: return "paire de substitution Unicode invalide";
    case kParseErrorStringEscapeInvalid: return "caractère de contrôle ou séquence d'échappement invalide dans un texte";
    case kParseErrorStringMissQuotationMark: return "guillemet fermant manquant";
    case kParseErrorStringInvalidEncoding: return "caractère invalide dans un texte";
    case kParseErrorNumberTooBig: return "nombre trop grand";
    case kParseErrorNumberMissFraction: return "chiffre attendu après le point décimal";
    case kParseErrorNumberMissExponent: return "chiffre attendu dans l'exposant";
    default: return "syntaxe JSON invalide";
  }
}

// Offset of the first byte that does not start a well-formed UTF-8 sequence
// (overlong forms, surrogates and values above U+10FFFF refused), or none.
std::optional<std::size_t> invalid_utf8_at(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 would pass U+10FFFF, so
    // they fall through to the refusal.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      // Only the second byte has a narrower range: after 0xE0 a byte below 0xA0 would be overlong,
      // and after 0xED one above 0x9F would be a surrogate.
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return i;
    }
    // Must come before the bytes after the lead are read; a sequence cut off by the end of the
    // text is reported at its lead byte.
    if (i + len > n) return i;
    if (p[i + 1] < lo || p[i + 1] > hi) return i;
    for (std::size_t k = 2; k < len; ++k)
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return i;
    i += len;
  }
  return std::nullopt;
}

std::string where(std::string_view text, std::size_t offset) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "ligne " + std::to_string(line) + ", colonne " + std::to_string(column);
}

}  // namespace

double JsonValue::number() const { return json_number_value(text); }

const JsonValue* JsonValue::find(std::string_view name) const {
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (it->first == name) return &it->second;
  return nullptr;
}

JsonValue parse_json_document(std::string_view text) {
  // Tested on its own because the mark is valid UTF-8 and would otherwise end as a vague syntax
  // error.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
    throw std::runtime_error("Le fichier commence par une marque d'ordre des octets (BOM) UTF-8.");
  if (const auto bad = invalid_utf8_at(text))
    throw std::runtime_error("Le fichier n'est pas un texte UTF-8 valide (" + where(text, *bad) + ").");
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
    throw std::runtime_error("Le fichier contient un caractère nul (" + where(text, nul) + ").");
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    throw std::runtime_error("Le fichier est vide.");

  // The NUL check above lets the NUL-terminated stream see the whole text.
  const std::string buffer(text);
  rapidjson::StringStream stream(buffer.c_str());
  rapidjson::Reader reader;
  TreeBuilder builder;
  // Numbers arrive as text through RawNumber(), which is what preserves their exact spelling.
  constexpr unsigned kFlags = rapidjson::kParseNanAndInfFlag | rapidjson::kParseNumbersAsStringsFlag |
                              rapidjson::kParseValidateEncodingFlag;
  const rapidjson::ParseResult ok = reader.Parse<kFlags>(stream, builder);
  if (!ok) {
    const std::string reason = ok.Code() == rapidjson::kParseErrorTermination && !builder.error.empty()
                                   ? builder.error
                                   : parse_error_text(ok.Code());
    throw std::runtime_error("JSON invalide (" + where(text, ok.Offset()) + ") : " + reason + ".");
  }
  // root is a member of a local object, so without std::move the whole tree would be copied.
  return std::move(builder.root);
}

std::optional<double> parse_decimal_text(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  std::string_view t = text.substr(first, last - first + 1);
  // from_chars refuses a leading plus, so one is removed; a second one, as in "++5", is refused
  // next.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '+') return std::nullopt;
  // Only plain decimal forms: digits, one point, an exponent (no "inf", "nan", hex).
  for (char c : t)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
      return std::nullopt;
  double value = 0.0;
  const auto res = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
  // Refuses leftovers that pass the character test: "1.2.3" stops after "1.2".
  if (res.ptr != t.data() + t.size()) return std::nullopt;
  // "1e400" gives none here, whereas JsonValue::number() turns it into Infinity.
  if (res.ec == std::errc::result_out_of_range) return std::nullopt;
  if (res.ec != std::errc()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace karvel
