/*
 * Builds the JSON bodies of geocoding and directions replies from campus data. geocodingFound
 * gives one result at one point. directionsFound gives one route whose legs follow the given
 * order. The Route overload wraps the campus route as a single leg, and status carries error
 * answers.
 */
#include "campus-map-service/Replies.h"

namespace vantelo::campus::replies {

using nlohmann::json;

namespace {

json location(const platform::Coordinate& point) { return {{"lat", point.latitude}, {"lng", point.longitude}}; }

json measure(const Measure& m) { return {{"text", m.text}, {"value", m.value}}; }

}  // namespace

json status(const std::string& status, const std::string& errorMessage)
{
    json reply = {{"status", status}};
    // With an empty message, the "error_message" field is left out entirely instead of being sent
    // empty.
    if (!errorMessage.empty())
        reply["error_message"] = errorMessage;
    return reply;
}

json geocodingFound(const std::string& formattedAddress, const platform::Coordinate& point,
                    const std::string& placeId)
{
    return {
        {"status", "OK"},
        {"results",
         {{{"formatted_address", formattedAddress},
           {"geometry", {{"location", location(point)}, {"location_type", "ROOFTOP"}}},
           {"place_id", placeId}}}},
    };
}

json directionsFound(const std::vector<Leg>& legs, const std::string& points, const std::string& summary)
{
    // Starts as an explicit array, so an empty legs list still gives "legs": [] rather than null.
    json legList = json::array();
    for (const Leg& leg : legs) {
        legList.push_back({
            {"start_location", location(leg.start.point)},
            {"end_location", location(leg.end.point)},
            {"start_address", leg.start.name},
            {"end_address", leg.end.name},
            {"distance", measure(leg.distance)},
            {"duration", measure(leg.duration)},
        });
    }
    return {
        {"status", "OK"},
        {"routes", {{{"summary", summary}, {"overview_polyline", {{"points", points}}}, {"legs", legList}}}},
    };
}

json directionsFound(const Route& route)
{
    // The route's origin and destination become the only leg's start and end, with the route's own
    // distance and duration.
    return directionsFound({{route.origin, route.destination, route.distance, route.duration}}, route.points,
                           route.summary);
}

}  // namespace vantelo::campus::replies
