#pragma once

// The sample campus that the loopback map service answers for: the fixed
// places, the eight sample addresses and the one route, read from a JSON
// data file (campus-map.json beside this file).

#include "platform/Coordinate.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantelo::campus {

struct Place {
    std::string name;  // a title, or an address
    platform::Coordinate point;
};

struct Measure {
    std::string text;
    std::uint64_t value = 0;  // metres or seconds
};

struct Route {
    std::string summary;
    Place origin;
    Place destination;
    std::vector<platform::Coordinate> path;  // from origin to destination
    std::string points;                      // path, in the encoded polyline format
    Measure distance;
    Measure duration;
};

struct CampusMap {
    std::vector<Place> places;     // the familiar places, titled
    std::vector<Place> addresses;  // what geocoding finds
    Route route;
};

class CampusMapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads and checks the data file. A file that is missing, not JSON, of
// another shape, or whose route does not run from origin to destination
// along its own encoded path throws CampusMapError naming the fault.
CampusMap loadCampusMap(const std::string& path);
CampusMap parseCampusMap(const std::string& text);

// The data file in the source tree.
std::string defaultDataFile();

}  // namespace vantelo::campus
