#include "events/model/NumberText.h"

#include <charconv>
#include <cmath>

namespace vantelo {

std::string decimalText(double value)
{
    // to_chars never consults the C locale, so a decimal comma can't sneak in.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

}  // namespace vantelo
