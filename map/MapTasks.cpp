#include "map/MapTasks.h"

#include "map/ServiceAddress.h"
#include "map/UrlEncoding.h"
#include "platform/BackgroundQueue.h"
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

// What a reply gives to store, copied out of the parsed reply, so that it can
// travel from the worker to the main thread on its own.
struct GeocodingResult {
    json first;
    std::string formattedAddress;
    double latitude = 0.0;
    double longitude = 0.0;
};

std::optional<GeocodingResult> geocodingResult(const json& reply)
{
    const json* first = firstObjectOf(reply, "results");
    if (!first)
        return std::nullopt;
    const std::string* formattedAddress = textMember(*first, "formatted_address");
    const json* geometry = objectMember(*first, "geometry");
    const auto location = geometry ? coordinateMember(*geometry, "location") : std::nullopt;
    if (!formattedAddress || !location)
        return std::nullopt;
    GeocodingResult result;
    result.first = *first;
    result.formattedAddress = *formattedAddress;
    result.latitude = location->latitude;
    result.longitude = location->longitude;
    return result;
}

struct DirectionsResult {
    json route;
    json overviewPolyline;
    Coordinate origin;
    Coordinate destination;
    std::string originAddress;
    std::string destinationAddress;
};

std::optional<DirectionsResult> directionsResult(const json& reply)
{
    const json* route = firstObjectOf(reply, "routes");
    if (!route)
        return std::nullopt;
    const json* overviewPolyline = objectMember(*route, "overview_polyline");
    if (!overviewPolyline || !textMember(*overviewPolyline, "points"))
        return std::nullopt;

    const json* legs = member(*route, "legs");
    if (!legs || !legs->is_array() || legs->empty() || !routeTotals(*route))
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
    DirectionsResult result;
    result.route = *route;
    result.overviewPolyline = *overviewPolyline;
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

// A reply as read, before anything is stored: the status to report, and the
// results only when the status is "OK" and the whole needed shape is there.
template <typename Result>
struct ReadReply {
    std::string status;
    std::optional<Result> result;
};

// Every reply is read the same way, and reading touches no client, so it can
// run on the worker.
template <typename Result>
ReadReply<Result> readReplyWith(const std::optional<std::string>& body,
                                std::optional<Result> (*extract)(const json&))
{
    ReadReply<Result> read;
    const auto reply = readReply(body, read.status);
    if (!reply || read.status != MapTasks::statusOK)
        return read;
    read.result = extract(*reply);
    if (!read.result)
        read.status = MapTasks::statusInvalidReply;
    return read;
}

void store(MapTasks& tasks, GeocodingResult&& result)
{
    tasks.lookupAddressResults = std::move(result.first);
    tasks.fetchedFormattedAddress = std::move(result.formattedAddress);
    tasks.fetchedAddressLongitude = result.longitude;
    tasks.fetchedAddressLatitude = result.latitude;
}

void store(MapTasks& tasks, DirectionsResult&& result)
{
    tasks.selectedRoute = std::move(result.route);
    tasks.overviewPolyline = std::move(result.overviewPolyline);
    tasks.originCoordinate = result.origin;
    tasks.destinationCoordinate = result.destination;
    tasks.originAddress = std::move(result.originAddress);
    tasks.destinationAddress = std::move(result.destinationAddress);
    tasks.calculateTotalDistanceAndDuration();
}

// Only a reply with results gets stored, so a failed request leaves the
// earlier results; the handler is called right after the storing.
template <typename Result>
void deliver(MapTasks& tasks, ReadReply<Result>&& read, const MapTasks::CompletionHandler& handler)
{
    if (!read.result) {
        complete(handler, read.status, false);
        return;
    }
    store(tasks, std::move(*read.result));
    complete(handler, read.status, true);
}

// The one worker on which every client's requests wait for their replies, so
// that requests reach the service one at a time and in posting order,
// whichever client made them. Never destroyed, nor waited for: a fetch still
// in flight must not hold up the exit of the app.
platform::BackgroundQueue& requestWorker()
{
    static auto* const worker = new platform::BackgroundQueue("map-requests");
    return *worker;
}

// What a request carries to the worker and back. The worker moves it on into
// the block that it posts to the main queue, so the client and the handler
// (and the screen that the handler may hold) are let go on the main thread.
struct Delivery {
    std::shared_ptr<MapTasks> client;
    MapTasks::CompletionHandler handler;
};

template <typename Result>
void deliverOnMainQueue(std::shared_ptr<Delivery> delivery, ReadReply<Result> read)
{
    platform::dispatchMainAsync([delivery = std::move(delivery), read = std::move(read)]() mutable {
        deliver(*delivery->client, std::move(read), delivery->handler);
    });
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

bool MapTasks::refuseWhenNotConfigured(CompletionHandler& completionHandler)
{
    if (configurationStatus_.empty())
        return false;
    if (!configurationProblemLogged_) {
        platform::logLine(configurationProblem_);
        configurationProblemLogged_ = true;
    }
    // Through the worker like any request, so that it keeps its place among
    // the requests posted before it.
    auto delivery = std::make_shared<Delivery>(Delivery{shared_from_this(), std::move(completionHandler)});
    requestWorker().async([delivery = std::move(delivery), status = configurationStatus_]() mutable {
        platform::dispatchMainAsync([delivery = std::move(delivery), status] {
            complete(delivery->handler, status, false);
        });
    });
    return true;
}

void MapTasks::post(std::string url, RequestKind kind, CompletionHandler completionHandler)
{
    auto delivery = std::make_shared<Delivery>(Delivery{shared_from_this(), std::move(completionHandler)});
    requestWorker().async(
        [url = std::move(url), options = fetchOptions_, kind, delivery = std::move(delivery)]() mutable {
            const auto body = fetchSynchronously(url, options);
            if (kind == RequestKind::geocoding)
                deliverOnMainQueue(std::move(delivery), readReplyWith(body, geocodingResult));
            else
                deliverOnMainQueue(std::move(delivery), readReplyWith(body, directionsResult));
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
    post(std::move(url), RequestKind::geocoding, std::move(completionHandler));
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
    post(std::move(url), RequestKind::directions, std::move(completionHandler));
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
    deliver(*this, readReplyWith(body, geocodingResult), completionHandler);
}

void MapTasks::handleDirectionsReply(const std::optional<std::string>& body,
                                     const CompletionHandler& completionHandler)
{
    deliver(*this, readReplyWith(body, directionsResult), completionHandler);
}

}  // namespace vantelo
