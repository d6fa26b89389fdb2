#pragma once

#include "platform/Coordinate.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantelo::platform {

// The outcome of decoding an encoded polyline: the path, or why the text is
// not one. A failed decoding holds no coordinates.
struct DecodedPolyline {
    std::vector<Coordinate> path;
    // Empty when the text decoded; otherwise a short reason naming the
    // character position, for a printed line.
    std::string error;

    bool ok() const { return error.empty(); }
};

// Decodes the encoded polyline algorithm format (five-bit chunks offset by
// 63, zig-zag signed deltas at five decimal places, latitude before
// longitude). The text comes from a web service reply, so anything is
// possible: a character outside '?'..'~', a value cut off by the end of the
// text, a latitude without its longitude, a value beyond 32 bits or a point
// off the globe each give an error. The empty text is the empty path.
// Runs in time linear in the text and never reads past its end.
DecodedPolyline decodePolyline(std::string_view encoded);

// The encoding of a path, rounding to five decimal places: the inverse of
// decodePolyline, for tests and fixtures.
std::string encodePolyline(const std::vector<Coordinate>& path);

}  // namespace vantelo::platform
