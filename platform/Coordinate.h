#pragma once

namespace vantelo::platform {

// A point on the earth: latitude, then longitude, in degrees.
struct Coordinate {
    double latitude = 0.0;
    double longitude = 0.0;

    friend bool operator==(const Coordinate&, const Coordinate&) = default;
};

}  // namespace vantelo::platform
