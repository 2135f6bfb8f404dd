#include "app/preferences.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace karvel {

std::string trace_color_for(std::string_view name) {
  auto color = color_for_name(TRACE_COLOR_OPTIONS, name);
  if (!color) color = color_for_name(TRACE_COLOR_OPTIONS, DEFAULT_TRACE_COLOR_NAME);
  return std::string(*color);
}

std::string topo_label_color_for(std::string_view name) {
  auto color = color_for_name(TOPO_LABEL_COLOR_OPTIONS, name);
  if (!color) color = color_for_name(TOPO_LABEL_COLOR_OPTIONS, DEFAULT_TOPO_LABEL_COLOR_NAME);
  return std::string(*color);
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A decimal number filling the whole text but for blanks around it: sign,
// digits with an optional point, optional exponent; "inf" and "nan" spelled out
// are read too (they give the default later, being non-finite).
std::optional<double> read_decimal(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_blank(text[begin])) ++begin;
  while (end > begin && is_blank(text[end - 1])) --end;
  const std::string core(text.substr(begin, end - begin));
  if (core.empty()) return std::nullopt;
  // strtod would also take hexadecimal forms; a decimal reading only wants
  // digits, signs, a point, an exponent, or the words of infinity and NaN.
  for (char c : core) {
    const bool ok = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' ||
                    c == 'i' || c == 'I' || c == 'n' || c == 'N' || c == 'f' || c == 'F' || c == 'a' ||
                    c == 'A' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
    if (!ok) return std::nullopt;
  }
  const char* first = core.c_str();
  char* stop = nullptr;
  const double value = std::strtod(first, &stop);
  if (stop != first + core.size()) return std::nullopt;
  return value;
}

template <std::size_t N>
int snap(const PreferenceValue& value, const std::array<int, N>& table, int fallback) {
  const std::optional<double> number = preference_number(value);
  if (!number || !std::isfinite(*number)) return fallback;
  // Half to even (the default rounding mode), then clamp before any cast: the
  // table's ends take everything beyond them.
  const double rounded = std::nearbyint(*number);
  if (rounded <= static_cast<double>(table.front())) return table.front();
  if (rounded >= static_cast<double>(table.back())) return table.back();
  const long long n = static_cast<long long>(rounded);
  int best = table.front();
  long long best_gap = std::numeric_limits<long long>::max();
  for (int member : table) {
    const long long gap = n > member ? n - member : member - n;
    if (gap < best_gap) {  // strict: the first of two equally near members wins
      best = member;
      best_gap = gap;
    }
  }
  return best;
}

}  // namespace

std::optional<double> preference_number(const PreferenceValue& value) {
  struct Visitor {
    std::optional<double> operator()(std::monostate) const { return std::nullopt; }
    std::optional<double> operator()(bool b) const { return b ? 1.0 : 0.0; }
    std::optional<double> operator()(long long n) const { return static_cast<double>(n); }
    std::optional<double> operator()(double d) const { return d; }
    std::optional<double> operator()(const std::string& s) const { return read_decimal(s); }
    std::optional<double> operator()(OtherValue) const { return std::nullopt; }
  };
  return std::visit(Visitor{}, value);
}

int _normalize_trace_width(const PreferenceValue& value) {
  return snap(value, TRACE_WIDTH_OPTIONS_PX, DEFAULT_TRACE_WIDTH_PX);
}

int _normalize_topo_label_font_size(const PreferenceValue& value) {
  return snap(value, TOPO_LABEL_FONT_SIZES_PT, DEFAULT_TOPO_LABEL_FONT_SIZE);
}

std::string _hex_to_kml_color(std::string_view color) {
  std::size_t start = 0;
  while (start < color.size() && color[start] == '#') ++start;
  const std::string_view rest = color.substr(start);
  // Counted in characters, not bytes: a UTF-8 character is its lead byte and
  // the continuation bytes after it.
  std::vector<std::size_t> char_starts;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) char_starts.push_back(i);
  }
  if (char_starts.size() != 6) return "ff00a5ff";
  char_starts.push_back(rest.size());
  auto pair = [&](std::size_t first_char) {
    return rest.substr(char_starts[first_char], char_starts[first_char + 2] - char_starts[first_char]);
  };
  std::string out = "ff";
  out += pair(4);
  out += pair(2);
  out += pair(0);
  return lower_utf8(out);
}

std::string lower_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (c == 0xC3 && i + 1 < text.size()) {
      // U+00C0..U+00DE (but U+00D7, the multiplication sign) lower by 0x20.
      const unsigned char next = static_cast<unsigned char>(text[i + 1]);
      out += static_cast<char>(c);
      out += static_cast<char>(next >= 0x80 && next <= 0x9E && next != 0x97 ? next + 0x20 : next);
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string display_preferences_status(std::string_view trace_color_name, int width,
                                       std::string_view label_color_name, int size) {
  return "Préférences appliquées : tracé " + lower_utf8(trace_color_name) + ", épaisseur " + std::to_string(width) +
         " px, repères topo " + lower_utf8(label_color_name) + ", taille des noms " + std::to_string(size) + " pt.";
}

}  // namespace karvel
