#pragma once

// Pictures and folders for the media tests.

#include "core/MainContext.h"
#include "core/TemporaryFolder.h"
#include "platform/Image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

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

}  // namespace vantelo::testing
