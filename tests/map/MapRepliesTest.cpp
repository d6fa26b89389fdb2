// The reply handling on its own: the bodies go straight in, no HTTP.

#include "map/CannedReplies.h"
#include "map/MapTasks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vantelo {
namespace {

using nlohmann::json;

// Chooses which MapTasks handler a body is given to.
enum class Kind { geocoding, directions };

// calls counts the callbacks, so a handler that never answers or answers twice is caught; status
// and success keep the last answer.
struct Outcome {
    int calls = 0;
    std::string status;
    bool success = false;
};

// The outcome is read as soon as the handler returns, so these tests rely on the handlers calling
// back before they return.
Outcome handle(MapTasks& tasks, Kind kind, const std::optional<std::string>& body)
{
    Outcome outcome;
    auto handler = [&outcome](const std::string& status, bool success) {
        ++outcome.calls;
        outcome.status = status;
        outcome.success = success;
    };
    // std::nullopt stands for a request that brought no data, which the handlers report as
    // REQUEST_FAILED.
    if (kind == Kind::geocoding)
        tasks.handleGeocodingReply(body, handler);
    else
        tasks.handleDirectionsReply(body, handler);
    return outcome;
}

std::shared_ptr<MapTasks> newClient()
{
    // Empty settings are enough here, since bodies are handed to the handlers directly.
    return MapTasks::create(platform::Settings::fromValues({}));
}

// Every result field, absent ones as null, for comparing before and after.
json resultFields(const MapTasks& tasks)
{
    // Absent optionals become null and coordinates become [lat, lng] pairs. The fields go into one
    // array in fixed order, so any field a handler writes changes the array.
    auto optional = [](const auto& field) -> json { return field ? json(*field) : json(); };
    auto coordinate = [](const std::optional<platform::Coordinate>& c) -> json {
        return c ? json{c->latitude, c->longitude} : json();
    };
    return {
        optional(tasks.lookupAddressResults),  optional(tasks.fetchedFormattedAddress),
        optional(tasks.fetchedAddressLongitude), optional(tasks.fetchedAddressLatitude),
        optional(tasks.selectedRoute),         optional(tasks.overviewPolyline),
        coordinate(tasks.originCoordinate),    coordinate(tasks.destinationCoordinate),
        optional(tasks.originAddress),         optional(tasks.destinationAddress),
        tasks.totalDistanceInMeters,           optional(tasks.totalDistance),
        tasks.totalDurationInSeconds,          optional(tasks.totalDuration),
    };
}

json validGeocoding() { return test::geocodingReply(37.4275, -122.1697, "450 Serra Mall, Stanford, CA"); }

json validDirections()
{
    // Two legs, so the totals come to 300 m and 30 s.
    return test::directionsReply({{1, 2, 3, 4, "A", "B", 100, 10}, {3, 4, 5, 6, "B", "C", 200, 20}});
}

// The reply is taken by value, so the edit never reaches the caller's JSON.
std::string edited(json reply, const std::function<void(json&)>& edit)
{
    edit(reply);
    return reply.dump();
}

TEST(MapReplies, EveryReplyOutsideTheSuccessShapeEndsOnceWithFalseAndStoresNothing)
{
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    // Well-shaped, with a member nested far deeper than any real reply.
    std::string deep = validGeocoding().dump();
    // The deep array goes in before the last "}]", inside the last result object. The text stays
    // valid JSON, yet it must be refused as INVALID_REPLY.
    deep.insert(deep.rfind("}]"), R"(,"extra":)" + std::string(100000, '[') + std::string(100000, ']'));

    // Status rules shown by these cases: no data gives REQUEST_FAILED; text that does not parse
    // gives an empty status; parsed JSON that is not an object, or has no string status, gives
    // INVALID_REPLY; any string status other than exactly "OK" is passed on as it stands; and "OK"
    // with any member out of shape gives INVALID_REPLY. Distance and duration values must be
    // non-negative whole numbers within 64 bits, written without an exponent, and their sums must
    // fit as well: most + 1 overflows, and so does (most / 2 + 1) twice.
    const struct {
        const char* what;
        Kind kind;
        std::optional<std::string> body;
        std::string status;
    } cases[] = {
        {"no data", Kind::geocoding, std::nullopt, "REQUEST_FAILED"},
        {"no data", Kind::directions, std::nullopt, "REQUEST_FAILED"},
        {"empty body", Kind::geocoding, "", ""},
        {"html", Kind::directions, "<html>502</html>", ""},
        {"truncated", Kind::geocoding, validGeocoding().dump().substr(0, 40), ""},
        {"invalid UTF-8", Kind::geocoding, "{\"status\": \"OK\xff\"}", ""},
        {"top-level list", Kind::geocoding, "[{\"status\": \"OK\"}]", "INVALID_REPLY"},
        {"top-level text", Kind::directions, "\"OK\"", "INVALID_REPLY"},
        {"top-level null", Kind::directions, "null", "INVALID_REPLY"},
        {"no status", Kind::geocoding, edited(validGeocoding(), [](json& r) { r.erase("status"); }), "INVALID_REPLY"},
        {"numeric status", Kind::directions, edited(validDirections(), [](json& r) { r["status"] = 200; }),
         "INVALID_REPLY"},
        {"null status", Kind::geocoding, R"({"status": null, "results": []})", "INVALID_REPLY"},
        {"too deep", Kind::geocoding, deep, "INVALID_REPLY"},
        // A failure status is passed on whatever surrounds it.
        {"failure status, odd members", Kind::geocoding, R"({"status": "ZERO_RESULTS", "results": 7})",
         "ZERO_RESULTS"},
        {"failure status, no routes", Kind::directions, R"({"status": "NOT_FOUND"})", "NOT_FOUND"},
        {"lower-case ok", Kind::geocoding, edited(validGeocoding(), [](json& r) { r["status"] = "ok"; }), "ok"},

        {"results missing", Kind::geocoding, R"({"status": "OK"})", "INVALID_REPLY"},
        {"results empty", Kind::geocoding, R"({"status": "OK", "results": []})", "INVALID_REPLY"},
        {"results an object", Kind::geocoding, edited(validGeocoding(), [](json& r) { r["results"] = r["results"][0]; }),
         "INVALID_REPLY"},
        {"result a number", Kind::geocoding, R"({"status": "OK", "results": [3]})", "INVALID_REPLY"},
        {"no formatted_address", Kind::geocoding,
         edited(validGeocoding(), [](json& r) { r["results"][0].erase("formatted_address"); }), "INVALID_REPLY"},
        {"numeric formatted_address", Kind::geocoding,
         edited(validGeocoding(), [](json& r) { r["results"][0]["formatted_address"] = 12; }), "INVALID_REPLY"},
        {"no geometry", Kind::geocoding, edited(validGeocoding(), [](json& r) { r["results"][0].erase("geometry"); }),
         "INVALID_REPLY"},
        {"location a list", Kind::geocoding,
         edited(validGeocoding(), [](json& r) { r["results"][0]["geometry"]["location"] = {1, 2}; }), "INVALID_REPLY"},
        {"lat as text", Kind::geocoding,
         edited(validGeocoding(), [](json& r) { r["results"][0]["geometry"]["location"]["lat"] = "37.4"; }),
         "INVALID_REPLY"},
        {"lng missing", Kind::geocoding,
         edited(validGeocoding(), [](json& r) { r["results"][0]["geometry"]["location"].erase("lng"); }),
         "INVALID_REPLY"},
        {"lat null", Kind::geocoding,
         edited(validGeocoding(), [](json& r) { r["results"][0]["geometry"]["location"]["lat"] = nullptr; }),
         "INVALID_REPLY"},

        {"routes missing", Kind::directions, edited(validDirections(), [](json& r) { r.erase("routes"); }),
         "INVALID_REPLY"},
        {"routes empty", Kind::directions, R"({"status": "OK", "routes": []})", "INVALID_REPLY"},
        {"route null", Kind::directions, R"({"status": "OK", "routes": [null]})", "INVALID_REPLY"},
        {"no overview_polyline", Kind::directions,
         edited(validDirections(), [](json& r) { r["routes"][0].erase("overview_polyline"); }), "INVALID_REPLY"},
        {"overview_polyline as text", Kind::directions,
         edited(validDirections(), [](json& r) { r["routes"][0]["overview_polyline"] = "abc"; }), "INVALID_REPLY"},
        {"points a number", Kind::directions,
         edited(validDirections(), [](json& r) { r["routes"][0]["overview_polyline"]["points"] = 5; }),
         "INVALID_REPLY"},
        {"legs missing", Kind::directions, edited(validDirections(), [](json& r) { r["routes"][0].erase("legs"); }),
         "INVALID_REPLY"},
        {"legs empty", Kind::directions,
         edited(validDirections(), [](json& r) { r["routes"][0]["legs"] = json::array(); }), "INVALID_REPLY"},
        {"legs an object", Kind::directions,
         edited(validDirections(), [](json& r) { r["routes"][0]["legs"] = r["routes"][0]["legs"][0]; }),
         "INVALID_REPLY"},
        {"a middle leg a number", Kind::directions,
         edited(validDirections(), [](json& r) { r["routes"][0]["legs"].insert(r["routes"][0]["legs"].begin() + 1, 7); }),
         "INVALID_REPLY"},
        {"distance missing", Kind::directions,
         edited(validDirections(), [](json& r) { r["routes"][0]["legs"][1].erase("distance"); }), "INVALID_REPLY"},
        {"duration value missing", Kind::directions,
         edited(validDirections(), [](json& r) { r["routes"][0]["legs"][0]["duration"].erase("value"); }),
         "INVALID_REPLY"},
        {"negative value", Kind::directions,
         edited(validDirections(), [](json& r) { r["routes"][0]["legs"][0]["distance"]["value"] = -1; }),
         "INVALID_REPLY"},
        {"fractional value", Kind::directions,
         edited(validDirections(), [](json& r) { r["routes"][0]["legs"][0]["duration"]["value"] = 1.5; }),
         "INVALID_REPLY"},
        {"value as text", Kind::directions,
         edited(validDirections(), [](json& r) { r["routes"][0]["legs"][0]["distance"]["value"] = "100"; }),
         "INVALID_REPLY"},
        {"value with an exponent", Kind::directions,
         R"({"status":"OK","routes":[{"overview_polyline":{"points":"a"},"legs":[{"start_location":{"lat":1,"lng":2},"end_location":{"lat":3,"lng":4},"start_address":"A","end_address":"B","distance":{"value":1e3},"duration":{"value":1}}]}]})",
         "INVALID_REPLY"},
        {"value beyond 64 bits", Kind::directions,
         R"({"status":"OK","routes":[{"overview_polyline":{"points":"a"},"legs":[{"start_location":{"lat":1,"lng":2},"end_location":{"lat":3,"lng":4},"start_address":"A","end_address":"B","distance":{"value":18446744073709551616},"duration":{"value":1}}]}]})",
         "INVALID_REPLY"},
        {"distance sum beyond 64 bits", Kind::directions, test::directionsReplyWithTotals({{most, 1}, {1, 1}}).dump(),
         "INVALID_REPLY"},
        {"duration sum beyond 64 bits", Kind::directions,
         test::directionsReplyWithTotals({{1, most / 2 + 1}, {1, most / 2 + 1}}).dump(), "INVALID_REPLY"},
        {"no start_location", Kind::directions,
         edited(validDirections(), [](json& r) { r["routes"][0]["legs"][0].erase("start_location"); }),
         "INVALID_REPLY"},
        {"last end_location lat as text", Kind::directions,
         edited(validDirections(), [](json& r) { r["routes"][0]["legs"][1]["end_location"]["lat"] = "3"; }),
         "INVALID_REPLY"},
        {"numeric start_address", Kind::directions,
         edited(validDirections(), [](json& r) { r["routes"][0]["legs"][0]["start_address"] = 1; }), "INVALID_REPLY"},
        {"no end_address", Kind::directions,
         edited(validDirections(), [](json& r) { r["routes"][0]["legs"][1].erase("end_address"); }), "INVALID_REPLY"},
    };

    for (const auto& c : cases) {
        // A fresh client for each case, so each comparison starts from empty fields.
        auto tasks = newClient();
        const json before = resultFields(*tasks);
        const Outcome outcome = handle(*tasks, c.kind, c.body);
        EXPECT_EQ(outcome.calls, 1) << c.what;
        EXPECT_EQ(outcome.status, c.status) << c.what;
        EXPECT_FALSE(outcome.success) << c.what;
        EXPECT_EQ(resultFields(*tasks), before) << c.what;
    }

    // The unaltered replies pass, so each case above fails for its own edit.
    auto tasks = newClient();
    EXPECT_TRUE(handle(*tasks, Kind::geocoding, validGeocoding().dump()).success);
    EXPECT_TRUE(handle(*tasks, Kind::directions, validDirections().dump()).success);
}

// Distances show whole kilometres with ".0" and never round up (12345 m gives 12.0, 999 m gives
// 0.0). Durations split into days, hours, minutes and seconds: 3725 s = 3600 + 120 + 5, and 90061
// s = 86400 + 3600 + 60 + 1. Legs that sum to exactly the largest 64-bit value are still accepted.
TEST(MapReplies, TotalsAreWholeKilometresAndDaysHoursMinutesSeconds)
{
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    const struct {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> legs;
        std::uint64_t meters;
        std::uint64_t seconds;
        std::string distance;
        std::string duration;
    } cases[] = {
        {{{12345, 3725}}, 12345, 3725, "Total Distance: 12.0 Km", "Duration: 0 d, 1 h, 2 mins, 5 secs"},
        {{{999, 59}}, 999, 59, "Total Distance: 0.0 Km", "Duration: 0 d, 0 h, 0 mins, 59 secs"},
        {{{40000, 45000}, {60500, 45061}}, 100500, 90061, "Total Distance: 100.0 Km",
         "Duration: 1 d, 1 h, 1 mins, 1 secs"},
        {{{0, 0}}, 0, 0, "Total Distance: 0.0 Km", "Duration: 0 d, 0 h, 0 mins, 0 secs"},
        {{{most - 1, most - 1}, {1, 1}}, most, most, "Total Distance: 18446744073709552.0 Km",
         "Duration: 213503982334601 d, 7 h, 0 mins, 15 secs"},
    };
    // One client serves every case, so each success replaces the previous totals.
    auto tasks = newClient();
    for (const auto& c : cases) {
        const Outcome outcome = handle(*tasks, Kind::directions, test::directionsReplyWithTotals(c.legs).dump());
        ASSERT_TRUE(outcome.success) << c.distance;
        EXPECT_EQ(tasks->totalDistanceInMeters, c.meters);
        EXPECT_EQ(tasks->totalDurationInSeconds, c.seconds);
        EXPECT_EQ(tasks->totalDistance, c.distance);
        EXPECT_EQ(tasks->totalDuration, c.duration);
    }
}

TEST(MapReplies, TotalsWithoutAUsableRouteAreCleared)
{
    auto tasks = newClient();
    // With no route yet, the totals are zero and have no text.
    tasks->calculateTotalDistanceAndDuration();
    EXPECT_EQ(tasks->totalDistanceInMeters, 0u);
    EXPECT_FALSE(tasks->totalDistance);

    ASSERT_TRUE(handle(*tasks, Kind::directions, test::directionsReplyWithTotals({{5000, 60}}).dump()).success);
    ASSERT_EQ(tasks->totalDistance, "Total Distance: 5.0 Km");
    (*tasks->selectedRoute)["legs"][0]["distance"]["value"] = "far";
    // A leg value that is no longer a number clears all four totals instead of keeping the earlier
    // ones.
    tasks->calculateTotalDistanceAndDuration();
    EXPECT_EQ(tasks->totalDistanceInMeters, 0u);
    EXPECT_FALSE(tasks->totalDistance);
    EXPECT_EQ(tasks->totalDurationInSeconds, 0u);
    EXPECT_FALSE(tasks->totalDuration);
}

// --- Mutated replies -------------------------------------------------------

void collectPointers(const json& node, const json::json_pointer& at, std::vector<json::json_pointer>& out)
{
    out.push_back(at);
    if (node.is_object()) {
        for (const auto& [key, value] : node.items())
            collectPointers(value, at / key, out);
    } else if (node.is_array()) {
        for (std::size_t i = 0; i < node.size(); ++i)
            collectPointers(node[i], at / i, out);
    }
}

// Seeded, so every run makes the same sequence of mutations.
class ReplyMutator {
public:
    explicit ReplyMutator(std::uint32_t seed) : random_(seed) {}

    std::string mutate(const std::string& body)
    {
        // Cases 0 to 2 damage the bytes (flipped bits, truncation, one inserted byte). The
        // default, half of all draws, edits nodes and keeps the JSON valid.
        switch (below(6)) {
        case 0:
            return flipBytes(body);
        case 1:
            // below(size) is at most size - 1, so the body always gets shorter and may become
            // empty.
            return body.substr(0, below(body.size()));
        case 2: {
            std::string result = body;
            // The insertion point runs from 0 to size, both ends included.
            result.insert(below(body.size() + 1), 1, static_cast<char>(below(256)));
            return result;
        }
        default: {
            // The body must be valid JSON here; mutate is only ever given the canned bodies.
            json reply = json::parse(body);
            const std::size_t edits = 1 + below(3);
            for (std::size_t i = 0; i < edits; ++i)
                editOneNode(reply);
            return reply.dump();
        }
        }
    }

private:
    // A bound of 0 returns 0, since a distribution from 0 to bound - 1 would be empty.
    std::size_t below(std::size_t bound) { return bound == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }

    std::string flipBytes(std::string body)
    {
        const std::size_t flips = 1 + below(3);
        // Each flip toggles one bit of one byte, and a second flip of the same bit undoes the
        // first.
        for (std::size_t i = 0; i < flips && !body.empty(); ++i)
            body[below(body.size())] ^= static_cast<char>(1 << below(8));
        return body;
    }

    json replacementValue()
    {
        // Every JSON type, the 64-bit limits, and objects shaped like a location or a value
        // member, so edits can also land on shapes the handlers look for.
        static const json values[] = {
            nullptr, true, false, 0, -1, 1.5, 1e300, 18446744073709551615u, -9223372036854775807 - 1,
            "", "OK", "text", json::array(), json::object(), json::array({json::object()}),
            json{{"lat", 1}, {"lng", 2}}, json{{"value", 7}},
        };
        return values[below(std::size(values))];
    }

    void editOneNode(json& reply)
    {
        std::vector<json::json_pointer> pointers;
        collectPointers(reply, json::json_pointer(), pointers);
        const json::json_pointer at = pointers[below(pointers.size())];
        // The root cannot be erased, so it is always replaced. Any other node is replaced or
        // erased from its parent with even odds.
        if (at.empty() || below(2) == 0) {
            reply[at] = replacementValue();
            return;
        }
        json& parent = reply[at.parent_pointer()];
        if (parent.is_object())
            parent.erase(at.back());
        else
            parent.erase(std::stoul(at.back()));
    }

    std::mt19937 random_;
};

// One client lives through all 5000 rounds, so a failure must leave whatever earlier successes
// stored untouched.
TEST(MapReplies, MutatedRepliesNeverCrashAnswerOnceAndStoreOnlyOnSuccess)
{
    const std::string canned[] = {
        validGeocoding().dump(),
        R"({"status": "ZERO_RESULTS", "results": []})",
        test::directionsReply({{1, 2, 3, 4, "A", "B", 12345, 3725}}).dump(),
        test::directionsReply({{1, 2, 3, 4, "A", "B", 40000, 45000},
                               {3, 4, 5, 6, "B", "C", 500, 61},
                               {5, 6, 7, 8, "C", "D", 60000, 45000}})
            .dump(),
    };
    ReplyMutator mutator(20240611u);
    std::mt19937 pick(7u);
    auto tasks = newClient();
    int successes = 0;
    int failures = 0;
    for (int round = 0; round < 5000; ++round) {
        // Bodies 0 and 1 are geocoding replies; 2 and 3 are directions replies.
        const std::size_t which = pick() % std::size(canned);
        // Mostly to the handler the reply was made for; sometimes to the other one.
        const bool geocodingBody = which < 2;
        // The left side is true one time in eight. For a geocoding body it then sends the body to
        // directions, otherwise to geocoding, and the reverse holds for directions bodies, so
        // seven bodies in eight reach their own handler.
        const Kind kind = (pick() % 8 == 0) == geocodingBody ? Kind::directions : Kind::geocoding;
        const std::string body = mutator.mutate(canned[which]);

        const json before = resultFields(*tasks);
        const Outcome outcome = handle(*tasks, kind, body);
        ASSERT_EQ(outcome.calls, 1) << body;
        if (!outcome.success) {
            ++failures;
            ASSERT_EQ(resultFields(*tasks), before) << body;
            continue;
        }
        ++successes;
        // A handler reports success only with the status "OK".
        ASSERT_EQ(outcome.status, "OK") << body;
        if (kind == Kind::geocoding) {
            ASSERT_TRUE(tasks->lookupAddressResults && tasks->fetchedFormattedAddress &&
                        tasks->fetchedAddressLatitude && tasks->fetchedAddressLongitude);
        } else {
            ASSERT_TRUE(tasks->selectedRoute && tasks->originCoordinate && tasks->destinationCoordinate &&
                        tasks->originAddress && tasks->destinationAddress && tasks->totalDistance &&
                        tasks->totalDuration);
            ASSERT_TRUE((*tasks->overviewPolyline)["points"].is_string());
        }
    }
    // Both outcomes are exercised, or the mutations are too mild or too harsh.
    EXPECT_GT(successes, 200);
    EXPECT_GT(failures, 2000);
}

}  // namespace
}  // namespace vantelo
