#include "events/model/NumberText.h"

#include <charconv>
#include <cmath>

namespace vantelo {

namespace {

template <class Number>
std::string generalText(Number value, int significantDigits)
{
    // to_chars never consults the C locale, so a decimal comma can't sneak in.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, significantDigits);
    std::string text(buffer, result.ptr);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

}  // namespace

std::string decimalText(double value) { return generalText(value, 15); }

std::string floatText(float value) { return generalText(value, 6); }

}  // namespace vantelo
