#pragma once

#include <optional>
#include <string>

namespace vantelo::ui {

// The map-view kit's registration: the key that the map views use. The key
// is a secret: it is never printed or logged.
class MapKit {
public:
    // Stores the key for the map views made from now on. False for an empty key.
    static bool provideAPIKey(const std::string& key);
    static std::optional<std::string> apiKey();

    // Forgets the key (tests).
    static void reset();
};

}  // namespace vantelo::ui
