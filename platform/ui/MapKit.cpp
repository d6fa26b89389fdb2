/*
 * Keeps one process-wide optional key in a function-local static: provideAPIKey sets it, apiKey
 * returns a copy, and reset clears it.
 */
#include "platform/ui/MapKit.h"

namespace vantelo::ui {

namespace {
std::optional<std::string>& storedKey()
{
    static std::optional<std::string> key;
    return key;
}
}  // namespace

bool MapKit::provideAPIKey(const std::string& key)
{
    if (key.empty())
        return false;
    storedKey() = key;
    return true;
}

std::optional<std::string> MapKit::apiKey() { return storedKey(); }

void MapKit::reset() { storedKey().reset(); }

}  // namespace vantelo::ui
