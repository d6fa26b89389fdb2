#pragma once

// Pictures and folders for the media tests.

#include "core/TemporaryFolder.h"
#include "platform/Image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <chrono>
#include <functional>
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

}  // namespace vantelo::testing
