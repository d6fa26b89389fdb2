#pragma once

#include <map>
#include <optional>
#include <string>

namespace vantelo::platform {

// A deployment setting: an environment variable, or a key of the user's
// config file ($XDG_CONFIG_HOME/vantelo/settings.ini). The environment wins.
struct Setting {
    const char* environmentName;
    const char* group;
    const char* key;
};

namespace settings {
// Base address of the web map service, such as https://maps.example.org
inline constexpr Setting mapServiceAddress{"VANTELO_MAP_SERVICE_URL", "map-service", "url"};
// Key sent with every web map service request.
inline constexpr Setting mapServiceKey{"VANTELO_MAP_SERVICE_KEY", "map-service", "key"};
// Key registered with the map view at launch.
inline constexpr Setting mapViewKey{"VANTELO_MAPS_API_KEY", "map-view", "key"};
// Address of the map's raster tiles, with {z}, {x}, {y} and optionally {key}
// (the map view key); OpenStreetMap's standard tiles when unset.
inline constexpr Setting mapTiles{"VANTELO_MAP_TILES_URL", "map-view", "tiles"};
}  // namespace settings

class Settings {
public:
    // The environment and the config file as they are now. The file counts only
    // when it is a regular file of at most 1 MiB of UTF-8 text that parses;
    // otherwise one line on standard error names it and what is wrong, and
    // only the environment counts. A missing file is no error.
    static Settings load();
    // Explicit values, for tests: keyed by environment name.
    static Settings fromValues(std::map<std::string, std::string> values);

    // The setting's value; absent when unset or empty. Values may be secrets:
    // callers never print or log them.
    std::optional<std::string> value(const Setting& setting) const;

    static std::string configFilePath();
    // Where a user sets it, for messages: the variable, or the key and group
    // of the config file. Never the value.
    static std::string whereToSet(const Setting& setting);

private:
    std::map<std::string, std::string> values_;
};

}  // namespace vantelo::platform
