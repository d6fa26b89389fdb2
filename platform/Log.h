#pragma once

#include <string_view>

namespace vantelo::platform {

// A line printed to standard output (the console lines of the screens).
void printLine(std::string_view text);
// A line in the platform log, which is standard error.
void logLine(std::string_view text);

}  // namespace vantelo::platform
