// The loopback campus map service: its data file, its replies as the app's
// client reads them, its tiles, and the program's start and stop.

#include "campus-map-service/CampusMap.h"
#include "campus-map-service/Tiles.h"
#include "core/MainContext.h"
#include "events/model/SampleCatalogue.h"
#include "map/CampusPoints.h"
#include "map/FakeMapService.h"
#include "map/MapTasks.h"
#include "platform/map/core/EncodedPolyline.h"

#include <fmt/format.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vantelo {
namespace {

using campus::CampusMap;
using platform::Coordinate;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::runMainLoopUntil;

// Great-circle distance by the haversine formula on a sphere of the Earth's mean radius, close
// enough for campus distances; 0.001° of latitude comes to about 111 m.
double metresBetween(const Coordinate& a, const Coordinate& b)
{
    constexpr double radius = 6371008.8;
    constexpr double toRadians = M_PI / 180.0;
    const double dLat = (b.latitude - a.latitude) * toRadians;
    const double dLng = (b.longitude - a.longitude) * toRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a.latitude * toRadians) *
                                                                    std::cos(b.latitude * toRadians) *
                                                                    std::sin(dLng / 2) * std::sin(dLng / 2);
    // h is the haversine of the central angle, so 2r·asin(√h) gives the arc length.
    return 2 * radius * std::asin(std::sqrt(h));
}

std::string dataFileText()
{
    std::ifstream file(campus::defaultDataFile());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> sampleAddresses()
{
    // The catalogue is filled from the same events whose addresses are returned.
    const SampleEvents events = makeSampleEvents();
    fillSampleCatalogue(events);
    std::vector<std::string> addresses;
    for (const EventRef& event : events)
        addresses.push_back(event->address);
    return addresses;
}

// Checks the three named places in file order, the route's two ends, that the address names match
// the sample events' addresses in any order, and that every two points lie between 30 m and 3 km
// apart.
TEST(CampusMapData, HoldsTheFixedPointsAndTheSampleAddressesNearEachOtherAndDistinct)
{
    const CampusMap campus = campus::loadCampusMap(campus::defaultDataFile());

    ASSERT_EQ(campus.places.size(), 3u);
    EXPECT_EQ(campus.places[0].name, "Brisdale Golfing Range");
    EXPECT_EQ(campus.places[1].name, "Brisdale Medical Center");
    EXPECT_EQ(campus.places[2].name, "Brisdale Stadium");
    EXPECT_EQ(campus.places[0].point, campus::golfingRange);
    EXPECT_EQ(campus.places[1].point, campus::medicalCenter);
    EXPECT_EQ(campus.places[2].point, campus::stadium);
    EXPECT_EQ(campus.route.origin.point, campus::routeOrigin);
    EXPECT_EQ(campus.route.destination.point, campus::routeDestination);

    std::vector<std::string> names;
    for (const auto& place : campus.addresses)
        names.push_back(place.name);
    EXPECT_THAT(names, ::testing::UnorderedElementsAreArray(sampleAddresses()));

    std::vector<Coordinate> points = {campus::golfingRange, campus::medicalCenter, campus::stadium,
                                      campus::routeOrigin, campus::routeDestination};
    for (const auto& place : campus.addresses)
        points.push_back(place.point);
    // j starts at i + 1, so each unordered pair is measured once.
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const double metres = metresBetween(points[i], points[j]);
            EXPECT_GT(metres, 30.0) << i << " and " << j << " are one place";
            EXPECT_LT(metres, 3000.0) << i << " and " << j << " are not on one campus";
        }
    }
}

TEST(CampusMapData, PolylinesAreEncodedInThePublishedFormat)
{
    const struct {
        std::vector<Coordinate> path;
        std::string encoded;
    } cases[] = {
        {{}, ""},
        {{{0.0, 0.0}}, "??"},
        {{{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}}, "_p~iF~ps|U_ulLnnqC_mqNvxq`@"},
        // Rounded to five decimals, half away from zero.
        {{{0.000015, -0.000015}}, "CB"},
    };
    // An empty path encodes to an empty string, and a single point gives one character for each
    // coordinate.
    for (const auto& c : cases)
        EXPECT_EQ(platform::encodePolyline(c.path), c.encoded);

    const CampusMap campus = campus::parseCampusMap(dataFileText());
    // The route's stored points string must match the encoding of its own path, so the file's two
    // forms of the route cannot drift apart.
    EXPECT_EQ(platform::encodePolyline(campus.route.path), campus.route.points);
}

// Each case starts from the real data file with one change applied and expects a CampusMapError
// whose message contains the quoted fault.
TEST(CampusMapData, AFaultyFileIsRefusedWithItsFault)
{
    using nlohmann::json;
    const json good = json::parse(dataFileText());
    // The change is made to a copy of good, so each case differs from the real file by its own
    // edit alone.
    auto with = [&](const std::function<void(json&)>& change) {
        json data = good;
        change(data);
        return data.dump();
    };
    const struct {
        std::string text;
        std::string fault;
    } cases[] = {
        {"{\"places\": [", "not JSON"},
        {"[]", "not a JSON object"},
        {with([](json& d) { d.erase("addresses"); }), "has no \"addresses\""},
        {with([](json& d) { d["places"][1]["lat"] = "north"; }), "places[1] lat"},
        {with([](json& d) { d["places"][0]["lng"] = 200.0; }), "places[0] lng"},
        {with([](json& d) { d["route"]["points"] = "??"; }), "not the encoded route path"},
        {with([](json& d) { d["route"]["destination"]["lat"] = 36.7; }), "does not run from the origin"},
        {with([](json& d) { d["route"]["distance"]["value"] = -3; }), "not a whole number"},
    };
    for (const auto& c : cases) {
        try {
            campus::parseCampusMap(c.text);
            // Reaching this line means the text was accepted. An exception of another type leaves
            // the test through gtest instead.
            ADD_FAILURE() << "accepted: " << c.fault;
        } catch (const campus::CampusMapError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.fault));
        }
    }
    // An unreadable file is also refused with CampusMapError.
    EXPECT_THROW(campus::loadCampusMap("/nonexistent/campus-map.json"), campus::CampusMapError);
}

// The app's own client against the campus service: what the map screen
// will get for the sample events and the route.
TEST(CampusMapService, AnswersTheAppsClientForTheSampleAddressesAndTheRoute)
{
    const CampusMap campus = campus::loadCampusMap(campus::defaultDataFile());
    // No replies are queued, so every request is answered from the campus data.
    test::FakeMapService service(campus);
    // MapTasks reads the service address and key from these settings, which points it at the fake
    // server.
    auto tasks = MapTasks::create(platform::Settings::fromValues(
        {{platform::settings::mapServiceAddress.environmentName, service.address()},
         {platform::settings::mapServiceKey.environmentName, "loopback"}}));

    std::vector<std::string> seen;
    // A success records the formatted address with five-decimal coordinates and a failure records
    // the status, so both kinds fit one list.
    auto geocoded = [&](const std::string& status, bool success) {
        seen.push_back(success ? fmt::format("{} {:.5f} {:.5f}", *tasks->fetchedFormattedAddress,
                                             *tasks->fetchedAddressLatitude, *tasks->fetchedAddressLongitude)
                               : status);
    };
    std::vector<std::string> expected;
    for (const auto& place : campus.addresses) {
        // As a person might type it: other letter case, spaces around.
        std::string typed = " " + place.name + " ";
        // The name is upper-cased and padded with spaces, but the expected line uses place.name,
        // so the lookup must ignore case and surrounding spaces and return the stored name.
        for (char& c : typed)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        tasks->geocodeAddress(typed, geocoded);
        expected.push_back(fmt::format("{} {:.5f} {:.5f}", place.name, place.point.latitude, place.point.longitude));
    }
    tasks->geocodeAddress("1 Nowhere Rd, Brisdale, CA 00000", geocoded);
    expected.push_back("ZERO_RESULTS");
    tasks->requestDirections(campus::routeOrigin, campus::routeDestination, std::nullopt, nullptr,
                             [&](const std::string& status, bool success) { seen.push_back("route " + status + (success ? " true" : " false")); });
    expected.push_back("route OK true");
    // The route runs only from origin to destination, so the reverse request gets ZERO_RESULTS and
    // reports failure.
    tasks->requestDirections(campus::routeDestination, campus::routeOrigin, std::nullopt, nullptr,
                             [&](const std::string& status, bool success) { seen.push_back("back " + status + (success ? " true" : " false")); });
    expected.push_back("back ZERO_RESULTS false");

    // The replies come through the main loop. Waiting stops once every expected line is in, and
    // the comparison also requires them in the order the requests were made.
    ASSERT_TRUE(runMainLoopUntil([&] { return seen.size() == expected.size(); }));
    EXPECT_EQ(seen, expected);
    // The later failure left the route in place.
    EXPECT_EQ(tasks->originCoordinate, campus::routeOrigin);
    EXPECT_EQ(tasks->destinationCoordinate, campus::routeDestination);
    EXPECT_EQ(tasks->destinationAddress, campus.route.destination.name);
    EXPECT_EQ((*tasks->overviewPolyline)["points"], campus.route.points);
    EXPECT_EQ(tasks->totalDistanceInMeters, campus.route.distance.value);
}

TEST(CampusMapService, ServesDistinctGeneratedTilesAndNothingOutsideThePyramid)
{
    test::FakeMapService service(campus::loadCampusMap(campus::defaultDataFile()));
    httplib::Client client("127.0.0.1", service.port());

    // Decodes a PNG body and returns its size, or (0, 0) when gdk-pixbuf produces no image.
    auto pixbufOf = [](const std::string& png) {
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
        gdk_pixbuf_loader_close(loader, nullptr);
        GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        std::pair<int, int> size = pixbuf ? std::pair(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf))
                                          : std::pair(0, 0);
        g_object_unref(loader);
        return size;
    };
    std::vector<std::string> tiles;
    // One tile is fetched twice, next to its neighbour along x, and at zoom 0.
    for (const char* path : {"/tiles/15/5438/12704.png", "/tiles/15/5439/12704.png", "/tiles/15/5438/12704.png",
                             "/tiles/0/0/0.png"}) {
        const auto reply = client.Get(path);
        ASSERT_TRUE(reply) << path;
        ASSERT_EQ(reply->status, 200) << path;
        EXPECT_EQ(reply->get_header_value("Content-Type"), "image/png");
        EXPECT_EQ(pixbufOf(reply->body), std::pair(256, 256)) << path;
        tiles.push_back(reply->body);
    }
    EXPECT_NE(tiles[0], tiles[1]);
    // The same coordinates give byte-identical tiles, so generation does not vary between
    // requests.
    EXPECT_EQ(tiles[0], tiles[2]);
    EXPECT_NE(tiles[0], tiles[3]);

    // At zoom 3, x runs from 0 to 7, so x = 8 is outside, as is a negative y. The other paths try
    // a zoom of 23, non-numeric parts, too few parts, another extension and a path outside /tiles;
    // every one must get 404.
    for (const char* path : {"/tiles/3/8/0.png", "/tiles/3/0/-1.png", "/tiles/23/0/0.png", "/tiles/a/b/c.png",
                             "/tiles/1/0.png", "/tiles/1/0/0.jpg", "/elsewhere"}) {
        const auto reply = client.Get(path);
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 404) << path;
    }
}

// A started program, its stdout read through a pipe.
class Program {
public:
    explicit Program(std::vector<std::string> arguments)
    {
        std::vector<char*> argv;
        // The program's path becomes argv[0]. argv points into the arguments' own buffers, which
        // outlive the spawn call.
        arguments.insert(arguments.begin(), CAMPUS_MAP_SERVICE_PROGRAM);
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        GError* error = nullptr;
        // G_SPAWN_DO_NOT_REAP_CHILD leaves the exit status for waitpid here, and only stdout is
        // piped.
        g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_,
                                 nullptr, &out_, nullptr, &error);
        if (error) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
        }
    }
    ~Program()
    {
        // A child that is still running, or was never reaped, is killed and reaped, so no process
        // or zombie outlives the test.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }

    // The first line of standard output; empty when none came in time.
    std::string firstLine()
    {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls 100 ms at a time for up to 10 s and reads one byte per call, so nothing past the
        // newline is consumed. End of file or a read error ends the line early.
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{out_, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char c = 0;
            if (read(out_, &c, 1) != 1 || c == '\n')
                break;
            line.push_back(c);
        }
        return line;
    }

    // The wait status once the program has ended; -1 when it did not in time.
    int waitForExit()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // WNOHANG checks every 10 ms without blocking. exited_ tells the destructor that the
            // child is already reaped.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return status;
            }
            g_usleep(10'000);
        }
        return -1;
    }

    GPid pid() const { return pid_; }

private:
    GPid pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
};

TEST(CampusMapServiceProgram, ServesOnTheAddressItPrintsAndStopsCleanlyOnASignal)
{
    // Both SIGTERM and SIGINT must end the program with exit status 0.
    for (const int stopSignal : {SIGTERM, SIGINT}) {
        // Port 0 leaves the choice of port to the program, so its first line of output is the only
        // way to learn the address.
        Program program({"--port", "0", "--delay-ms", "300"});
        const std::string address = program.firstLine();
        std::smatch port;
        ASSERT_TRUE(std::regex_match(address, port, std::regex(R"(http://127\.0\.0\.1:(\d+))"))) << address;

        httplib::Client client("127.0.0.1", std::stoi(port[1]));
        const auto started = std::chrono::steady_clock::now();
        const auto reply = client.Get("/maps/api/geocode/json?address=519%20Tamrel%20Mall,%20Brisdale,%20CA%2000000"
                                      "&key=loopback");
        const auto took = std::chrono::steady_clock::now() - started;
        ASSERT_TRUE(reply);
        EXPECT_EQ(nlohmann::json::parse(reply->body)["status"], "OK");
        // A reply that takes at least 300 ms shows that --delay-ms was applied.
        EXPECT_GE(took, std::chrono::milliseconds(300));

        kill(program.pid(), stopSignal);
        const int status = program.waitForExit();
        ASSERT_NE(status, -1) << "still running after signal " << stopSignal;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    }
}

// Bad arguments must end with status 2 and an unreadable data file with status 1, with no address
// printed in either case.
TEST(CampusMapServiceProgram, RefusesBadArgumentsAndDataWithAMessage)
{
    const struct {
        std::vector<std::string> arguments;
        int exitStatus;
    } cases[] = {
        {{"--port", "65536"}, 2},
        {{"--delay-ms", "-1"}, 2},
        {{"--colour", "red"}, 2},
        {{"--port"}, 2},
        {{"--data", "/nonexistent/campus-map.json"}, 1},
    };
    for (const auto& c : cases) {
        Program program(c.arguments);
        // An empty first line means stdout closed, or 10 s passed, before any newline.
        EXPECT_EQ(program.firstLine(), "");
        const int status = program.waitForExit();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitStatus)
            << c.arguments.front() << ": wait status " << status;
    }
}

}  // namespace
}  // namespace vantelo
