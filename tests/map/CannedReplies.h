#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vantelo::test {

inline nlohmann::json geocodingReply(double latitude, double longitude, const std::string& formattedAddress)
{
    return {
        {"status", "OK"},
        {"results",
         {{{"formatted_address", formattedAddress},
           {"geometry",
            {{"location", {{"lat", latitude}, {"lng", longitude}}}, {"location_type", "ROOFTOP"}}},
           {"place_id", "place-1"}}}},
    };
}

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

inline nlohmann::json directionsReply(const std::vector<Leg>& legs, const std::string& points = "_p~iF~ps|U_ulLnnqC")
{
    nlohmann::json legList = nlohmann::json::array();
    for (const Leg& leg : legs) {
        legList.push_back({
            {"start_location", {{"lat", leg.startLatitude}, {"lng", leg.startLongitude}}},
            {"end_location", {{"lat", leg.endLatitude}, {"lng", leg.endLongitude}}},
            {"start_address", leg.startAddress},
            {"end_address", leg.endAddress},
            {"distance", {{"text", "some km"}, {"value", leg.meters}}},
            {"duration", {{"text", "some mins"}, {"value", leg.seconds}}},
        });
    }
    return {
        {"status", "OK"},
        {"routes",
         {{{"summary", "Campus Dr"}, {"overview_polyline", {{"points", points}}}, {"legs", legList}}}},
    };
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
