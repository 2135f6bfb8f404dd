/*
 * Decodes UTF-8 one code point at a time, strips blanks from both ends of a text with that
 * decoder, and lays out doubles with a fixed number of decimals. Trimming relies on the decoder's
 * empty result to tell malformed bytes, which count as text, from real blanks.
 */
#include "input/text_utils.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace karvel {
namespace {

bool is_unicode_space(char32_t c) {
  if ((c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20)) return true;
  switch (c) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

std::optional<std::pair<char32_t, std::size_t>> decode_utf8_at(std::string_view s, std::size_t at) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) return std::pair<char32_t, std::size_t>{b0, 1};
  std::size_t len = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; }
  else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; }
  else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; }
  else return std::nullopt;
  if (at + len > s.size()) return std::nullopt;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[at + i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte appends six bits: for C2 A0, cp starts as 0x02 and becomes 0x80 |
    // 0x20 = 0xA0, the no-break space.
    cp = (cp << 6) | (b & 0x3F);
  }
  return std::pair<char32_t, std::size_t>{cp, len};
}

std::string trim_text(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    auto d = decode_utf8_at(text, begin);
    if (!d || !is_unicode_space(d->first)) break;
    begin += d->second;
  }
  // Scan forward to find where the trailing run of blanks starts: UTF-8 cannot
  // be decoded backwards safely when it may be malformed.
  std::size_t end = begin;
  std::size_t at = begin;
  while (at < text.size()) {
    auto d = decode_utf8_at(text, at);
    const std::size_t step = d ? d->second : 1;
    // A malformed byte counts as text and advances by one. For "a b " end moves to 1, then 3, so
    // the inner blank stays and the last one goes.
    if (!d || !is_unicode_space(d->first)) end = at + step;
    at += step;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string fixed_decimals(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The largest finite double has 309 digits before the point; with sign and point, 89 decimals
  // still fit.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  return std::string(buf, res.ptr);
}

}  // namespace karvel
