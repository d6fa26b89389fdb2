#include "map/MapTasks.h"

#include "map/ServiceAddress.h"
#include "map/UrlEncoding.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace vantelo {

using nlohmann::json;
using platform::Coordinate;

namespace {

constexpr char geocodePath[] = "/maps/api/geocode/json?";
constexpr char directionsPath[] = "/maps/api/directions/json?";

// Real replies nest less than ten levels. Copying a parsed value recurses
// once per level, so a hostile reply must not get to nest without bound.
constexpr std::size_t maxReplyDepth = 128;

// Deepest nesting of arrays and objects in text already known to be JSON.
std::size_t nestingDepth(std::string_view jsonText)
{
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : jsonText) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// What a reply says before its shape is looked at: absent when the reply is
// not to be read any further, with the status to report in `status`.
std::optional<json> readReply(const std::optional<std::string>& body, std::string& status)
{
    if (!body) {
        status = MapTasks::statusRequestFailed;
        return std::nullopt;
    }
    json reply = json::parse(*body, nullptr, /*allow_exceptions=*/false);
    if (reply.is_discarded()) {
        status = MapTasks::statusUnparseableReply;
        return std::nullopt;
    }
    if (nestingDepth(*body) > maxReplyDepth || !reply.is_object()) {
        status = MapTasks::statusInvalidReply;
        return std::nullopt;
    }
    const auto found = reply.find("status");
    if (found == reply.end() || !found->is_string()) {
        status = MapTasks::statusInvalidReply;
        return std::nullopt;
    }
    status = found->get<std::string>();
    return reply;
}

const json* member(const json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const json* objectMember(const json& object, const char* key)
{
    const json* value = member(object, key);
    return value && value->is_object() ? value : nullptr;
}

const std::string* textMember(const json& object, const char* key)
{
    const json* value = member(object, key);
    return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

std::optional<double> degreesMember(const json& object, const char* key)
{
    const json* value = member(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    const double degrees = value->get<double>();
    if (!std::isfinite(degrees))
        return std::nullopt;
    return degrees;
}

std::optional<Coordinate> coordinateMember(const json& object, const char* key)
{
    const json* location = objectMember(object, key);
    if (!location)
        return std::nullopt;
    const auto latitude = degreesMember(*location, "lat");
    const auto longitude = degreesMember(*location, "lng");
    if (!latitude || !longitude)
        return std::nullopt;
    return Coordinate{*latitude, *longitude};
}

// The first element of a list member, when it is a non-empty list whose
// first element is an object.
const json* firstObjectOf(const json& object, const char* key)
{
    const json* list = member(object, key);
    if (!list || !list->is_array() || list->empty() || !list->front().is_object())
        return nullptr;
    return &list->front();
}

// A leg's distance or duration "value": a whole number written without
// fraction or exponent, not negative.
std::optional<std::uint64_t> legValue(const json& leg, const char* key)
{
    const json* measure = objectMember(leg, key);
    if (!measure)
        return std::nullopt;
    const json* value = member(*measure, "value");
    if (!value)
        return std::nullopt;
    if (value->is_number_unsigned())
        return value->get<std::uint64_t>();
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value->get<std::int64_t>());
    return std::nullopt;
}

struct RouteTotals {
    std::uint64_t meters = 0;
    std::uint64_t seconds = 0;
};

// Sums over every leg; absent when a leg lacks a value or a sum would not
// fit in 64 bits.
std::optional<RouteTotals> routeTotals(const json& route)
{
    const json* legs = member(route, "legs");
    if (!legs || !legs->is_array())
        return std::nullopt;
    RouteTotals totals;
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    for (const json& leg : *legs) {
        const auto meters = legValue(leg, "distance");
        const auto seconds = legValue(leg, "duration");
        if (!meters || !seconds || *meters > most - totals.meters || *seconds > most - totals.seconds)
            return std::nullopt;
        totals.meters += *meters;
        totals.seconds += *seconds;
    }
    return totals;
}

struct GeocodingResult {
    const json* first = nullptr;
    std::string formattedAddress;
    double latitude = 0.0;
    double longitude = 0.0;
};

std::optional<GeocodingResult> geocodingResult(const json& reply)
{
    GeocodingResult result;
    result.first = firstObjectOf(reply, "results");
    if (!result.first)
        return std::nullopt;
    const std::string* formattedAddress = textMember(*result.first, "formatted_address");
    const json* geometry = objectMember(*result.first, "geometry");
    const auto location = geometry ? coordinateMember(*geometry, "location") : std::nullopt;
    if (!formattedAddress || !location)
        return std::nullopt;
    result.formattedAddress = *formattedAddress;
    result.latitude = location->latitude;
    result.longitude = location->longitude;
    return result;
}

struct DirectionsResult {
    const json* route = nullptr;
    const json* overviewPolyline = nullptr;
    Coordinate origin;
    Coordinate destination;
    std::string originAddress;
    std::string destinationAddress;
};

std::optional<DirectionsResult> directionsResult(const json& reply)
{
    DirectionsResult result;
    result.route = firstObjectOf(reply, "routes");
    if (!result.route)
        return std::nullopt;
    result.overviewPolyline = objectMember(*result.route, "overview_polyline");
    if (!result.overviewPolyline || !textMember(*result.overviewPolyline, "points"))
        return std::nullopt;

    const json* legs = member(*result.route, "legs");
    if (!legs || !legs->is_array() || legs->empty() || !routeTotals(*result.route))
        return std::nullopt;
    for (const json& leg : *legs) {
        if (!leg.is_object())
            return std::nullopt;
    }
    const json& firstLeg = legs->front();
    const json& lastLeg = legs->back();
    const auto origin = coordinateMember(firstLeg, "start_location");
    const auto destination = coordinateMember(lastLeg, "end_location");
    const std::string* originAddress = textMember(firstLeg, "start_address");
    const std::string* destinationAddress = textMember(lastLeg, "end_address");
    if (!origin || !destination || !originAddress || !destinationAddress)
        return std::nullopt;
    result.origin = *origin;
    result.destination = *destination;
    result.originAddress = *originAddress;
    result.destinationAddress = *destinationAddress;
    return result;
}

void complete(const MapTasks::CompletionHandler& handler, std::string_view status, bool success)
{
    if (handler)
        handler(std::string(status), success);
}

// Every reply is read the same way: only an "OK" reply whose whole needed
// shape is there gets stored, so a failed request leaves the earlier results.
template <typename Extract, typename Store>
void handleReply(const std::optional<std::string>& body, const MapTasks::CompletionHandler& handler,
                 Extract extract, Store store)
{
    std::string status;
    const auto reply = readReply(body, status);
    if (!reply || status != MapTasks::statusOK) {
        complete(handler, status, false);
        return;
    }
    const auto result = extract(*reply);
    if (!result) {
        complete(handler, MapTasks::statusInvalidReply, false);
        return;
    }
    store(*result);
    complete(handler, status, true);
}

}  // namespace

std::shared_ptr<MapTasks> MapTasks::create(platform::Settings settings, FetchOptions fetchOptions)
{
    return std::make_shared<MapTasks>(Passkey{}, settings, fetchOptions);
}

MapTasks::MapTasks(Passkey, const platform::Settings& settings, FetchOptions fetchOptions)
    : fetchOptions_(fetchOptions)
{
    const auto address = settings.value(platform::settings::mapServiceAddress);
    const auto key = settings.value(platform::settings::mapServiceKey);

    std::vector<std::string> missing;
    if (!address)
        missing.push_back(platform::Settings::whereToSet(platform::settings::mapServiceAddress));
    if (!key)
        missing.push_back(platform::Settings::whereToSet(platform::settings::mapServiceKey));
    if (!missing.empty()) {
        configurationStatus_ = statusNotConfigured;
        configurationProblem_ =
            fmt::format("Map service requests are off: {} not set.",
                        missing.size() == 1 ? missing.front() + " is"
                                            : fmt::format("{} and {} are", missing[0], missing[1]));
        return;
    }

    const ServiceAddressCheck check = checkServiceAddress(*address);
    if (!check.accepted) {
        configurationStatus_ = statusAddressRefused;
        configurationProblem_ =
            fmt::format("Map service requests are off: the address in {} is refused: {}.",
                        platform::Settings::whereToSet(platform::settings::mapServiceAddress), check.reason);
        return;
    }
    baseURLGeocode_ = check.base + geocodePath;
    baseURLDirections_ = check.base + directionsPath;
    key_ = *key;
}

bool MapTasks::refuseWhenNotConfigured(const CompletionHandler& completionHandler)
{
    if (configurationStatus_.empty())
        return false;
    if (!configurationProblemLogged_) {
        platform::logLine(configurationProblem_);
        configurationProblemLogged_ = true;
    }
    platform::dispatchMainAsync([self = shared_from_this(), completionHandler] {
        complete(completionHandler, self->configurationStatus_, false);
    });
    return true;
}

void MapTasks::post(std::string url,
                    void (MapTasks::*handleReply)(const std::optional<std::string>&, const CompletionHandler&),
                    CompletionHandler completionHandler)
{
    platform::dispatchMainAsync(
        [self = shared_from_this(), url = std::move(url), handleReply, completionHandler = std::move(completionHandler)] {
            ((*self).*handleReply)(fetchSynchronously(url, self->fetchOptions_), completionHandler);
        });
}

void MapTasks::geocodeAddress(std::optional<std::string> address, CompletionHandler completionHandler)
{
    if (!address) {
        complete(completionHandler, statusNoValidAddress, false);
        return;
    }
    if (refuseWhenNotConfigured(completionHandler))
        return;
    // Only the query is encoded: the base is a URL already, and encoding it
    // would break an IPv6 host in brackets. The key goes last, as it is.
    std::string url = baseURLGeocode_ + percentEncodeQuery("address=" + *address) + "&key=" + key_;
    post(std::move(url), &MapTasks::handleGeocodingReply, std::move(completionHandler));
}

void MapTasks::geocodeAddress(const char* address, StatusBlock block)
{
    geocodeAddress(address ? std::optional<std::string>(address) : std::nullopt,
                   [block = std::move(block)](const std::string& status, bool success) {
                       block.invoke(status.c_str(), success);
                   });
}

void MapTasks::requestDirections(std::optional<Coordinate> origin,
                                 std::optional<Coordinate> destination,
                                 [[maybe_unused]] std::optional<std::vector<std::string>> waypoints,
                                 [[maybe_unused]] const void* travelMode,
                                 CompletionHandler completionHandler)
{
    if (!origin) {
        complete(completionHandler, statusOriginIsNil, false);
        return;
    }
    if (!destination) {
        complete(completionHandler, statusDestinationIsNil, false);
        return;
    }
    if (refuseWhenNotConfigured(completionHandler))
        return;
    const std::string query = fmt::format(
        "origin={},{}&destination={},{}", coordinateText(origin->latitude), coordinateText(origin->longitude),
        coordinateText(destination->latitude), coordinateText(destination->longitude));
    std::string url = baseURLDirections_ + percentEncodeQuery(query) + "&key=" + key_;
    post(std::move(url), &MapTasks::handleDirectionsReply, std::move(completionHandler));
}

void MapTasks::calculateTotalDistanceAndDuration()
{
    const auto totals = selectedRoute ? routeTotals(*selectedRoute) : std::nullopt;
    if (!totals) {
        totalDistanceInMeters = 0;
        totalDistance.reset();
        totalDurationInSeconds = 0;
        totalDuration.reset();
        return;
    }
    totalDistanceInMeters = totals->meters;
    totalDurationInSeconds = totals->seconds;

    // Whole kilometres, by design: 12,345 m reads 12.0 Km.
    const auto kilometres = static_cast<double>(totalDistanceInMeters / 1000);
    totalDistance = fmt::format("Total Distance: {:.1f} Km", kilometres);

    const std::uint64_t s = totalDurationInSeconds;
    totalDuration = fmt::format("Duration: {} d, {} h, {} mins, {} secs", s / 86400, (s / 3600) % 24,
                                (s / 60) % 60, s % 60);
}

void MapTasks::handleGeocodingReply(const std::optional<std::string>& body,
                                    const CompletionHandler& completionHandler)
{
    handleReply(body, completionHandler, geocodingResult, [this](const auto& result) {
        lookupAddressResults = *result.first;
        fetchedFormattedAddress = result.formattedAddress;
        fetchedAddressLongitude = result.longitude;
        fetchedAddressLatitude = result.latitude;
    });
}

void MapTasks::handleDirectionsReply(const std::optional<std::string>& body,
                                     const CompletionHandler& completionHandler)
{
    handleReply(body, completionHandler, directionsResult, [this](const auto& result) {
        selectedRoute = *result.route;
        overviewPolyline = *result.overviewPolyline;
        originCoordinate = result.origin;
        destinationCoordinate = result.destination;
        originAddress = result.originAddress;
        destinationAddress = result.destinationAddress;
        calculateTotalDistanceAndDuration();
    });
}

}  // namespace vantelo
