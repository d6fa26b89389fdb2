#pragma once

#include "platform/Coordinate.h"
#include "platform/map/core/CoordinateBounds.h"

#include <optional>

namespace vantelo::platform {

// The web-mercator tile grid that raster tile servers use: at zoom z the
// world is a square of tileSize * 2^z pixels, x growing east from the 180th
// meridian, y growing south from about 85.05 degrees north.
namespace webmercator {

inline constexpr double maxLatitude = 85.05112877980659;
inline constexpr double defaultTileSize = 256.0;

struct WorldPoint {
    double x = 0.0;
    double y = 0.0;
};

struct TileIndex {
    int x = 0;
    int y = 0;
    int zoom = 0;
    friend bool operator==(const TileIndex&, const TileIndex&) = default;
};

// Latitudes beyond maxLatitude are clamped to it, as the tiles end there.
WorldPoint toWorld(const Coordinate& coordinate, double zoom, double tileSize = defaultTileSize);
Coordinate fromWorld(const WorldPoint& point, double zoom, double tileSize = defaultTileSize);
// The tile that holds the coordinate at an integer zoom level.
TileIndex tileAt(const Coordinate& coordinate, int zoom);

// The camera that shows the whole box in a view of width by height pixels
// with `padding` pixels left free on every side: the greatest whole zoom
// level, stepping down from maxZoom to minZoom, at which the box's pixel size
// fits; minZoom when none does. The target is the box's centre on the map
// (the mercator midpoint, so that the box sits in the middle of the view).
// Nothing for invalid bounds.
std::optional<CameraPosition> cameraFitting(const CoordinateBounds& bounds, double width, double height,
                                            double padding, int minZoom, int maxZoom,
                                            double tileSize = defaultTileSize);

}  // namespace webmercator

}  // namespace vantelo::platform
