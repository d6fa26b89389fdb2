#pragma once

#include "platform/Image.h"

namespace vantelo::platform {

// The pin picture tinted with a colour (channels from 0 to 1): every pixel's
// colour is multiplied by it, so the white body takes the colour, the greys
// its shades, and transparency stays as it was. An empty picture stays empty.
Image tintedImage(const Image& picture, double red, double green, double blue);

}  // namespace vantelo::platform
