#pragma once

#include "platform/Image.h"

#include <functional>
#include <string>

typedef struct _GCancellable GCancellable;

namespace vantelo::platform {

// Decodes a picture that a person picked (any format gdk-pixbuf reads) and
// turns it upright as its EXIF orientation says. Empty, with one log line
// naming the file and the reason, when the file holds no such picture.
Image loadPickedImage(const std::string& path);

// The same, off the main thread: `done` runs later on the calling thread's
// main context, with the picture or an empty image; never when `cancellable`
// (may be null) was cancelled first.
void loadPickedImageAsync(const std::string& path, GCancellable* cancellable, std::function<void(Image)> done);

}  // namespace vantelo::platform
