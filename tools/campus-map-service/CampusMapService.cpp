/*
 * Answers the app's geocoding, directions and tile requests from one CampusMap, over cpp-httplib.
 * answer sends a request to a handler by its path. The geocoding and directions handlers first
 * wait out the configured reply delay, then build JSON through the replies helpers. Tiles come
 * from a TileCache. stop sets a flag under stopMutex_ and wakes any waits on stopped_, and the
 * flag is never cleared. Once stopped, every later delay returns at once.
 */
#include "campus-map-service/CampusMapService.h"

#include "campus-map-service/Replies.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace vantelo::campus {

namespace {

constexpr std::string_view geocodePath = "/maps/api/geocode/json";
constexpr std::string_view directionsPath = "/maps/api/directions/json";
constexpr std::string_view tilesPrefix = "/tiles/";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Percent-decoding as the app encodes: "+" stays a plus sign.
std::optional<std::string> percentDecode(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Needs two characters after the "%": for "a%4", i is 1 and i + 2 equals the size, so the
        // text is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

// Trims only spaces and tabs at both ends and lowers ASCII letters, so " Main St " and "main st"
// compare equal. Inner spaces must match exactly.
std::string comparable(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

template <typename Number>
std::optional<Number> number(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12x", "" and " 12" all give nullopt, and from_chars also
    // refuses a leading "+".
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "lat,lng" as the app writes it.
std::optional<platform::Coordinate> coordinateText(std::string_view text)
{
    const auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto latitude = number<double>(text.substr(0, comma));
    const auto longitude = number<double>(text.substr(comma + 1));
    if (!latitude || !longitude)
        return std::nullopt;
    return platform::Coordinate{*latitude, *longitude};
}

// The app writes six decimals.
bool samePoint(const platform::Coordinate& sent, const platform::Coordinate& point)
{
    // Six decimals round each value by up to 0.5e-6. The 0.6e-6 margin allows for that plus
    // floating-point error, so a sent 51.507412 still matches a stored 51.5074123.
    return std::abs(sent.latitude - point.latitude) <= 0.6e-6 &&
           std::abs(sent.longitude - point.longitude) <= 0.6e-6;
}

void sendJson(httplib::Response& response, const nlohmann::json& reply)
{
    // Every JSON answer goes out as HTTP 200, error statuses included, because the outcome is
    // carried in the body's "status" field.
    response.status = 200;
    response.set_content(reply.dump(), "application/json; charset=UTF-8");
}

const char missingKey[] = "The request is missing an API key.";

}  // namespace

CampusMapService::CampusMapService(CampusMap campus, ServiceOptions options)
    : campus_(std::move(campus)), options_(options)
{
}

bool CampusMapService::answer(const httplib::Request& request, httplib::Response& response)
{
    // The raw target: the address may hold "&" and "+", which the app sends
    // unencoded and a general query parser would split or turn into spaces.
    const std::string_view target = request.target;
    const auto question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string query(question == std::string_view::npos ? std::string_view() : target.substr(question + 1));

    if (path == geocodePath) {
        waitReplyDelay();
        answerGeocoding(query, response);
        return true;
    }
    if (path == directionsPath) {
        waitReplyDelay();
        answerDirections(query, response);
        return true;
    }
    // The check of path.size() > 4 keeps the ".png" suffix test from reading before the start of
    // the path. For "/tiles/3/4/5.png", zxy becomes "3/4/5".
    if (path.substr(0, tilesPrefix.size()) == tilesPrefix && path.size() > 4 &&
        path.substr(path.size() - 4) == ".png") {
        std::string_view zxy = path.substr(tilesPrefix.size(), path.size() - tilesPrefix.size() - 4);
        const auto first = zxy.find('/');
        const auto second = first == std::string_view::npos ? first : zxy.find('/', first + 1);
        // A path with fewer than two slashes between the prefix and ".png" is not a tile request
        // and is passed on as unanswered.
        if (second == std::string_view::npos)
            return false;
        const auto z = number<int>(zxy.substr(0, first));
        const auto x = number<long long>(zxy.substr(first + 1, second - first - 1));
        const auto y = number<long long>(zxy.substr(second + 1));
        // When any part fails to parse, or the cache says the numbers are not a tile, png is
        // nullopt and the request is left for the caller to answer 404.
        const auto png = z && x && y ? tiles_.tile(*z, *x, *y) : std::nullopt;
        if (!png)
            return false;
        // An empty PNG means rendering failed for a valid tile, so the answer is a server error
        // rather than a missing tile.
        if (png->empty()) {
            response.status = 500;
            return true;
        }
        response.status = 200;
        response.set_header("Cache-Control", "max-age=86400");
        response.set_content(*png, "image/png");
        return true;
    }
    return false;
}

void CampusMapService::answerGeocoding(const std::string& query, httplib::Response& response)
{
    constexpr std::string_view addressKey = "address=";
    constexpr std::string_view keyKey = "&key=";
    // The app sends the address first and the key last, so the key follows
    // the last "&key=" whatever the address holds.
    const auto keyAt = query.rfind(keyKey);
    // A missing key or an empty one after "&key=" both count as no key, and this is checked before
    // the address.
    if (keyAt == std::string::npos || keyAt + keyKey.size() == query.size()) {
        sendJson(response, replies::status("REQUEST_DENIED", missingKey));
        return;
    }
    if (query.compare(0, addressKey.size(), addressKey) != 0 || keyAt < addressKey.size()) {
        sendJson(response, replies::status("INVALID_REQUEST", "The request has no address."));
        return;
    }
    // Only the span between "address=" and the last "&key=" is decoded, so any "&" or "=" inside
    // the address stays part of it.
    const auto address =
        percentDecode(std::string_view(query).substr(addressKey.size(), keyAt - addressKey.size()));
    if (!address) {
        sendJson(response, replies::status("INVALID_REQUEST", "The address is not percent-encoded properly."));
        return;
    }
    const std::string wanted = comparable(*address);
    for (std::size_t i = 0; i < campus_.addresses.size(); ++i) {
        const Place& place = campus_.addresses[i];
        if (comparable(place.name) == wanted) {
            // The place id is numbered from 1 in file order, so the first address is "campus-1".
            // The reply uses the file's spelling of the address, not the spelling that was sent.
            sendJson(response, replies::geocodingFound(place.name, place.point, "campus-" + std::to_string(i + 1)));
            return;
        }
    }
    sendJson(response, {{"status", "ZERO_RESULTS"}, {"results", nlohmann::json::array()}});
}

void CampusMapService::answerDirections(const std::string& query, httplib::Response& response)
{
    std::optional<std::string> origin;
    std::optional<std::string> destination;
    std::optional<std::string> key;
    std::string_view rest = query;
    // Splits on every "&" and ignores parts with no "=". A later repeat of a name replaces the
    // earlier one, and a value whose percent-decoding fails becomes nullopt.
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string_view part = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        const auto equals = part.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view name = part.substr(0, equals);
        auto value = percentDecode(part.substr(equals + 1));
        if (name == "origin")
            origin = std::move(value);
        else if (name == "destination")
            destination = std::move(value);
        else if (name == "key")
            key = std::move(value);
    }
    // Because a key that fails to decode is nullopt, it is answered like a missing key.
    if (!key || key->empty()) {
        sendJson(response, replies::status("REQUEST_DENIED", missingKey));
        return;
    }
    const auto from = origin ? coordinateText(*origin) : std::nullopt;
    const auto to = destination ? coordinateText(*destination) : std::nullopt;
    if (!from || !to) {
        sendJson(response, replies::status("INVALID_REQUEST", "Origin and destination must be lat,lng."));
        return;
    }
    const Route& route = campus_.route;
    // Only the one route's exact ends, in that order, give a route. Swapping origin and
    // destination gives ZERO_RESULTS.
    if (samePoint(*from, route.origin.point) && samePoint(*to, route.destination.point)) {
        sendJson(response, replies::directionsFound(route));
        return;
    }
    sendJson(response, {{"status", "ZERO_RESULTS"}, {"routes", nlohmann::json::array()}});
}

void CampusMapService::waitReplyDelay()
{
    // A zero or negative delay skips taking the lock entirely.
    if (options_.replyDelay.count() <= 0)
        return;
    std::unique_lock lock(stopMutex_);
    // The predicate makes the wait return early once stop has been called, and it also makes it
    // return at once for every wait that starts after stop.
    stopped_.wait_for(lock, options_.replyDelay, [this] { return stopping_; });
}

void CampusMapService::stop()
{
    {
        // The flag is set under the same mutex the waiters hold, so a waiter cannot check the flag
        // and then miss the notification.
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
}

void CampusMapService::serveOn(httplib::Server& server)
{
    // The handler captures this, so the service must outlive every request the server may still
    // answer.
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        if (!answer(request, response))
            response.status = 404;
    });
}

}  // namespace vantelo::campus
