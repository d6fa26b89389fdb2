#include "platform/Image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace vantelo::platform {

Image Image::adopt(GdkPixbuf* pixbuf)
{
    Image image;
    image.pixbuf_ = pixbuf;
    return image;
}

Image Image::share(GdkPixbuf* pixbuf)
{
    if (pixbuf)
        g_object_ref(pixbuf);
    return adopt(pixbuf);
}

Image Image::fromFile(const std::string& path)
{
    // A NUL inside the path would cut it short and name another file.
    if (path.empty() || path.find('\0') != std::string::npos)
        return {};
    return adopt(gdk_pixbuf_new_from_file(path.c_str(), nullptr));
}

std::string bundleImagePath(const std::string& name)
{
    return std::string(VANTELO_RESOURCE_PREFIX) + "/images/" + name;
}

namespace {

struct CoverSize {
    int width;
    int height;
};

// Decodes encoded picture bytes; with a size, scaled down while decoding
// (JPEG decodes at a fraction of its size directly) so that it still covers
// the size.
Image decodeToCover(const void* bytes, std::size_t length, std::optional<CoverSize> cover = std::nullopt)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (cover) {
        const auto onSizePrepared = +[](GdkPixbufLoader* self, int width, int height, gpointer wanted) {
            const auto* size = static_cast<const CoverSize*>(wanted);
            const double scale = std::max(static_cast<double>(size->width) / width,
                                          static_cast<double>(size->height) / height);
            if (scale >= 1.0)
                return;
            gdk_pixbuf_loader_set_size(self, std::max(1, static_cast<int>(std::ceil(width * scale))),
                                       std::max(1, static_cast<int>(std::ceil(height * scale))));
        };
        g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &*cover);
    }
    GdkPixbuf* pixbuf = nullptr;
    if (gdk_pixbuf_loader_write(loader, static_cast<const guchar*>(bytes), length, nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (pixbuf)
            g_object_ref(pixbuf);
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    return Image::adopt(pixbuf);
}

}  // namespace

Image Image::fromBytes(const std::vector<std::uint8_t>& bytes)
{
    return bytes.empty() ? Image() : decodeToCover(bytes.data(), bytes.size());
}

Image Image::named(const std::string& name) { return named(name, 0, 0); }

Image Image::named(const std::string& name, int width, int height)
{
    // A NUL inside the name would cut it short and name another picture.
    if (name.empty() || name.find('\0') != std::string::npos)
        return {};
    std::optional<CoverSize> cover;
    if (width > 0 && height > 0)
        cover = CoverSize{width, height};
    // A name with a slash can't be a bundle image name, and a resource path
    // built from it could point outside the images folder.
    if (name.find('/') == std::string::npos) {
        if (GBytes* bytes = g_resources_lookup_data(bundleImagePath(name).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE,
                                                    nullptr)) {
            gsize size = 0;
            const void* data = g_bytes_get_data(bytes, &size);
            Image image = decodeToCover(data, size, cover);
            g_bytes_unref(bytes);
            return image;
        }
    }
    // Only a regular file: reading a pipe or a device could wait forever.
    if (!g_file_test(name.c_str(), G_FILE_TEST_IS_REGULAR))
        return {};
    if (!cover)
        return fromFile(name);
    gchar* contents = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(name.c_str(), &contents, &size, nullptr))
        return {};
    Image image = decodeToCover(contents, size, cover);
    g_free(contents);
    return image;
}

Image::Image(const Image& other) : pixbuf_(other.pixbuf_)
{
    if (pixbuf_)
        g_object_ref(pixbuf_);
}

Image& Image::operator=(const Image& other)
{
    if (this != &other) {
        Image copy(other);
        std::swap(pixbuf_, copy.pixbuf_);
    }
    return *this;
}

Image::Image(Image&& other) noexcept : pixbuf_(std::exchange(other.pixbuf_, nullptr)) {}

Image& Image::operator=(Image&& other) noexcept
{
    std::swap(pixbuf_, other.pixbuf_);
    return *this;
}

Image::~Image()
{
    if (pixbuf_)
        g_object_unref(pixbuf_);
}

int Image::width() const { return pixbuf_ ? gdk_pixbuf_get_width(pixbuf_) : 0; }
int Image::height() const { return pixbuf_ ? gdk_pixbuf_get_height(pixbuf_) : 0; }

std::optional<std::vector<std::uint8_t>> Image::pngData() const
{
    if (!pixbuf_)
        return std::nullopt;
    gchar* buffer = nullptr;
    gsize size = 0;
    // The fastest deflate level: photos are written while the user waits (a
    // camera photo takes well over twice as long at the default level), and
    // PNG stays lossless at every level; the files come out about 15% larger.
    if (!gdk_pixbuf_save_to_buffer(pixbuf_, &buffer, &size, "png", nullptr, "compression", "1", nullptr))
        return std::nullopt;
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    g_free(buffer);
    return bytes;
}

std::string Image::description() const
{
    if (!pixbuf_)
        return "<Image: none>";
    return fmt::format("<Image: {}, {{{}, {}}}>", static_cast<const void*>(pixbuf_), width(),
                       height());
}

}  // namespace vantelo::platform
