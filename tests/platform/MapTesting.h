#pragma once

// What the tests of the map view and of the map screens share: a temporary
// tile cache and a finger on the map's markers.

#include "core/TemporaryFolder.h"
#include "platform/ScreenTesting.h"
#include "platform/map/Marker.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

namespace vantelo::testing {

// The folder that holds the map's tile cache (cache/) and an empty settings
// folder (config/: no settings file of the user's, only the test's
// environment counts). GLib reads both once: set before anything asks, for
// the whole process, and removed at exit.
inline const std::string& temporaryTileCache()
{
    struct Folder : TemporaryFolder {
        Folder() : TemporaryFolder("vantelo-map-test-XXXXXX")
        {
            g_setenv("XDG_CACHE_HOME", (path() + "/cache").c_str(), TRUE);
            g_setenv("XDG_CONFIG_HOME", (path() + "/config").c_str(), TRUE);
        }
    };
    static const Folder folder;
    return folder.path();
}

// A finger on a marker's pin: the menu button's own button.
inline void tapMarker(ui::Marker& marker)
{
    GtkWidget* inner = gtk_widget_get_first_child(GTK_WIDGET(marker.button().gobj()));
    ASSERT_TRUE(GTK_IS_BUTTON(inner));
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
