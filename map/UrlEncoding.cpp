/*
 * Builds text for URL queries: percentEncodeQuery escapes every byte outside a fixed allowed set,
 * and coordinateText prints degrees with a point whatever the locale.
 */
#include "map/UrlEncoding.h"

#include <fmt/format.h>

namespace vantelo {

namespace {

bool staysInQuery(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    // Includes '&', '=' and '?', so any of these in the text passes through unescaped.
    constexpr std::string_view allowed = "-._~!$&'()*+,;=:@/?";
    return allowed.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string percentEncodeQuery(std::string_view text)
{
    constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (staysInQuery(c)) {
            encoded += ch;
            continue;
        }
        encoded += '%';
        // High nibble first: byte 0xC3 becomes "%C3", and a space (0x20) becomes "%20".
        encoded += hexDigits[c >> 4];
        encoded += hexDigits[c & 0x0F];
    }
    return encoded;
}

std::string coordinateText(double degrees)
{
    // {fmt} never consults the C locale unless asked to with 'L'.
    return fmt::format("{:.6f}", degrees);
}

}  // namespace vantelo
