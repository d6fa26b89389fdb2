#pragma once

// Pictures and folders for the media tests.

#include "platform/Image.h"

#include <ftw.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vantelo::testing {

inline platform::Image solidImage(int width, int height, guint32 rgba)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, rgba);
    return platform::Image::adopt(pixbuf);
}

// The red, green and blue of one pixel.
inline std::vector<int> pixelAt(const platform::Image& image, int x, int y)
{
    GdkPixbuf* pixbuf = image.pixbuf();
    const guchar* p = gdk_pixbuf_read_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                      x * gdk_pixbuf_get_n_channels(pixbuf);
    return {p[0], p[1], p[2]};
}

// Iterates the default main context until the condition holds; false when
// the time ran out first.
inline bool iterateUntil(const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(1000);
    }
    return true;
}

// A folder of its own, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        char* made = g_dir_make_tmp("vantelo-media-XXXXXX", nullptr);
        path_ = made ? made : "";
        g_free(made);
    }
    ~TemporaryFolder()
    {
        if (path_.empty())
            return;
        nftw(
            path_.c_str(),
            [](const char* entry, const struct stat*, int, struct FTW*) { return std::remove(entry); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        if (GDir* dir = g_dir_open(path_.c_str(), 0, nullptr)) {
            while (const char* name = g_dir_read_name(dir))
                names.emplace_back(name);
            g_dir_close(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

}  // namespace vantelo::testing
