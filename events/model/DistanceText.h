#pragma once

#include <string>

namespace vantelo {

// The distance slider's texts. The slider holds a 32-bit float, and so does
// every step here: rounding the widened value instead would turn 0.35f
// (0.3499999940...) into 0.3 where the float product 3.5f gives 0.4.

// v rounded to one decimal: v * 10 in single precision, to the nearest whole
// number with halves away from zero, divided by 10.
float roundedToTenth(float value);

// The value as the slider holds it, then " miles": 3.46f -> "3.46 miles".
std::string milesText(float value);

// The value rounded to one decimal, then " miles": 3.46f -> "3.5 miles".
std::string roundedMilesText(float value);

}  // namespace vantelo
