#pragma once

// What the map and directions screen tests share: the loopback campus map
// service (geocoding, the route and tiles), a temporary tile cache, the
// settings that point the app at them, and a finger on the map's markers.

#include "campus-map-service/CampusMap.h"
#include "map/FakeMapService.h"
#include "platform/ScreenTesting.h"
#include "platform/map/Marker.h"

#include <ftw.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace vantelo::testing {

// GLib reads the cache folder once: set before anything asks, for the whole
// process, and removed at exit.
inline const std::string& temporaryTileCache()
{
    struct Folder {
        std::string path;
        Folder()
        {
            char* made = g_dir_make_tmp("vantelo-map-screen-XXXXXX", nullptr);
            path = made ? made : "";
            g_free(made);
            g_setenv("XDG_CACHE_HOME", (path + "/cache").c_str(), TRUE);
            // No settings file of the user's: only the test's environment counts.
            g_setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), TRUE);
        }
        ~Folder()
        {
            if (!path.empty())
                nftw(
                    path.c_str(),
                    [](const char* entry, const struct stat*, int, struct FTW*) { return std::remove(entry); }, 16,
                    FTW_DEPTH | FTW_PHYS);
        }
    };
    static const Folder folder;
    return folder.path;
}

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

// A finger on a marker's pin: the menu button's own button.
inline void tapMarker(ui::Marker& marker)
{
    GtkWidget* inner = gtk_widget_get_first_child(GTK_WIDGET(marker.button().gobj()));
    g_signal_emit_by_name(inner, "clicked");
    settle();
}

// Opens the marker's info window, then taps it.
inline bool tapInfoWindow(ui::Marker& marker)
{
    tapMarker(marker);
    if (!waitUntil([&] { return marker.isInfoWindowShown(); }))
        return false;
    tap(marker.infoWindowButton());
    settle();
    return true;
}

}  // namespace vantelo::testing
