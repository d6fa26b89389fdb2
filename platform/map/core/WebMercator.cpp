/*
 * Maps coordinates to and from pixel positions on the web-mercator square, picks tiles and fits a
 * camera to a box. toWorld and fromWorld undo each other for latitudes within maxLatitude. tileAt
 * calls toWorld with a tile size of 1, so the whole part of the result is the tile number.
 * cameraFitting tries zoom levels from the top down, measuring the box with toWorld at each level.
 */
#include "platform/map/core/WebMercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantelo::platform::webmercator {

namespace {

// At zoom 0 the world is one tile, and each level doubles its side: zoom 3 with 256-pixel tiles
// gives 2048.
double worldSize(double zoom, double tileSize) { return tileSize * std::exp2(zoom); }

}  // namespace

WorldPoint toWorld(const Coordinate& coordinate, double zoom, double tileSize)
{
    const double size = worldSize(zoom, tileSize);
    // Clamping keeps tan and 1/cos finite, since y would be infinite at the poles.
    const double latitude = std::clamp(coordinate.latitude, -maxLatitude, maxLatitude) * std::numbers::pi / 180.0;
    const double x = (coordinate.longitude + 180.0) / 360.0 * size;
    // y is 0 at maxLatitude north, half the size at the equator (log 1 = 0), and the full size at
    // maxLatitude south.
    const double y = (1.0 - std::log(std::tan(latitude) + 1.0 / std::cos(latitude)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

Coordinate fromWorld(const WorldPoint& point, double zoom, double tileSize)
{
    const double size = worldSize(zoom, tileSize);
    const double longitude = point.x / size * 360.0 - 180.0;
    const double n = std::numbers::pi * (1.0 - 2.0 * point.y / size);
    // atan(sinh(n)) undoes log(tan + 1/cos): y = 0 gives n = pi, which is about maxLatitude.
    const double latitude = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return {latitude, longitude};
}

TileIndex tileAt(const Coordinate& coordinate, int zoom)
{
    const WorldPoint point = toWorld(coordinate, zoom, 1.0);
    const int last = (1 << zoom) - 1;
    // Longitude 180 and the southern edge land exactly on the world's size, so clamping puts them
    // in the last tile instead of one past it.
    return {std::clamp(static_cast<int>(std::floor(point.x)), 0, last),
            std::clamp(static_cast<int>(std::floor(point.y)), 0, last), zoom};
}

std::optional<CameraPosition> cameraFitting(const CoordinateBounds& bounds, double width, double height,
                                            double padding, int minZoom, int maxZoom, double tileSize)
{
    if (!bounds.isValid())
        return std::nullopt;
    // A maxZoom below minZoom is raised to it, so the loop never runs and minZoom is used.
    maxZoom = std::max(minZoom, maxZoom);
    // A view narrower than its padding still shows the box: use what is left, at least one pixel.
    const double freeWidth = std::max(1.0, width - 2.0 * padding);
    const double freeHeight = std::max(1.0, height - 2.0 * padding);

    int zoom = maxZoom;
    for (; zoom > minZoom; --zoom) {
        const WorldPoint southWest = toWorld(bounds.southWest(), zoom, tileSize);
        const WorldPoint northEast = toWorld(bounds.northEast(), zoom, tileSize);
        // y grows southward, so the box's height is the south-west y minus the north-east y.
        if (northEast.x - southWest.x <= freeWidth && southWest.y - northEast.y <= freeHeight)
            break;
    }

    // When no level fits, the loop ends at minZoom without measuring it, and minZoom is used
    // anyway.
    const WorldPoint southWest = toWorld(bounds.southWest(), zoom, tileSize);
    const WorldPoint northEast = toWorld(bounds.northEast(), zoom, tileSize);
    const WorldPoint middle{(southWest.x + northEast.x) / 2.0, (southWest.y + northEast.y) / 2.0};
    // The middle is taken in pixels and converted back, so its latitude is not the plain average
    // of the corners' latitudes.
    return CameraPosition::cameraWithTarget(fromWorld(middle, zoom, tileSize), static_cast<float>(zoom));
}

}  // namespace vantelo::platform::webmercator
