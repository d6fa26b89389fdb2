/*
 * Converts between Unicode character counts and UTF-16 code unit counts of UTF-8 text, each
 * conversion being one walk through the same shared loop.
 */
#include "platform/TextUnits.h"

#include <glib.h>

namespace vantelo::platform {

namespace {

// Walks the text one character at a time; `visit` gets each character's
// UTF-16 width and returns false to stop.
template <class Visit>
void forEachCharacter(std::string_view utf8, Visit visit)
{
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        std::int64_t width = 1;
        std::size_t bytes = 1;
        // The results -1 and -2 mark an invalid or cut-off sequence; its first byte is then
        // stepped over alone with width one, so the walk always advances.
        if (c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2)) {
            // Code points above 0xFFFF take a surrogate pair in UTF-16.
            width = c > 0xFFFF ? 2 : 1;
            bytes = static_cast<std::size_t>(g_utf8_skip[static_cast<guchar>(*p)]);
        }
        if (!visit(width))
            return;
        p += bytes;
    }
}

}  // namespace

std::int64_t utf16Length(std::string_view utf8)
{
    std::int64_t units = 0;
    forEachCharacter(utf8, [&](std::int64_t width) {
        units += width;
        return true;
    });
    return units;
}

std::int64_t utf16OffsetOfCharacter(std::string_view utf8, std::int64_t characterOffset)
{
    std::int64_t units = 0;
    std::int64_t characters = 0;
    forEachCharacter(utf8, [&](std::int64_t width) {
        if (characters >= characterOffset)
            return false;
        units += width;
        ++characters;
        return true;
    });
    return units;
}

std::int64_t characterOffsetOfUtf16(std::string_view utf8, std::int64_t utf16Offset)
{
    std::int64_t units = 0;
    std::int64_t characters = 0;
    forEachCharacter(utf8, [&](std::int64_t width) {
        // For example, with "a" then an emoji (widths 1 and 2) and offset 2: after "a" units is 1,
        // and 1 + 2 > 2 stops the walk, giving 1, the emoji's start.
        if (units + width > utf16Offset)
            return false;
        units += width;
        ++characters;
        return true;
    });
    return characters;
}

}  // namespace vantelo::platform
