#pragma once

#include <ftw.h>
#include <glib.h>

#include <cstdio>
#include <string>

namespace vantelo::testing {

// A fresh HOME and XDG_CONFIG_HOME for this process, removed at exit. GLib
// reads both once, on first use, so call this before anything asks GLib for a
// user folder; later calls give the same folder.
inline const std::string& temporaryHome()
{
    struct Home {
        std::string path;
        Home()
        {
            char* made = g_dir_make_tmp("vantelo-test-XXXXXX", nullptr);
            path = made ? made : "";
            g_free(made);
            g_setenv("HOME", path.c_str(), TRUE);
            const std::string config = path + "/.config";
            g_mkdir_with_parents(config.c_str(), 0700);
            g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
        }
        ~Home()
        {
            if (path.empty())
                return;
            nftw(
                path.c_str(),
                [](const char* entry, const struct stat*, int, struct FTW*) {
                    return std::remove(entry);
                },
                16, FTW_DEPTH | FTW_PHYS);
        }
    };
    static const Home home;
    return home.path;
}

}  // namespace vantelo::testing
