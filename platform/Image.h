#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct _GdkPixbuf GdkPixbuf;

namespace vantelo::platform {

// A decoded picture, shared by reference (copies refer to the same pixels).
// An Image may be empty: "no image".
class Image {
public:
    Image() = default;
    // Takes over one reference to the pixbuf.
    static Image adopt(GdkPixbuf* pixbuf);
    // Adds a reference of its own.
    static Image share(GdkPixbuf* pixbuf);

    // Any format gdk-pixbuf decodes; empty when the file is missing or is no picture.
    static Image fromFile(const std::string& path);
    static Image fromBytes(const std::vector<std::uint8_t>& bytes);
    // Looks the name up in the app's bundle first, then treats it as the path
    // of a regular file.
    static Image named(const std::string& name);
    // The same picture decoded straight to the smallest size that covers
    // width x height pixels with its own proportions, or at its own size when
    // that is smaller: a large photo never reaches memory at full size.
    static Image named(const std::string& name, int width, int height);

    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    ~Image();

    explicit operator bool() const { return pixbuf_ != nullptr; }
    GdkPixbuf* pixbuf() const { return pixbuf_; }
    int width() const;
    int height() const;

    // PNG encoding; absent for an empty image or when encoding fails.
    std::optional<std::vector<std::uint8_t>> pngData() const;
    // A short text naming the object and its size, for log lines.
    std::string description() const;

private:
    GdkPixbuf* pixbuf_ = nullptr;
};

// The bundle path that an image name has: the app's resource prefix + "/images/" + name.
std::string bundleImagePath(const std::string& name);

}  // namespace vantelo::platform
