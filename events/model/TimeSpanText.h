#pragma once

#include "events/model/TimeHelpers.h"

#include <optional>
#include <string>

namespace vantelo {

// The time span of the details screen: formatTime of the start, " - ", then
// formatTime of the end ("11:00 AM - 1:00 PM"). Every event of the store has
// both; when one is missing the span shows the one that is there, and nothing
// when neither is.
std::string timeSpanText(const std::optional<Date>& start, const std::optional<Date>& end);

}  // namespace vantelo
