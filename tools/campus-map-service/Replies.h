#pragma once

// Replies in the shapes of the web map service's geocoding and directions
// interfaces, as the app's client reads them. Shared by the loopback campus
// map service and the tests' canned replies.

#include "campus-map-service/CampusMap.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vantelo::campus::replies {

// A reply that carries only a status other than "OK", such as
// "ZERO_RESULTS", with the service's optional explanation.
nlohmann::json status(const std::string& status, const std::string& errorMessage = {});

nlohmann::json geocodingFound(const std::string& formattedAddress, const platform::Coordinate& point,
                              const std::string& placeId);

struct Leg {
    Place start;
    Place end;
    Measure distance;
    Measure duration;
};

nlohmann::json directionsFound(const std::vector<Leg>& legs, const std::string& points,
                               const std::string& summary);
// The campus's one route, as a single leg.
nlohmann::json directionsFound(const Route& route);

}  // namespace vantelo::campus::replies
