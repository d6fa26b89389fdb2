#pragma once

#include <string>

namespace vantelo {

// The default text of a 64-bit float: %.15g without regard to the locale,
// plus ".0" when no fraction (and no exponent) remains. 1.1 -> "1.1", 10 -> "10.0".
std::string decimalText(double value);

}  // namespace vantelo
