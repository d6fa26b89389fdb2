#pragma once

#include "platform/Coordinate.h"

namespace vantelo::platform {

// A latitude and longitude box, from its south-west to its north-east
// corner. Bounds made without coordinates are invalid: they cover nothing,
// and including a coordinate makes them that one point. The box never wraps
// across the 180th meridian: a campus lies far from it.
class CoordinateBounds {
public:
    CoordinateBounds() = default;
    // The box with these two corners, in any order.
    CoordinateBounds(const Coordinate& a, const Coordinate& b);

    bool isValid() const { return valid_; }
    const Coordinate& southWest() const { return southWest_; }
    const Coordinate& northEast() const { return northEast_; }

    // New bounds that cover these and the coordinate.
    CoordinateBounds including(const Coordinate& coordinate) const;
    bool contains(const Coordinate& coordinate) const;

    friend bool operator==(const CoordinateBounds&, const CoordinateBounds&) = default;

private:
    Coordinate southWest_;
    Coordinate northEast_;
    bool valid_ = false;
};

// Where the map looks: the target at its centre, the zoom level, the bearing
// (degrees clockwise from north that the top of the map faces) and the
// viewing angle (degrees of tilt from straight down).
struct CameraPosition {
    Coordinate target;
    float zoom = 0.0f;
    double bearing = 0.0;
    double viewingAngle = 0.0;

    static CameraPosition cameraWithTarget(const Coordinate& target, float zoom)
    {
        return {target, zoom, 0.0, 0.0};
    }
    static CameraPosition cameraWithTarget(const Coordinate& target, float zoom, double bearing,
                                           double viewingAngle)
    {
        return {target, zoom, bearing, viewingAngle};
    }

    friend bool operator==(const CameraPosition&, const CameraPosition&) = default;
};

// A change of camera that the map view works out against its own size:
// bringing bounds into view with some padding (pixels) on every side.
struct CameraUpdate {
    CoordinateBounds bounds;
    double padding = 64.0;

    static CameraUpdate fitBounds(const CoordinateBounds& bounds, double padding = 64.0)
    {
        return {bounds, padding};
    }
};

}  // namespace vantelo::platform
