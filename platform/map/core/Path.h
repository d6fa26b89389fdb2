#pragma once

#include "platform/Coordinate.h"
#include "platform/map/core/EncodedPolyline.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantelo::platform {

// The points a polyline goes through, in order.
class Path {
public:
    Path() = default;
    explicit Path(std::vector<Coordinate> coordinates) : coordinates_(std::move(coordinates)) {}

    // The path of an encoded polyline; nothing when the text is not one, with
    // the reason in `error` when asked for.
    static std::optional<Path> pathFromEncodedPath(std::string_view encoded, std::string* error = nullptr)
    {
        DecodedPolyline decoded = decodePolyline(encoded);
        if (!decoded.ok()) {
            if (error)
                *error = std::move(decoded.error);
            return std::nullopt;
        }
        return Path(std::move(decoded.path));
    }

    const std::vector<Coordinate>& coordinates() const { return coordinates_; }
    std::size_t count() const { return coordinates_.size(); }

    friend bool operator==(const Path&, const Path&) = default;

private:
    std::vector<Coordinate> coordinates_;
};

}  // namespace vantelo::platform
