/*
 * Tests the map client's geocoding and directions requests against a fake map service on loopback,
 * spinning the GLib main loop until the recorded completions arrive. Each fixture test builds a
 * fresh service and a client pointed at its address, queues canned replies in the order requests
 * will consume them, then checks the request targets the service saw, the status and success each
 * handler got, and the fields the client stored. Other tests cover inputs answered at once,
 * locale-independent coordinates, failed fetches and timeouts, refused settings, and how requests
 * from several clients are ordered. They also check where the client and its handlers are released
 * and that plain http reaches only loopback hosts.
 */
#include "core/MainContext.h"
#include "map/CannedReplies.h"
#include "map/FakeMapService.h"
#include "map/MapTasks.h"
#include "platform/MainQueue.h"

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantelo {
namespace {

using platform::Coordinate;
using platform::MainQueue;
using test::FakeMapService;
using testing::runMainLoopUntil;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Fixed test key appended to every request; later tests check it reaches the service intact and
// never shows up in logs. The static_assert stops the build if the literal's length changes.
constexpr char key[] = "Vt3stK3yAbCdEfGhIjKlMnOpQrStUvWxYz01234";
static_assert(sizeof key - 1 == 39);

// One recorded callback: the status text, the success flag, and whether it ran on the thread that
// built the recording Completions.
struct Completion {
    std::string status;
    bool success = false;
    bool onMainThread = false;
};

// Records every completion handed to it, in order.
struct Completions {
    std::vector<Completion> calls;
    // The returned handler captures this, so the Completions must stay alive until every pending
    // request has answered; each test waits for its expected calls before returning.
    MapTasks::CompletionHandler handler()
    {
        return [this](const std::string& status, bool success) {
            calls.push_back({status, success, std::this_thread::get_id() == mainThread});
        };
    }
    // Taken when the Completions is built, on the test thread that also runs the main loop, so
    // onMainThread is true only for handlers delivered through the main loop.
    const std::thread::id mainThread = std::this_thread::get_id();
};

// Runs the main loop so completions posted to the main queue can run, and returns
// runMainLoopUntil's answer. The count is a minimum, so extra calls still satisfy it; tests check
// the exact count afterwards.
bool waitForCalls(const Completions& completions, std::size_t count)
{
    return runMainLoopUntil([&] { return completions.calls.size() >= count; });
}

// Keys the values by each setting's environment name, so the client reads its address and key the
// same way it would from the environment.
platform::Settings settingsFor(const std::string& address)
{
    return platform::Settings::fromValues(
        {{platform::settings::mapServiceAddress.environmentName, address},
         {platform::settings::mapServiceKey.environmentName, key}});
}

class MapTasksTest : public ::testing::Test {
protected:
    FakeMapService service;
    // Built from service.address(), which works because service is declared, and so constructed,
    // before tasks.
    std::shared_ptr<MapTasks> tasks = MapTasks::create(settingsFor(service.address()));
    Completions completions;
};

// No address means no request: the handler is called synchronously, nothing is queued on the main
// queue, and no stored field changes.
TEST_F(MapTasksTest, GeocodingWithoutAddressAnswersBeforeReturningAndPostsNothing)
{
    tasks->geocodeAddress(std::nullopt, completions.handler());
    ASSERT_EQ(completions.calls.size(), 1u);
    EXPECT_EQ(completions.calls[0].status, "No valid address.");
    EXPECT_FALSE(completions.calls[0].success);

    std::vector<std::pair<std::string, bool>> blockCalls;
    // Same check through the StatusBlock overload, which takes a C string status; a null address
    // is treated like an absent one.
    tasks->geocodeAddress(nullptr, MapTasks::StatusBlock([&](const char* status, bool success) {
                              blockCalls.emplace_back(status, success);
                          }));
    EXPECT_THAT(blockCalls, ElementsAre(std::pair<std::string, bool>("No valid address.", false)));

    EXPECT_EQ(MainQueue::main().pending(), 0u);
    EXPECT_FALSE(tasks->lookupAddressResults);
    EXPECT_FALSE(tasks->fetchedAddressLatitude);
    EXPECT_TRUE(service.targets().empty());
}

TEST_F(MapTasksTest, GeocodingSendsTheEncodedAddressWithTheKeyLast)
{
    // Each pair is an input address and the exact query it must produce. Space becomes %20, '#'
    // becomes %23, '%' becomes %25, and é becomes its two UTF-8 bytes, %C3%A9. The characters & =
    // + , / are sent unchanged. An empty address still sends "address=".
    const std::pair<std::string, std::string> cases[] = {
        {"", "address="},
        {"12 Oak St #4", "address=12%20Oak%20St%20%234"},
        {"100% Caf\u00e9", "address=100%25%20Caf%C3%A9"},
        {"Hall A&B = 1+2, Floor 3/4", "address=Hall%20A&B%20=%201+2,%20Floor%203/4"},
    };
    for (const auto& [address, query] : cases) {
        // One canned reply per request, since the service hands out queued replies in arrival
        // order.
        service.queueJson(test::geocodingReply(1.0, 2.0, "x").dump());
        tasks->geocodeAddress(address, completions.handler());
    }
    ASSERT_TRUE(waitForCalls(completions, std::size(cases)));

    std::vector<std::string> expected;
    for (const auto& [address, query] : cases)
        expected.push_back("/maps/api/geocode/json?" + query + "&key=" + key);
    EXPECT_EQ(service.targets(), expected);
    // Every request carries a user agent that names the application.
    EXPECT_THAT(service.userAgents(), Each(HasSubstr("Vantelo")));
    ASSERT_EQ(completions.calls.size(), std::size(cases));
    EXPECT_EQ(completions.calls.back().status, "OK");
}

TEST_F(MapTasksTest, DynamicFormSendsTheSameRequestAndPassesTheOutcome)
{
    // A reply whose status is not OK reaches the handler as that status with success false.
    service.queueJson(R"({"status": "ZERO_RESULTS", "results": []})");
    std::vector<std::pair<std::string, bool>> blockCalls;
    tasks->geocodeAddress("12 Oak St #4", MapTasks::StatusBlock([&](const char* status, bool success) {
                              blockCalls.emplace_back(status, success);
                          }));
    // The handler has not run yet when the call returns; it runs only once the main loop delivers
    // it.
    EXPECT_TRUE(blockCalls.empty());
    ASSERT_TRUE(runMainLoopUntil([&] { return !blockCalls.empty(); }));
    EXPECT_THAT(service.targets(),
                ElementsAre(std::string("/maps/api/geocode/json?address=12%20Oak%20St%20%234&key=") + key));
    EXPECT_THAT(blockCalls, ElementsAre(std::pair<std::string, bool>("ZERO_RESULTS", false)));
}

// The German locale writes decimals with a comma; the query must still use a point. Each
// coordinate is printed with six decimals, so 12.5 becomes 12.500000 and -45.25 becomes
// -45.250000.
TEST_F(MapTasksTest, DirectionsWriteCoordinatesWithAPointUnderAGermanLocale)
{
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    service.queueJson(test::directionsReplyWithTotals({{1, 1}}).dump());
    tasks->requestDirections(Coordinate{12.5, -45.25}, Coordinate{-0.5, 100.125}, std::nullopt, nullptr,
                             completions.handler());
    ASSERT_TRUE(waitForCalls(completions, 1));
    // Restored to "C" once the reply is in, so later tests see the default locale.
    std::setlocale(LC_ALL, "C");

    EXPECT_THAT(service.targets(),
                ElementsAre(std::string("/maps/api/directions/json?origin=12.500000,-45.250000"
                                        "&destination=-0.500000,100.125000&key=") +
                            key));
    ASSERT_EQ(completions.calls.size(), 1u);
    EXPECT_EQ(completions.calls[0].status, "OK");
    EXPECT_TRUE(completions.calls[0].success);
}

TEST_F(MapTasksTest, DirectionsWithoutOriginOrDestinationAnswerAtOnce)
{
    // A missing origin is reported even when the destination is also missing, so the origin is
    // checked first. The waypoints passed in the third call play no part in the answer.
    tasks->requestDirections(std::nullopt, std::nullopt, std::nullopt, nullptr, completions.handler());
    tasks->requestDirections(std::nullopt, Coordinate{1, 2}, std::nullopt, nullptr, completions.handler());
    tasks->requestDirections(Coordinate{1, 2}, std::nullopt, std::vector<std::string>{"ignored"}, nullptr,
                             completions.handler());
    ASSERT_EQ(completions.calls.size(), 3u);
    // The two messages differ in their trailing period; the tests pin the exact texts.
    EXPECT_EQ(completions.calls[0].status, "Origin is nil");
    EXPECT_EQ(completions.calls[1].status, "Origin is nil");
    EXPECT_EQ(completions.calls[2].status, "Destination is nil.");
    for (const auto& call : completions.calls)
        EXPECT_FALSE(call.success);
    EXPECT_EQ(MainQueue::main().pending(), 0u);
    EXPECT_TRUE(service.targets().empty());
}

// A body that is present but is not JSON ends with an empty status. That differs from an empty
// body, which gives REQUEST_FAILED in a later test. Either way no stored field is set.
TEST_F(MapTasksTest, AnHtmlErrorPageEndsWithAnEmptyStatusAndStoresNothing)
{
    service.queue({502, "<html><body>Bad gateway</body></html>", {}});
    tasks->geocodeAddress("12 Oak St", completions.handler());
    ASSERT_TRUE(waitForCalls(completions, 1));
    ASSERT_EQ(completions.calls.size(), 1u);
    EXPECT_EQ(completions.calls[0].status, "");
    EXPECT_FALSE(completions.calls[0].success);
    EXPECT_FALSE(tasks->lookupAddressResults);
    EXPECT_FALSE(tasks->fetchedFormattedAddress);
    EXPECT_FALSE(tasks->fetchedAddressLatitude);
    EXPECT_FALSE(tasks->fetchedAddressLongitude);
}

// A failed lookup leaves the results of the earlier success in place; it does not clear them.
TEST_F(MapTasksTest, ZeroResultsKeepsTheEarlierCoordinates)
{
    service.queueJson(test::geocodingReply(37.4, -122.1, "1 Campus Dr").dump());
    service.queueJson(R"({"status": "ZERO_RESULTS", "results": []})");
    tasks->geocodeAddress("1 Campus Dr", completions.handler());
    tasks->geocodeAddress("nowhere", completions.handler());
    ASSERT_TRUE(waitForCalls(completions, 2));

    ASSERT_EQ(completions.calls.size(), 2u);
    EXPECT_EQ(completions.calls[1].status, "ZERO_RESULTS");
    EXPECT_FALSE(completions.calls[1].success);
    EXPECT_EQ(tasks->fetchedAddressLatitude, 37.4);
    EXPECT_EQ(tasks->fetchedAddressLongitude, -122.1);
    EXPECT_EQ(tasks->fetchedFormattedAddress, "1 Campus Dr");
}

// Both requests are posted before either answers. Each handler reads the client's fields when it
// runs, so the second reply must not be stored until the first handler has finished.
TEST_F(MapTasksTest, GeocodingsRunInOrderAndEachHandlerReadsItsOwnResult)
{
    service.queueJson(test::geocodingReply(10.0, 20.0, "First").dump());
    service.queueJson(test::geocodingReply(30.0, 40.0, "Second").dump());
    std::vector<std::string> seen;
    auto reader = [&](const std::string& status, bool success) {
        seen.push_back(success ? fmt::format("{} {} {}", *tasks->fetchedFormattedAddress,
                                             *tasks->fetchedAddressLatitude, *tasks->fetchedAddressLongitude)
                               : status);
    };
    tasks->geocodeAddress("first", reader);
    tasks->geocodeAddress("second", reader);
    // Nothing is delivered during the calls themselves.
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(runMainLoopUntil([&] { return seen.size() == 2; }));

    EXPECT_THAT(seen, ElementsAre("First 10 20", "Second 30 40"));
    const auto targets = service.targets();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_THAT(targets[0], HasSubstr("address=first&"));
    EXPECT_THAT(targets[1], HasSubstr("address=second&"));
    // The stored raw result can be indexed as JSON; here it holds the place id carried by the
    // canned reply.
    EXPECT_EQ((*tasks->lookupAddressResults)["place_id"], "place-1");
}

// The window keeps drawing and taking input while a reply is awaited: the
// main loop goes on running its sources while the service holds the reply.
TEST_F(MapTasksTest, TheMainLoopKeepsRunningWhileASlowReplyIsAwaited)
{
    // The service holds this reply for 1.5 s before sending it.
    service.queueJson(test::geocodingReply(36.6, -120.2, "Slow Hall").dump(), std::chrono::milliseconds(1500));

    struct Ticks {
        FakeMapService* service;
        int whileTheServiceHeldTheReply = 0;
        std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration longestGap{};
    } ticks{&service};
    // A 5 ms GLib timer on the main loop. It counts the ticks that fire while the service reports
    // a request in flight and tracks the longest gap between two ticks.
    const guint timer = g_timeout_add(
        5,
        [](gpointer data) -> gboolean {
            auto* t = static_cast<Ticks*>(data);
            const auto now = std::chrono::steady_clock::now();
            t->longestGap = std::max(t->longestGap, now - t->last);
            t->last = now;
            // inFlight is read from the timer callback, on the main thread, while the service
            // holds the request.
            if (t->service->inFlight() > 0)
                ++t->whileTheServiceHeldTheReply;
            return G_SOURCE_CONTINUE;
        },
        &ticks);

    std::optional<std::string> found;
    tasks->geocodeAddress("Slow Hall", [&](const std::string& status, bool success) {
        completions.handler()(status, success);
        // Reads the client state inside the handler, where the stored result of this request must
        // already be in place.
        found = success ? *tasks->fetchedFormattedAddress : status;
    });
    ASSERT_TRUE(waitForCalls(completions, 1));
    // Removed before ticks goes out of scope, because the timer holds a raw pointer to it.
    g_source_remove(timer);

    // About 300 ticks of 5 ms fit in the reply's 1.5 s; a main thread that
    // waited for the reply would see none.
    EXPECT_GE(ticks.whileTheServiceHeldTheReply, 20);
    EXPECT_EQ(found, "Slow Hall");
    // The handler was delivered through the main loop, not on the thread that performed the fetch.
    EXPECT_TRUE(completions.calls[0].onMainThread);
    const auto longestGapMs = std::chrono::duration<double, std::milli>(ticks.longestGap).count();
    // Saved in the test's XML report and printed, so the main loop's responsiveness can be seen in
    // the test output.
    RecordProperty("longest_main_loop_gap_ms", fmt::format("{:.1f}", longestGapMs));
    std::printf("Main loop: %d ticks of 5 ms while the reply was held; longest gap between ticks %.1f ms\n",
                ticks.whileTheServiceHeldTheReply, longestGapMs);
}

// Requests reach the service one at a time in posting order, so replies
// that take different times cannot overtake one another: each completion
// runs in posting order and reads its own request's results, whichever
// client made the request.
TEST_F(MapTasksTest, RepliesOfDifferentDelaysCompleteInPostingOrderWithTheirOwnResults)
{
    using std::chrono::milliseconds;
    // A second client that talks to the same service, used to show that ordering holds across
    // clients and not only within one.
    auto other = MapTasks::create(settingsFor(service.address()));
    service.queueJson(test::geocodingReply(10.0, 20.0, "Slow").dump(), milliseconds(400));
    service.queueJson(R"({"status": "ZERO_RESULTS", "results": []})");
    service.queueJson(test::geocodingReply(50.0, 60.0, "Other client").dump(), milliseconds(250));
    // Leg fields, in the order traced by the route test below: origin latitude and longitude,
    // destination latitude and longitude, start and end address, distance in metres and duration
    // in seconds.
    service.queueJson(test::directionsReply({{1, 2, 3, 4, "Gate", "Route end", 1000, 60}}).dump(), milliseconds(150));
    // Delays of 400, 0, 250, 150 and 0 ms: if replies could overtake each other, the quick ones
    // would finish first.
    service.queueJson(test::geocodingReply(30.0, 40.0, "Quick").dump());

    std::vector<std::string> seen;
    // Builds a handler that reports through the given client. The label is copied into it, while
    // seen and the client are held by reference.
    auto geocoded = [&](MapTasks& client, const std::string& label) {
        return [&seen, &client, label](const std::string& status, bool success) {
            seen.push_back(success ? fmt::format("{}: {} {} {}", label, *client.fetchedFormattedAddress,
                                                 *client.fetchedAddressLatitude, *client.fetchedAddressLongitude)
                                   : fmt::format("{}: {}", label, status));
        };
    };
    tasks->geocodeAddress("slow", geocoded(*tasks, "1"));
    tasks->geocodeAddress("nowhere", geocoded(*tasks, "2"));
    other->geocodeAddress("other", geocoded(*other, "3"));
    tasks->requestDirections(Coordinate{1, 2}, Coordinate{3, 4}, std::nullopt, nullptr,
                             [&](const std::string& status, bool success) {
                                 seen.push_back(success ? "4: " + *tasks->destinationAddress : "4: " + status);
                             });
    tasks->geocodeAddress("quick", geocoded(*tasks, "5"));
    ASSERT_TRUE(runMainLoopUntil([&] { return seen.size() == 5; }));

    EXPECT_THAT(seen, ElementsAre("1: Slow 10 20", "2: ZERO_RESULTS", "3: Other client 50 60",
                                  "4: Route end", "5: Quick 30 40"));
    // The service never saw two requests at once, even with two clients posting.
    EXPECT_EQ(service.mostInFlight(), 1);
    const auto targets = service.targets();
    ASSERT_EQ(targets.size(), 5u);
    EXPECT_THAT(targets[0], HasSubstr("address=slow&"));
    EXPECT_THAT(targets[1], HasSubstr("address=nowhere&"));
    EXPECT_THAT(targets[2], HasSubstr("address=other&"));
    EXPECT_THAT(targets[3], HasSubstr("/directions/"));
    EXPECT_THAT(targets[4], HasSubstr("address=quick&"));
    // The failure stored nothing: the client still holds the later success.
    EXPECT_EQ(tasks->fetchedFormattedAddress, "Quick");
}

// The route's origin comes from the first leg and its destination from the last leg. Distance and
// duration are summed over all legs.
TEST_F(MapTasksTest, RoutesTakeOriginFromTheFirstLegAndDestinationFromTheLast)
{
    service.queueJson(test::directionsReply({{1.5, 2.5, 3.5, 4.5, "Gate", "Library", 12345, 3725}}).dump());
    tasks->requestDirections(Coordinate{1, 2}, Coordinate{3, 4}, std::nullopt, nullptr, completions.handler());
    ASSERT_TRUE(waitForCalls(completions, 1));
    ASSERT_EQ(completions.calls.size(), 1u);
    ASSERT_TRUE(completions.calls[0].success);
    EXPECT_EQ(tasks->originCoordinate, (Coordinate{1.5, 2.5}));
    EXPECT_EQ(tasks->destinationCoordinate, (Coordinate{3.5, 4.5}));
    EXPECT_EQ(tasks->originAddress, "Gate");
    EXPECT_EQ(tasks->destinationAddress, "Library");
    // The overview polyline is stored as the reply's JSON object, checked here through its points
    // field.
    EXPECT_EQ((*tasks->overviewPolyline)["points"], "_p~iF~ps|U_ulLnnqC");
    EXPECT_EQ((*tasks->selectedRoute)["summary"], "Campus Dr");
    EXPECT_EQ(tasks->totalDistanceInMeters, 12345u);
    EXPECT_EQ(tasks->totalDurationInSeconds, 3725u);

    // A second route replaces the first, totals included.
    service.queueJson(test::directionsReply({{10, 11, 12, 13, "A", "B", 40000, 45000},
                                             {12, 13, 14, 15, "B", "C", 500, 61},
                                             {14, 15, 16, 17, "C", "D", 60000, 45000}},
                                            "abc")
                          .dump());
    tasks->requestDirections(Coordinate{1, 2}, Coordinate{3, 4}, std::nullopt, nullptr, completions.handler());
    ASSERT_TRUE(waitForCalls(completions, 2));
    ASSERT_EQ(completions.calls.size(), 2u);
    ASSERT_TRUE(completions.calls[1].success);
    EXPECT_EQ(tasks->originCoordinate, (Coordinate{10, 11}));
    EXPECT_EQ(tasks->destinationCoordinate, (Coordinate{16, 17}));
    EXPECT_EQ(tasks->originAddress, "A");
    EXPECT_EQ(tasks->destinationAddress, "D");
    EXPECT_EQ((*tasks->overviewPolyline)["points"], "abc");
    // 40000 + 500 + 60000 = 100500 metres, and 45000 + 61 + 45000 = 90061 seconds.
    EXPECT_EQ(tasks->totalDistanceInMeters, 100500u);
    EXPECT_EQ(tasks->totalDurationInSeconds, 90061u);
    // The text shows 100.0, not 100.5, so the part of a kilometre beyond the whole number is not
    // shown.
    EXPECT_EQ(tasks->totalDistance, "Total Distance: 100.0 Km");
    // 90061 s is 86400 s (1 d), then 3600 s (1 h), then 60 s (1 min), leaving 1 s.
    EXPECT_EQ(tasks->totalDuration, "Duration: 1 d, 1 h, 1 mins, 1 secs");
}

// The map screen lets go of its client when it is popped; its pending
// requests still complete, and what the handlers hold (the screen) is let go
// on the main thread, never on the worker.
TEST_F(MapTasksTest, APostedRequestKeepsTheClientAliveAndLetsGoOnTheMainThread)
{
    // Records which thread its destructor runs on, which is where the handler capturing it was
    // finally released.
    struct ReleaseWatch {
        std::thread::id* releasedOn;
        ~ReleaseWatch() { *releasedOn = std::this_thread::get_id(); }
    };
    std::thread::id releasedOn;
    // The handler captures held by value, so after held.reset() the handler's copy is the last
    // owner.
    auto held = std::make_shared<ReleaseWatch>(ReleaseWatch{&releasedOn});

    service.queueJson(test::geocodingReply(1.0, 2.0, "Kept").dump(), std::chrono::milliseconds(100));
    // Watches the client without owning it, to see whether the posted request keeps it alive.
    std::weak_ptr<MapTasks> watcher = tasks;
    std::optional<std::string> address;
    tasks->geocodeAddress("x", [&, held](const std::string& status, bool success) {
        address = success ? watcher.lock()->fetchedFormattedAddress : status;
    });
    held.reset();
    tasks.reset();
    // The test's own reference is gone, yet the client lives on while its request is pending.
    EXPECT_FALSE(watcher.expired());
    ASSERT_TRUE(runMainLoopUntil([&] { return address.has_value(); }));
    EXPECT_EQ(address, "Kept");
    // Once the handler has run, nothing keeps the client alive any more.
    EXPECT_TRUE(watcher.expired());
    // The handler and what it captured were released on the test thread, the one running the main
    // loop.
    EXPECT_EQ(releasedOn, std::this_thread::get_id());
}

TEST_F(MapTasksTest, FetchesThatYieldNoDataEndWithRequestFailed)
{
    // An error status without a body, and a redirect, which is not followed.
    service.queue({503, "", {}});
    // The redirect points back at the same service; the count of two targets below shows it was
    // not followed.
    service.queue({302, "", service.address() + "/elsewhere"});
    tasks->geocodeAddress("a", completions.handler());
    tasks->geocodeAddress("b", completions.handler());
    ASSERT_TRUE(waitForCalls(completions, 2));
    EXPECT_EQ(service.targets().size(), 2u);

    // Nobody listening.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    socklen_t length = sizeof local;
    getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length);
    close(probe);
    // A client whose service address has nobody listening, so the connection itself fails.
    auto unreachable = MapTasks::create(settingsFor(fmt::format("http://127.0.0.1:{}", ntohs(local.sin_port))));
    unreachable->requestDirections(Coordinate{1, 2}, Coordinate{3, 4}, std::nullopt, nullptr,
                                   completions.handler());
    ASSERT_TRUE(waitForCalls(completions, 3));

    ASSERT_EQ(completions.calls.size(), 3u);
    for (const auto& call : completions.calls) {
        EXPECT_EQ(call.status, "REQUEST_FAILED");
        EXPECT_FALSE(call.success);
    }
    // No failed fetch sets any stored field, on either client.
    EXPECT_FALSE(tasks->fetchedAddressLatitude);
    EXPECT_FALSE(unreachable->selectedRoute);
}

// The fetch takes plain http only to a loopback host as curl reads the
// address, wherever curl would send it: here a proxy on loopback (our
// service) would carry a request for another host.
TEST(HttpFetch, PlainHttpGoesToLoopbackHostsOnly)
{
    FakeMapService service;
    service.queueJson(R"({"status": "OK"})");
    service.queueJson(R"({"status": "OK"})");
    // Points curl's proxy variable at the fake service; if the fetch went out through the proxy,
    // the service would record the foreign host's request.
    g_setenv("http_proxy", service.address().c_str(), TRUE);
    // Short timeouts, so a wrong path fails within seconds instead of hanging the test.
    const FetchOptions quick{std::chrono::milliseconds(2000), std::chrono::milliseconds(5000)};
    // Plain http to a host that is not loopback is refused before any connection: it yields no
    // data and the service saw nothing.
    EXPECT_EQ(fetchSynchronously("http://maps.example.org/maps/api/geocode/json", quick), std::nullopt);
    EXPECT_TRUE(service.targets().empty());
    // Unset again so that the loopback fetch, and every later test in the process, connects
    // directly.
    g_unsetenv("http_proxy");
    EXPECT_EQ(fetchSynchronously(service.address() + "/maps/api/geocode/json", quick), R"({"status": "OK"})");
    EXPECT_EQ(service.targets().size(), 1u);
}

TEST(MapTasksTimeout, AServiceThatNeverAnswersIsAbandoned)
{
    // Accepts connections (the kernel does) but never reads or answers.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    // listen() with a backlog lets the kernel complete connections, but nothing ever accepts or
    // reads, so no reply comes.
    ASSERT_EQ(listen(silent, 4), 0);
    socklen_t length = sizeof local;
    getsockname(silent, reinterpret_cast<sockaddr*>(&local), &length);

    FetchOptions quick;
    quick.connectTimeout = std::chrono::milliseconds(500);
    // The total timeout is shorter than the connect timeout. The connection succeeds at once, so
    // it is the total timeout, at 300 ms, that ends the wait.
    quick.totalTimeout = std::chrono::milliseconds(300);
    auto tasks = MapTasks::create(settingsFor(fmt::format("http://127.0.0.1:{}", ntohs(local.sin_port))), quick);
    Completions completions;
    tasks->geocodeAddress("anything", completions.handler());
    ASSERT_TRUE(waitForCalls(completions, 1));
    // Closed only after the client has given up, so the timeout, not a reset connection, ends the
    // request.
    close(silent);

    ASSERT_EQ(completions.calls.size(), 1u);
    EXPECT_EQ(completions.calls[0].status, "REQUEST_FAILED");
    EXPECT_FALSE(completions.calls[0].success);
}

TEST(MapTasksSettings, MissingOrRefusedSettingsFailEachRequestAndLogOnceWithoutTheKey)
{
    // Each case gives the settings, the status every request must end with, and a text the single
    // log line must contain.
    const struct {
        std::map<std::string, std::string> values;
        std::string status;
        std::string logMentions;
    } cases[] = {
        {{{"VANTELO_MAP_SERVICE_KEY", key}}, "MAP_SERVICE_NOT_CONFIGURED", "VANTELO_MAP_SERVICE_URL"},
        {{{"VANTELO_MAP_SERVICE_URL", "https://maps.example.org"}}, "MAP_SERVICE_NOT_CONFIGURED",
         "VANTELO_MAP_SERVICE_KEY"},
        {{{"VANTELO_MAP_SERVICE_URL", "https://maps.example.org"}, {"VANTELO_MAP_SERVICE_KEY", ""}},
         "MAP_SERVICE_NOT_CONFIGURED", "VANTELO_MAP_SERVICE_KEY"},
        {{{"VANTELO_MAP_SERVICE_URL", "http://maps.example.org"}, {"VANTELO_MAP_SERVICE_KEY", key}},
         "MAP_SERVICE_ADDRESS_REFUSED", "plain http"},
        {{{"VANTELO_MAP_SERVICE_URL", "http://10.1.2.3:8080"}, {"VANTELO_MAP_SERVICE_KEY", key}},
         "MAP_SERVICE_ADDRESS_REFUSED", "VANTELO_MAP_SERVICE_URL"},
    };
    for (const auto& c : cases) {
        auto tasks = MapTasks::create(platform::Settings::fromValues(c.values));
        Completions completions;
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        // Both kinds of request fail the same way under bad settings.
        tasks->geocodeAddress("12 Oak St", completions.handler());
        tasks->requestDirections(Coordinate{1, 2}, Coordinate{3, 4}, std::nullopt, nullptr,
                                 completions.handler());
        // Reported from the queue, like any other failed request.
        EXPECT_TRUE(completions.calls.empty());
        ASSERT_TRUE(waitForCalls(completions, 2));
        // Both streams are read back after the completions, so the capture covers everything
        // logged while handling the two requests.
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();

        ASSERT_EQ(completions.calls.size(), 2u);
        for (const auto& call : completions.calls) {
            EXPECT_EQ(call.status, c.status);
            EXPECT_FALSE(call.success);
        }
        EXPECT_THAT(err, HasSubstr(c.logMentions));
        // Exactly one line in standard error for two failed requests: the problem is logged once
        // per client, not once per request.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // The key must appear in neither stream, even when only the address was refused.
        EXPECT_THAT(err, Not(HasSubstr(key)));
        EXPECT_THAT(out, Not(HasSubstr(key)));
        // A refused or missing configuration leaves the base URLs empty.
        EXPECT_TRUE(tasks->baseURLGeocode().empty());
        EXPECT_FALSE(tasks->fetchedAddressLatitude);
        EXPECT_FALSE(tasks->selectedRoute);
    }
}

TEST(MapTasksSettings, BaseUrlsFollowTheConfiguredAddress)
{
    // The address ends in a slash; the expected URLs show a single slash before the path, so the
    // trailing one is not doubled.
    auto tasks = MapTasks::create(settingsFor("https://maps.example.org:8443/"));
    EXPECT_EQ(tasks->baseURLGeocode(), "https://maps.example.org:8443/maps/api/geocode/json?");
    EXPECT_EQ(tasks->baseURLDirections(), "https://maps.example.org:8443/maps/api/directions/json?");
}

TEST(MapTasksSettings, AnIpv6LoopbackServiceIsReachedWithItsBracketsIntact)
{
    // A one-off HTTP server on the IPv6 loopback address, since the fake service is not used here.
    httplib::Server server;
    std::vector<std::string> targets;
    server.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        targets.push_back(request.target);
        response.set_content(test::geocodingReply(5.0, 6.0, "v6").dump(), "application/json");
    });
    const int port = server.bind_to_any_port("::1");
    // Machines without IPv6 loopback skip the test rather than fail it.
    if (port < 0)
        GTEST_SKIP() << "no IPv6 loopback here";
    std::thread thread([&] { server.listen_after_bind(); });
    // Waits until the server is listening, so the request cannot arrive before it is ready.
    while (!server.is_running())
        std::this_thread::yield();

    // The host keeps its square brackets in the URL, as IPv6 literals require, and still counts as
    // loopback for plain http.
    auto tasks = MapTasks::create(settingsFor(fmt::format("http://[::1]:{}", port)));
    Completions completions;
    tasks->geocodeAddress("x y", completions.handler());
    ASSERT_TRUE(waitForCalls(completions, 1));
    server.stop();
    thread.join();

    ASSERT_EQ(completions.calls.size(), 1u);
    EXPECT_EQ(completions.calls[0].status, "OK");
    // The space in "x y" is sent as %20, and the key again comes last.
    EXPECT_THAT(targets, ElementsAre(std::string("/maps/api/geocode/json?address=x%20y&key=") + key));
}

}  // namespace
}  // namespace vantelo
