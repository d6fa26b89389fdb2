#pragma once

#include "core/TemporaryFolder.h"

#include <glib.h>

#include <string>

namespace vantelo::testing {

// A fresh HOME and XDG_CONFIG_HOME for this process, removed at exit. GLib
// reads both once, on first use, so call this before anything asks GLib for a
// user folder; later calls give the same folder.
inline const std::string& temporaryHome()
{
    struct Home : TemporaryFolder {
        Home() : TemporaryFolder("vantelo-test-XXXXXX")
        {
            g_setenv("HOME", path().c_str(), TRUE);
            const std::string config = path() + "/.config";
            g_mkdir_with_parents(config.c_str(), 0700);
            g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
        }
    };
    static const Home home;
    return home.path();
}

}  // namespace vantelo::testing
