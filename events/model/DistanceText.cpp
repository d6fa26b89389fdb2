/*
 * Builds the distance slider's texts: roundedMilesText rounds in single precision to one decimal,
 * then milesText formats that float with floatText and appends the unit.
 */
#include "events/model/DistanceText.h"

#include "events/model/NumberText.h"

#include <cmath>

namespace vantelo {

float roundedToTenth(float value)
{
    const float tenths = value * 10.0f;
    return std::round(tenths) / 10.0f;
}

std::string milesText(float value) { return floatText(value) + " miles"; }

std::string roundedMilesText(float value) { return milesText(roundedToTenth(value)); }

}  // namespace vantelo
