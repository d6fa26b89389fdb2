/*
 * Builds and grows the latitude and longitude box: the two-corner constructor sorts the corners
 * with min and max, including widens a copy by one coordinate, and contains tests both ranges with
 * the edges counted as inside.
 */
#include "platform/map/core/CoordinateBounds.h"

#include <algorithm>

namespace vantelo::platform {

CoordinateBounds::CoordinateBounds(const Coordinate& a, const Coordinate& b)
    : southWest_{std::min(a.latitude, b.latitude), std::min(a.longitude, b.longitude)},
      northEast_{std::max(a.latitude, b.latitude), std::max(a.longitude, b.longitude)},
      valid_(true)
{
}

CoordinateBounds CoordinateBounds::including(const Coordinate& coordinate) const
{
    // The corners of invalid bounds belong to no box, so taking min and max against them would be
    // wrong; growing starts fresh at the point.
    if (!valid_)
        return CoordinateBounds(coordinate, coordinate);
    CoordinateBounds result = *this;
    result.southWest_.latitude = std::min(southWest_.latitude, coordinate.latitude);
    result.southWest_.longitude = std::min(southWest_.longitude, coordinate.longitude);
    result.northEast_.latitude = std::max(northEast_.latitude, coordinate.latitude);
    result.northEast_.longitude = std::max(northEast_.longitude, coordinate.longitude);
    return result;
}

bool CoordinateBounds::contains(const Coordinate& coordinate) const
{
    // A box made from one point contains that point; invalid bounds contain nothing, whatever
    // their corners hold.
    return valid_ && coordinate.latitude >= southWest_.latitude && coordinate.latitude <= northEast_.latitude &&
           coordinate.longitude >= southWest_.longitude && coordinate.longitude <= northEast_.longitude;
}

}  // namespace vantelo::platform
