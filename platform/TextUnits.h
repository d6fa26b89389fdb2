#pragma once

#include <cstdint>
#include <string_view>

namespace vantelo::platform {

// A stretch of text as text views count it: where it starts and how long it
// is, both in UTF-16 code units.
struct TextRange {
    std::int64_t location = 0;
    std::int64_t length = 0;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// UTF-16 code units of UTF-8 text: one for a character of the Basic
// Multilingual Plane, two for one beyond it. A byte that starts no valid
// character counts one, as the replacement character it stands for would.
std::int64_t utf16Length(std::string_view utf8);

// The UTF-16 offset of the character at `characterOffset` (counted in Unicode
// characters, as GTK's text buffers count); past the end gives the length.
std::int64_t utf16OffsetOfCharacter(std::string_view utf8, std::int64_t characterOffset);

// The character offset at a UTF-16 offset. An offset inside a surrogate pair
// goes back to the start of its character; past the end gives the character
// count.
std::int64_t characterOffsetOfUtf16(std::string_view utf8, std::int64_t utf16Offset);

}  // namespace vantelo::platform
