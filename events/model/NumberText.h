#pragma once

#include <string>

namespace vantelo {

// The default text of a 64-bit float: %.15g without regard to the locale,
// plus ".0" when no fraction (and no exponent) remains. 1.1 -> "1.1", 10 -> "10.0".
std::string decimalText(double value);

// The default text of a 32-bit float: %.6g without regard to the locale, plus
// ".0" in the same way. 10.0f -> "10.0", 3.46f -> "3.46", 2.1f -> "2.1".
std::string floatText(float value);

}  // namespace vantelo
