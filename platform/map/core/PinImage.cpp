/*
 * Tints a picture by scaling each pixel's red, green and blue bytes by the given factors. The work
 * is done on a copy with an alpha channel, and alpha is left alone.
 */
#include "platform/map/core/PinImage.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>

namespace vantelo::platform {

namespace {

guint8 multiplied(guint8 value, double factor)
{
    // Factors are clamped to 0..1 and the product is rounded, so 200 times 0.5 gives 100, and a
    // factor of 2 leaves the byte as it was.
    return static_cast<guint8>(std::lround(value * std::clamp(factor, 0.0, 1.0)));
}

}  // namespace

Image tintedImage(const Image& picture, double red, double green, double blue)
{
    if (!picture)
        return {};
    GdkPixbuf* source = picture.pixbuf();
    // add_alpha returns a new four-channel copy, so the source is untouched and each pixel is four
    // bytes, as the inner loop's step needs.
    GdkPixbuf* tinted = gdk_pixbuf_add_alpha(source, FALSE, 0, 0, 0);
    if (!tinted)
        return {};
    const int width = gdk_pixbuf_get_width(tinted);
    const int height = gdk_pixbuf_get_height(tinted);
    const int stride = gdk_pixbuf_get_rowstride(tinted);
    guint8* pixels = gdk_pixbuf_get_pixels(tinted);
    for (int y = 0; y < height; ++y) {
        // Rows can be padded, so each row starts at y times the rowstride, not at y times width
        // times four.
        guint8* pixel = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, pixel += 4) {
            pixel[0] = multiplied(pixel[0], red);
            pixel[1] = multiplied(pixel[1], green);
            pixel[2] = multiplied(pixel[2], blue);
        }
    }
    return Image::adopt(tinted);
}

}  // namespace vantelo::platform
