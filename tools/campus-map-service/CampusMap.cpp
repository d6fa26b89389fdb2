/*
 * Turns the campus map JSON text into a CampusMap and refuses any file that does not match the
 * expected shape. Small readers (need, text, degrees, coordinate, place, places, measure, route)
 * each check one part and name where it sits, such as "addresses[3]" or "route path[0]". Each one
 * calls fail on the first fault, so the caller gets a single CampusMapError rather than a partial
 * map. parseCampusMap reads places, then addresses, then the route, and loadCampusMap only adds
 * reading the whole file.
 */
#include "campus-map-service/CampusMap.h"

#include "platform/map/core/EncodedPolyline.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

namespace vantelo::campus {

namespace {

using nlohmann::json;
using platform::Coordinate;

// Every fault leaves through here with the same "campus map data: " prefix, so a caller can catch
// one error type and show its text as it is.
[[noreturn]] void fail(const std::string& what)
{
    throw CampusMapError("campus map data: " + what);
}

// Fails both when the key is absent and when the holder is not an object at all, such as a list
// entry that is a number.
const json& need(const json& object, const char* key, const std::string& where)
{
    if (!object.is_object() || !object.contains(key))
        fail(fmt::format("{} has no \"{}\"", where, key));
    return object.at(key);
}

std::string text(const json& object, const char* key, const std::string& where)
{
    const json& value = need(object, key, where);
    // An empty string is rejected like a wrong type, so every name, address, summary or points
    // text that is read holds at least one character.
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        fail(fmt::format("\"{}\" of {} is not a non-empty text", key, where));
    return value.get<std::string>();
}

double degrees(const json& value, double limit, const std::string& where)
{
    // Integers pass as well as decimals, but NaN and infinities do not. With limit 90, a latitude
    // of 91 or -90.5 fails while -90 is accepted.
    if (!value.is_number() || !std::isfinite(value.get<double>()) || std::abs(value.get<double>()) > limit)
        fail(fmt::format("{} is not a number of degrees within ±{}", where, limit));
    return value.get<double>();
}

Coordinate coordinate(const json& object, const std::string& where)
{
    // The where text grows a suffix, so a bad longitude in "places[2]" is reported as "places[2]
    // lng".
    return {degrees(need(object, "lat", where), 90.0, where + " lat"),
            degrees(need(object, "lng", where), 180.0, where + " lng")};
}

Place place(const json& object, const char* nameKey, const std::string& where)
{
    return {text(object, nameKey, where), coordinate(object, where)};
}

std::vector<Place> places(const json& data, const char* listKey, const char* nameKey)
{
    const json& list = need(data, listKey, "the file");
    // An empty list is refused as well, so the service always has at least one place and one
    // address.
    if (!list.is_array() || list.empty())
        fail(fmt::format("\"{}\" is not a non-empty list", listKey));
    std::vector<Place> result;
    for (std::size_t i = 0; i < list.size(); ++i)
        result.push_back(place(list[i], nameKey, fmt::format("{}[{}]", listKey, i)));
    return result;
}

Measure measure(const json& route, const char* key)
{
    const std::string where = fmt::format("route {}", key);
    const json& object = need(route, key, "the route");
    const json& value = need(object, "value", where);
    // Only non-negative integers pass, because the JSON reader stores them as unsigned: 1200 is
    // accepted, while 1200.0 and -5 are refused.
    if (!value.is_number_unsigned())
        fail(where + " value is not a whole number");
    return {text(object, "text", where), value.get<std::uint64_t>()};
}

// Rounds to the fifth decimal, the precision of the encoded polyline format. For example,
// 51.507412 × 1e5 = 5150741.2, which rounds to 5150741.
long long fifthDecimals(double degrees) { return std::llround(degrees * 1e5); }

// Compares the path ends with the origin and destination at the polyline's precision, so ends that
// differ only beyond the fifth decimal still count as the same point.
bool samePoint(const Coordinate& a, const Coordinate& b)
{
    return fifthDecimals(a.latitude) == fifthDecimals(b.latitude) &&
           fifthDecimals(a.longitude) == fifthDecimals(b.longitude);
}

Route route(const json& data)
{
    const json& object = need(data, "route", "the file");
    Route result;
    result.summary = text(object, "summary", "the route");
    result.origin = place(need(object, "origin", "the route"), "address", "route origin");
    result.destination = place(need(object, "destination", "the route"), "address", "route destination");
    const json& path = need(object, "path", "the route");
    // A route needs two points or more, so it has distinct front and back ends for the check
    // below.
    if (!path.is_array() || path.size() < 2)
        fail("route path is not a list of two points or more");
    for (std::size_t i = 0; i < path.size(); ++i) {
        const std::string where = fmt::format("route path[{}]", i);
        if (!path[i].is_array() || path[i].size() != 2)
            fail(where + " is not a [lat, lng] pair");
        result.path.push_back({degrees(path[i][0], 90.0, where), degrees(path[i][1], 180.0, where)});
    }
    result.points = text(object, "points", "the route");
    result.distance = measure(object, "distance");
    result.duration = measure(object, "duration");

    // These checks run only after every field has been read, so a missing field is reported before
    // any mismatch between fields.
    if (!samePoint(result.path.front(), result.origin.point) ||
        !samePoint(result.path.back(), result.destination.point))
        fail("route path does not run from the origin to the destination");
    // The stored points text must be exactly what encoding the path gives, character for
    // character, so the path and points always describe the same line.
    if (platform::encodePolyline(result.path) != result.points)
        fail("route points are not the encoded route path");
    return result;
}

}  // namespace

CampusMap parseCampusMap(const std::string& text)
{
    // Parses without exceptions: a syntax error leaves a discarded value, which is reported as
    // "not JSON" instead of the library's own exception.
    const json data = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (data.is_discarded())
        fail("not JSON");
    if (!data.is_object())
        fail("not a JSON object");
    CampusMap campus;
    campus.places = places(data, "places", "title");
    campus.addresses = places(data, "addresses", "address");
    campus.route = route(data);
    return campus;
}

CampusMap loadCampusMap(const std::string& path)
{
    // Opened in binary mode so the bytes reach the parser unchanged. The whole file is read into
    // memory before parsing.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw CampusMapError("campus map data: cannot read " + path);
    std::ostringstream contents;
    contents << file.rdbuf();
    return parseCampusMap(contents.str());
}

std::string defaultDataFile() { return VANTELO_CAMPUS_MAP_DATA; }

}  // namespace vantelo::campus
