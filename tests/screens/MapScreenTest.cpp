// The map screen with real widgets against the loopback campus map service
// and a location service that the test plays: what a person sees on the map,
// the taps on info windows, the route, the user's location, and a screen
// that is left while its lookups are still under way.

#include "MapTestSupport.h"

#include "platform/FakeLocationManager.h"

#include "events/model/EventStore.h"
#include "events/model/TimeHelpers.h"
#include "events/screens/EventDetailViewController.h"
#include "events/screens/EventViewController.h"
#include "events/screens/MainStoryboard.h"
#include "map/CampusPoints.h"
#include "map/UrlEncoding.h"
#include "map/screens/MapViewController.h"
#include "platform/map/core/Path.h"
#include "platform/ui/View.h"

#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantelo::testing {
namespace {

using platform::AuthorizationStatus;
using platform::Coordinate;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

const bool cacheReady = !temporaryTileCache().empty();

EventRef eventAt(std::string title, std::string type, std::string address)
{
    auto event = makeEvent();
    event->title = std::move(title);
    event->type = std::move(type);
    event->address = std::move(address);
    return event;
}

std::string geocodingOf(const std::string& address)
{
    // The request the map is expected to send for an address: the address is percent-encoded
    // together with its query name, then the service key is appended.
    return "/maps/api/geocode/json?" + percentEncodeQuery("address=" + address) + "&key=" + serviceKey;
}

// An address the campus service finds. tamrelPoint is where the tests expect it to be found.
const std::string tamrel = "519 Tamrel Mall, Brisdale, CA 00000";
const Coordinate tamrelPoint{36.61190, -120.18420};

class MapScreenTest : public ::testing::Test {
protected:
    void SetUp() override { storyboard = makeMainStoryboard(); }
    void TearDown() override
    {
        // The screen is destroyed, and the main loop is run so its teardown finishes, while the
        // services below still exist.
        host.reset();
        settle();
    }

    // A map screen as a segue makes it, shown on a phone-wide window.
    std::shared_ptr<MapViewController> showMap(std::vector<EventRef> events, bool route = false)
    {
        auto map = instantiate<MapViewController>(*storyboard, scenes::map);
        // Events and route are set before hosting, so the map's loading sees them.
        map->events = std::move(events);
        map->route = route;
        host = std::make_unique<ScreenHost>(map, 360, 640);
        settle();
        return map;
    }

    static std::vector<std::string> titlesOf(const ui::MapView& map)
    {
        std::vector<std::string> titles;
        // Marker titles in the map's marker order.
        for (const auto& marker : map.markers())
            titles.push_back(marker->title());
        return titles;
    }

    CampusService campus;
    FakeLocationService locations;
    std::shared_ptr<ui::Storyboard> storyboard;
    std::unique_ptr<ScreenHost> host;
};

TEST_F(MapScreenTest, EmptyListShowsOnlyTheThreeYellowFamiliarPlacesAndAsksNothing)
{
    auto map = showMap({});
    ASSERT_NE(map->mapView, nullptr);
    EXPECT_EQ(map->mapView->delegate(), map);
    // Showing the map makes exactly one location manager, which asks for authorization once.
    ASSERT_EQ(locations.count(), 1u);
    EXPECT_EQ(locations.manager(0)->authorizationRequests, 1);
    EXPECT_EQ(map->locationManager()->delegate(), map);

    // The three familiar places are always placed first, in this order, with yellow pins and no
    // event attached.
    const auto& markers = map->mapView->markers();
    EXPECT_THAT(titlesOf(*map->mapView),
                ElementsAre("Brisdale Golfing Range", "Brisdale Medical Center", "Brisdale Stadium"));
    const std::vector<std::string> snippets = {"Checked In: 11/29/15", "Checked In: 12/1/15", "Checked In: 12/2/15"};
    const std::vector<Coordinate> places = {campus::golfingRange, campus::medicalCenter, campus::stadium};
    const auto yellow = ui::Marker::markerImageWithColor(ui::Color::yellowColor());
    for (std::size_t i = 0; i < markers.size(); ++i) {
        SCOPED_TRACE(markers[i]->title());
        EXPECT_EQ(markers[i]->snippet(), snippets[i]);
        EXPECT_EQ(markers[i]->position(), places[i]);
        EXPECT_EQ(markers[i]->icon().pixbuf(), yellow.pixbuf());
        EXPECT_EQ(markers[i]->userData(), nullptr);
    }
    EXPECT_FALSE(map->backToDirectionsButton->get_visible());
    EXPECT_TRUE(map->mapView->polylines().empty());
    settle();
    // No events means no lookups.
    EXPECT_TRUE(campus.requests().empty());

    // Fitting the camera to no marker at all leaves it where it is.
    const auto camera = map->mapView->camera();
    // With nothing to fit, the camera is left where it was.
    map->showAllMarkers();
    settle();
    EXPECT_EQ(map->mapView->camera(), camera);
}

// The list's map button hands over the shown events, which the map asks
// for one by one, in order, and marks where the service finds them.
TEST_F(MapScreenTest, ListMapButtonMarksEveryListedEventWhereTheServiceFindsIt)
{
    auto list = instantiate<EventViewController>(*storyboard, scenes::eventList);
    host = std::make_unique<ScreenHost>(list, 360, 640);
    settle();
    tap(*list->scene().widget<Gtk::Button>("mapButton"));
    settle();
    auto* map = dynamic_cast<MapViewController*>(host->navigation().topViewController());
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->route);
    ASSERT_EQ(map->events.size(), 8u);
    // The same shared objects, so coordinates the map finds are seen by the list and the store.
    EXPECT_EQ(map->events, list->myEvents);  // the very objects, in the shown order

    // 11 markers: the 3 familiar places followed by the 8 events. The lookups go over the loopback
    // service, hence the longer wait.
    ASSERT_TRUE(waitUntil([&] { return map->mapView->markers().size() == 11; }, std::chrono::seconds(10)));
    std::vector<std::string> expectedRequests;
    for (const EventRef& event : map->events)
        expectedRequests.push_back(geocodingOf(event->address));
    // One request per event, sent in list order.
    EXPECT_EQ(campus.requests(), expectedRequests);

    const auto campusMap = campus::loadCampusMap(campus::defaultDataFile());
    for (std::size_t i = 0; i < map->events.size(); ++i) {
        const EventRef& event = map->events[i];
        // Event markers come after the three familiar ones.
        const auto& marker = map->mapView->markers()[i + 3];
        SCOPED_TRACE(event->title);
        EXPECT_EQ(marker->title(), event->title);
        EXPECT_EQ(marker->snippet(), event->type + "\n" + event->address);
        EXPECT_EQ(marker->userDataAs<Event>(), event);
        // A null pixbuf means the map's default pin.
        EXPECT_EQ(marker->icon().pixbuf(), nullptr);  // the default pin
        auto found = std::find_if(campusMap.addresses.begin(), campusMap.addresses.end(),
                                  [&](const campus::Place& place) { return place.name == event->address; });
        ASSERT_NE(found, campusMap.addresses.end());
        ASSERT_TRUE(event->coordinates);
        EXPECT_EQ(*event->coordinates, found->point);
        EXPECT_EQ(marker->position(), found->point);
    }
    // Seen through the store too.
    EXPECT_TRUE(eventList()[0]->coordinates);

    // Its info window: the title, then the type and the address on two lines.
    auto& foodtrucks = *map->mapView->markers()[3];
    tapMarker(foodtrucks);
    ASSERT_TRUE(waitUntil([&] { return foodtrucks.isInfoWindowShown(); }));
    EXPECT_EQ(foodtrucks.infoWindowTitleText(), "Foodtrucks");
    EXPECT_EQ(foodtrucks.infoWindowSnippetText(), "Food\n" + map->events[0]->address);
}

// Each failure is printed; only "ZERO_RESULTS" asks for the alert. Two events
// at one address make two requests and two markers.
TEST_F(MapScreenTest, FailedLookupsArePrintedAndOnlyAnAddressNotFoundIsAlerted)
{
    // The queued replies answer the first two lookups in turn. The rest are answered from the
    // campus data.
    campus.service.queueJson(R"({"status": "OVER_QUERY_LIMIT", "results": []})");
    campus.service.queueJson("<html>Service Unavailable</html>");
    auto limited = eventAt("Limited", "Show", "439 Sorvine Dr, Brisdale, CA 00000");
    auto garbled = eventAt("Garbled", "Art", "422 Sorvine Dr, Brisdale, CA 00000");
    auto nowhere = eventAt("Nowhere", "Other", "1 Nowhere Lane");
    nowhere->coordinates = Coordinate{1.0, 2.0};  // an earlier value stays
    auto first = eventAt("Morning Talk", "Culture", tamrel);
    auto second = eventAt("Evening Talk", "", tamrel);

    ::testing::internal::CaptureStdout();
    auto map = showMap({limited, garbled, nowhere, first, second});
    // Only the two Tamrel events get markers, on top of the three familiar ones.
    ASSERT_TRUE(waitUntil([&] { return map->mapView->markers().size() == 5; }, std::chrono::seconds(10)));
    settle();
    const std::string printed = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(campus.requests().size(), 5u);
    // Two events at one address send the same request twice.
    EXPECT_EQ(campus.requests()[3], campus.requests()[4]);
    // The unparsable reply prints an empty line between the two statuses, as the expected text
    // requires.
    EXPECT_THAT(printed, HasSubstr("OVER_QUERY_LIMIT\n\nZERO_RESULTS\n"));

    // Only the one ZERO_RESULTS lookup leads to the alert.
    ASSERT_NE(map->presentedAlert(), nullptr);
    const ui::AlertController& alert = *map->presentedAlert();
    EXPECT_EQ(alert.title(), "Vantelo");
    EXPECT_EQ(alert.message(), "The location could not be found.");
    ASSERT_EQ(alert.actions().size(), 1u);
    EXPECT_EQ(alert.actions()[0].title, "Close");
    EXPECT_EQ(alert.actions()[0].style, ui::AlertActionStyle::Cancel);
    EXPECT_TRUE(alert.isShown());

    EXPECT_FALSE(limited->coordinates);
    EXPECT_FALSE(garbled->coordinates);
    EXPECT_EQ(nowhere->coordinates, (Coordinate{1.0, 2.0}));
    EXPECT_EQ(first->coordinates, tamrelPoint);
    EXPECT_EQ(second->coordinates, tamrelPoint);
    const auto& markers = map->mapView->markers();
    EXPECT_EQ(markers[3]->userDataAs<Event>(), first);
    EXPECT_EQ(markers[4]->userDataAs<Event>(), second);
    EXPECT_EQ(markers[3]->position(), markers[4]->position());
    EXPECT_EQ(markers[4]->snippet(), "\n" + tamrel);  // no type: the snippet starts with the line break

    // Close changes nothing else.
    map->presentedAlert()->respond(0);
    settle();
    EXPECT_EQ(map->presentedAlert(), nullptr);
    EXPECT_EQ(markers.size(), 5u);
    EXPECT_EQ(host->navigation().topViewController(), map.get());
}

// The details' map button shows their one event; its marker's info window
// opens a details screen of that very event, the familiar places' nothing.
TEST_F(MapScreenTest, DetailMapSegueMarksTheOneEventWhoseInfoWindowOpensItsDetails)
{
    auto event = eventAt("Poetry Night", "Culture", tamrel);
    event->startTime = makeTime(19, 0);
    event->endTime = makeTime(21, 0);
    auto details = instantiate<EventDetailViewController>(*storyboard, scenes::eventDetail);
    details->detailEvent = event;
    host = std::make_unique<ScreenHost>(details, 360, 640);
    settle();

    ::testing::internal::CaptureStdout();
    tap(*details->scene().widget<Gtk::Button>("mapButton"));
    settle();
    auto* map = dynamic_cast<MapViewController*>(host->navigation().topViewController());
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->route);
    EXPECT_THAT(map->events, ElementsAre(event));
    // The segue also makes this event the current one.
    EXPECT_EQ(currentEvent(), event);
    ASSERT_TRUE(waitUntil([&] { return map->mapView->markers().size() == 4; }, std::chrono::seconds(10)));
    EXPECT_EQ(event->coordinates, tamrelPoint);
    // Kept so the familiar place's tap can be shown to change nothing.
    const EventRef before = map->eventDetails;

    // Marker 1 is a familiar place, whose info window opens nothing.
    ASSERT_TRUE(tapInfoWindow(*map->mapView->markers()[1]));
    EXPECT_EQ(host->navigation().topViewController(), map);
    EXPECT_EQ(map->eventDetails, before);

    // Marker 3 is the event's marker.
    ASSERT_TRUE(tapInfoWindow(*map->mapView->markers()[3]));
    auto* shown = dynamic_cast<EventDetailViewController*>(host->navigation().topViewController());
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, details.get());
    EXPECT_EQ(shown->detailEvent, event);
    EXPECT_EQ(shown->eventNameLabel->get_text(), "Poetry Night");
    EXPECT_EQ(map->eventDetails, event);

    // Another identifier, or none, hands nothing over.
    auto untouched = std::make_shared<EventDetailViewController>();
    const EventRef own = untouched->detailEvent;
    // Only the map's own detail segue identifier hands the event over; "SeeEventDetail" and a
    // missing identifier do not.
    for (std::optional<std::string> identifier : {std::optional<std::string>("SeeEventDetail"),
                                                  std::optional<std::string>()}) {
        ui::Segue other(identifier, map->shared_from_this(), untouched);
        map->prepareForSegue(other, {});
        EXPECT_EQ(untouched->detailEvent, own);
    }
}

TEST_F(MapScreenTest, RouteModeDrawsTheRouteWithARedDestinationAndNoOrigin)
{
    const auto campusMap = campus::loadCampusMap(campus::defaultDataFile());
    auto ignored = eventAt("Ignored", "Food", tamrel);
    auto map = showMap({ignored}, true);
    // Route mode shows nothing until the directions reply has drawn its polyline.
    ASSERT_TRUE(waitUntil([&] { return map->routePolyline != nullptr; }, std::chrono::seconds(10)));
    settle();

    ASSERT_EQ(campus.requests().size(), 1u);
    // Origin and destination go into the query with six decimals each.
    EXPECT_THAT(campus.requests()[0], HasSubstr("/maps/api/directions/json?origin=36.604800,-120.191800"
                                                "&destination=36.614200,-120.182100&key="));
    // In route mode the events are not looked up.
    EXPECT_FALSE(ignored->coordinates);

    const auto camera = map->mapView->camera();
    EXPECT_NEAR(camera.target.latitude, campusMap.route.origin.point.latitude, 1e-9);
    EXPECT_NEAR(camera.target.longitude, campusMap.route.origin.point.longitude, 1e-9);
    // The camera centres on the route's origin at zoom 9.
    EXPECT_EQ(camera.zoom, 9.0f);

    ASSERT_EQ(map->mapView->markers().size(), 1u);
    const auto& destination = map->mapView->markers()[0];
    EXPECT_EQ(destination, map->destinationMarker);
    EXPECT_EQ(destination->position(), campusMap.route.destination.point);
    EXPECT_EQ(destination->title(), campusMap.route.destination.name);
    EXPECT_EQ(destination->snippet(), "");
    EXPECT_EQ(destination->icon().pixbuf(), ui::Marker::markerImageWithColor(ui::Color::redColor()).pixbuf());
    EXPECT_EQ(map->originMarker, nullptr);

    ASSERT_EQ(map->mapView->polylines().size(), 1u);
    EXPECT_EQ(map->mapView->polylines()[0]->drawnPath().coordinates(), campusMap.route.path);
    EXPECT_TRUE(map->backToDirectionsButton->get_visible());

    // The destination's info window leads nowhere.
    ASSERT_TRUE(tapInfoWindow(*destination));
    EXPECT_EQ(host->navigation().topViewController(), map.get());
}

TEST_F(MapScreenTest, RouteFailureIsOnlyPrinted)
{
    campus.service.queueJson(R"({"status": "NOT_FOUND", "routes": []})");
    ::testing::internal::CaptureStdout();
    auto map = showMap({}, true);
    // Only the request can be waited for, because a failed route changes nothing on screen.
    ASSERT_TRUE(waitUntil([&] { return campus.requests().size() == 1; }, std::chrono::seconds(10)));
    // Gives the reply time to arrive before settle runs its completion.
    g_usleep(100'000);
    settle();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(printed, HasSubstr("NOT_FOUND\n"));
    EXPECT_EQ(map->presentedAlert(), nullptr);
    EXPECT_TRUE(map->mapView->markers().empty());
    EXPECT_TRUE(map->mapView->polylines().empty());
    EXPECT_EQ(map->destinationMarker, nullptr);
}

// Only "when in use" starts the updates; the first location of a batch moves
// the camera once and stops them.
TEST_F(MapScreenTest, LocationGoesToTheUsersFirstReportedPlaceOnceWhenInUseIsGranted)
{
    auto map = showMap({});
    auto manager = locations.manager(0);
    ASSERT_NE(manager, nullptr);
    const auto cameraBefore = map->mapView->camera();

    // Always is not enough: updates start only with when-in-use.
    manager->answerAuthorization(AuthorizationStatus::authorizedAlways);
    settle();
    EXPECT_EQ(manager->starts, 0);
    EXPECT_FALSE(map->mapView->isMyLocationEnabled());
    EXPECT_FALSE(map->mapView->myLocationButton().get_visible());

    manager->answerAuthorization(AuthorizationStatus::authorizedWhenInUse);
    settle();
    EXPECT_EQ(manager->starts, 1);
    EXPECT_TRUE(map->mapView->isMyLocationEnabled());
    EXPECT_TRUE(map->mapView->isMyLocationButtonEnabled());
    EXPECT_TRUE(map->mapView->myLocationButton().get_visible());

    // An empty batch neither stops the updates nor moves the camera.
    ASSERT_TRUE(manager->reportLocations({}));
    settle();
    EXPECT_EQ(manager->stops, 0);
    EXPECT_EQ(map->mapView->camera(), cameraBefore);

    const Coordinate first{36.6101, -120.1855};
    // Only the first location of the batch is used.
    ASSERT_TRUE(manager->reportLocations({{first}, {{36.62, -120.17}}, {{36.60, -120.19}}}));
    settle();
    const auto camera = map->mapView->camera();
    EXPECT_NEAR(camera.target.latitude, first.latitude, 1e-9);
    EXPECT_NEAR(camera.target.longitude, first.longitude, 1e-9);
    EXPECT_EQ(camera.zoom, 14.0f);
    EXPECT_EQ(camera.bearing, 0.0);
    EXPECT_EQ(manager->stops, 1);
    EXPECT_FALSE(manager->updating);
}

// A map screen that the user leaves while its lookups are under way lives on
// until their completions have run, which mark its (unseen) map as usual,
// and then goes. Its alert is not shown once it is off screen.
TEST_F(MapScreenTest, LeftWhileLookupsArePendingItCompletesThemAndThenGoes)
{
    // Each lookup waits 250 ms, so the screen can be left while some are still pending.
    CampusService slow(campus::ServiceOptions{std::chrono::milliseconds(250)});
    // A plain root controller gives the map something to be pushed onto and popped back to.
    auto root = std::make_shared<ui::ViewController>();
    host = std::make_unique<ScreenHost>(root, 360, 640);
    auto found = eventAt("Found", "Music", tamrel);
    auto missing = eventAt("Missing", "Music", "1 Nowhere Lane");
    auto alsoFound = eventAt("Also Found", "Art", "439 Sorvine Dr, Brisdale, CA 00000");

    // Watches the map's lifetime without keeping it alive.
    std::weak_ptr<MapViewController> watched;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    {
        auto map = instantiate<MapViewController>(*storyboard, scenes::map);
        map->events = {found, missing, alsoFound};
        watched = map;
        host->navigation().pushViewController(map, false);
        settle();
        tapMarker(*map->mapView->markers()[0]);  // an open info window goes with the map
    }
    ASSERT_FALSE(watched.expired());
    host->navigation().popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(host->navigation().viewControllers().size(), 1u);
    EXPECT_FALSE(watched.expired());  // held by its pending completions
    // Fewer than three requests so far shows that the pop happened while lookups were still
    // pending.
    EXPECT_TRUE(slow.requests().size() < 3);

    // The map goes only once the last completion has run.
    ASSERT_TRUE(waitUntil([&] { return watched.expired(); }, std::chrono::seconds(10)));
    settle();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(slow.requests().size(), 3u);
    EXPECT_EQ(found->coordinates, tamrelPoint);
    EXPECT_FALSE(missing->coordinates);
    EXPECT_TRUE(alsoFound->coordinates);
    EXPECT_THAT(printed, HasSubstr("ZERO_RESULTS\n"));
    // The alert for the missing address is attempted off screen, and it is only logged.
    EXPECT_THAT(logged, HasSubstr("is not presented"));
    // g_list_model_get_item returns a new reference, hence the unref in the loop. No visible
    // message dialog may be left behind.
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        auto* window = static_cast<GtkWidget*>(g_list_model_get_item(toplevels, i));
        EXPECT_FALSE(ADW_IS_MESSAGE_DIALOG(window) && gtk_widget_get_visible(window));
        g_object_unref(window);
    }
}

}  // namespace
}  // namespace vantelo::testing
