// Small text helpers of the input layer: trimming as the user sees blanks,
// and the fixed-decimal layout every input text uses.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace karvel {

// `text` (UTF-8) without the white space at both ends. White space is the
// Unicode white-space set (ASCII blanks and controls 0x09-0x0D, 0x1C-0x1F, NEL,
// no-break and typographic spaces, line and paragraph separators), so a name
// pasted with a no-break space still matches. Bytes that are not valid UTF-8
// are kept as they are.
std::string trim_text(std::string_view text);

// The code point starting at byte `at` of UTF-8 `text` (at < size) and its
// length in bytes; none for a malformed or truncated sequence.
std::optional<std::pair<char32_t, std::size_t>> decode_utf8_at(std::string_view text, std::size_t at);

// `value` in fixed notation with `decimals` digits after the point, correctly
// rounded from the exact double (ties to even); "inf", "-inf", "nan" for the
// non-finite values. Never throws.
std::string fixed_decimals(double value, int decimals);

}  // namespace karvel
