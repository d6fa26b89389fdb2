#pragma once

// What the map and directions screen tests share: the loopback campus map
// service (geocoding, the route and tiles), a temporary tile cache, the
// settings that point the app at them, and a finger on the map's markers
// (platform/MapTesting.h).

#include "campus-map-service/CampusMap.h"
#include "map/FakeMapService.h"
#include "platform/MapTesting.h"

#include <glib.h>

#include <string>
#include <vector>

namespace vantelo::testing {

inline constexpr char serviceKey[] = "Vt3stK3yAbCdEfGhIjKlMnOpQrStUvWxYz01234";

// The campus map service on loopback, answering as the app's run script's
// service does, with the app's settings pointing at it (tiles included).
struct CampusService {
    explicit CampusService(campus::ServiceOptions options = {})
        : service(campus::loadCampusMap(campus::defaultDataFile()), options)
    {
        temporaryTileCache();
        g_setenv("VANTELO_MAP_SERVICE_URL", service.address().c_str(), TRUE);
        g_setenv("VANTELO_MAP_SERVICE_KEY", serviceKey, TRUE);
        g_setenv("VANTELO_MAP_TILES_URL", (service.address() + "/tiles/{z}/{x}/{y}.png").c_str(), TRUE);
    }
    ~CampusService()
    {
        g_unsetenv("VANTELO_MAP_SERVICE_URL");
        g_unsetenv("VANTELO_MAP_SERVICE_KEY");
        g_unsetenv("VANTELO_MAP_TILES_URL");
    }

    // The web map service requests made so far (tiles left out), in order.
    std::vector<std::string> requests() const
    {
        std::vector<std::string> found;
        for (const std::string& target : service.targets())
            if (target.starts_with("/maps/api/"))
                found.push_back(target);
        return found;
    }

    test::FakeMapService service;
};

}  // namespace vantelo::testing
