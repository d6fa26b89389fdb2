#pragma once

#include "platform/Image.h"

#include <optional>
#include <string>

namespace vantelo {

// Writes the image as PNG, atomically (temporary file, then rename).
bool savePNGImage(const platform::Image& image, const std::string& path);

// The full path of a file name directly in the user's Documents folder
// (XDG Documents), which is created when missing.
std::string documentsFilePath(const std::string& fileName);

// Decodes the picture at the path (any format gdk-pixbuf reads). When there is
// none, prints "Missing image at : " and the path, and gives an empty image.
platform::Image loadImageFile(const std::string& path);

// The photo-file procedure of check-ins and posts: saves the image under
// prefix + "testImage.png" in Documents, reads it back, and yields the path
// only when the read-back succeeds.
std::optional<std::string> storePhotoFile(const std::string& prefix, const platform::Image& image);

}  // namespace vantelo
