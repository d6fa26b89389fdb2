/*
 * Builds geocoding and directions reply JSON for the map tests through the campus::replies
 * builders, with a flat Leg form that is easy to write inline. directionsReplyWithTotals varies
 * only the per-leg distance and duration values, for the tests of route totals.
 */
#pragma once

#include "campus-map-service/Replies.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vantelo::test {

inline nlohmann::json geocodingReply(double latitude, double longitude, const std::string& formattedAddress)
{
    // Every canned result carries the same place id, "place-1".
    return campus::replies::geocodingFound(formattedAddress, {latitude, longitude}, "place-1");
}

// One route leg in flat form; meters and seconds become the distance and duration values.
struct Leg {
    double startLatitude = 0.0;
    double startLongitude = 0.0;
    double endLatitude = 0.0;
    double endLongitude = 0.0;
    std::string startAddress;
    std::string endAddress;
    std::uint64_t meters = 0;
    std::uint64_t seconds = 0;
};

// Each leg's distance and duration texts are fixed placeholders, so only their numeric values
// differ between tests. The points string has a default for tests that do not look at it.
inline nlohmann::json directionsReply(const std::vector<Leg>& legs, const std::string& points = "_p~iF~ps|U_ulLnnqC")
{
    std::vector<campus::replies::Leg> replyLegs;
    for (const Leg& leg : legs) {
        replyLegs.push_back({{leg.startAddress, {leg.startLatitude, leg.startLongitude}},
                             {leg.endAddress, {leg.endLatitude, leg.endLongitude}},
                             {"some km", leg.meters},
                             {"some mins", leg.seconds}});
    }
    return campus::replies::directionsFound(replyLegs, points, "Campus Dr");
}

// A route of legs that only differ in their distance and duration values.
inline nlohmann::json directionsReplyWithTotals(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& metersAndSeconds)
{
    std::vector<Leg> legs;
    for (const auto& [meters, seconds] : metersAndSeconds)
        legs.push_back({1.0, 2.0, 3.0, 4.0, "From", "To", meters, seconds});
    return directionsReply(legs);
}

}  // namespace vantelo::test
