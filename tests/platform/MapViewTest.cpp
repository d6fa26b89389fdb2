// The map view over libshumate with real widgets, driven as a person would:
// taps on markers and info windows, the keyboard, the location button. Tiles
// come from a loopback server of the test's own, or from a closed loopback
// port (the map stays blank), into a temporary tile cache.

#include "platform/FakeLocationManager.h"
#include "platform/LoopbackTileServer.h"
#include "platform/MapTesting.h"

#include "platform/map/MapView.h"
#include "platform/map/Marker.h"
#include "platform/map/Polyline.h"
#include "platform/map/core/WebMercator.h"

#include <glib/gstdio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <cmath>
#include <cstdio>
#include <set>

namespace vantelo::testing {
namespace {

using platform::AuthorizationStatus;
using platform::CameraPosition;
using platform::CameraUpdate;
using platform::Coordinate;
using platform::CoordinateBounds;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::Not;

const bool cacheSetEarly = !temporaryTileCache().empty();

// Nothing listens there: tiles fail at once and the map stays blank.
const std::string closedPortTiles = "http://127.0.0.1:9/tiles/{z}/{x}/{y}.png";

const Coordinate campus{37.4275, -122.1697};

// An object that a marker carries, as the map screen's events are.
struct Carried {
    std::string name;
};

struct RecordingDelegate : ui::MapViewDelegate {
    std::vector<std::shared_ptr<ui::Marker>> tapped;
    void didTapInfoWindowOfMarker(ui::MapView&, const std::shared_ptr<ui::Marker>& marker) override
    {
        tapped.push_back(marker);
    }
};

// A window with a map view filling it.
struct MapWindow {
    explicit MapWindow(ui::MapViewConfiguration configuration = {closedPortTiles, std::nullopt}, int width = 420,
                       int height = 640)
    {
        window.set_default_size(width, height);
        window.set_child(host);
        map = std::make_unique<ui::MapView>(host, std::move(configuration));
        map->setCamera(CameraPosition::cameraWithTarget(campus, 15.0f));
        window.present();
        waitUntil([this] { return window.get_mapped() && map->mapWidth() > 0; });
    }
    ~MapWindow()
    {
        map.reset();
        window.unset_child();
        window.close();
        settle();
    }

    Gtk::Window window;
    Gtk::Box host;
    std::unique_ptr<ui::MapView> map;
};

std::shared_ptr<ui::Marker> placeMarker(ui::MapView& map, Coordinate where, std::string title,
                                        std::string snippet = "")
{
    auto marker = ui::Marker::markerWithPosition(where);
    marker->setTitle(std::move(title));
    marker->setSnippet(std::move(snippet));
    marker->setMap(&map);
    return marker;
}

bool isInside(ui::MapView& map, const Coordinate& where)
{
    const ui::MapPoint point = map.pointForCoordinate(where);
    return point.x >= 0 && point.y >= 0 && point.x <= map.mapWidth() && point.y <= map.mapHeight();
}

TEST(MapView, MarkersShowTheirInfoWindowAndItsTapReachesTheDelegateWithTheMarker)
{
    MapWindow shown;
    auto delegate = std::make_shared<RecordingDelegate>();
    shown.map->setDelegate(delegate);

    auto carried = std::make_shared<Carried>(Carried{"Swing dance night"});
    {
        // Nobody but the map holds these markers.
        auto event = placeMarker(*shown.map, campus, "Swing dance night", "Dance\n12 Oak St");
        event->setUserData(carried);
        auto place = placeMarker(*shown.map, {campus.latitude + 0.002, campus.longitude}, "Brisdale Stadium",
                                 "Checked In: 12/2/15");
        place->setIcon(ui::Marker::markerImageWithColor(ui::Color::yellowColor()));
    }
    carried.reset();
    settle();
    ASSERT_EQ(shown.map->markers().size(), 2u);
    auto event = shown.map->markers()[0];
    auto place = shown.map->markers()[1];
    EXPECT_TRUE(event->button().get_mapped());
    EXPECT_EQ(event->map(), shown.map.get());

    // The pin's tip stands on the coordinate: the pin is above it, centred.
    ASSERT_TRUE(waitUntil([&] { return event->button().get_width() > 0; }));
    const ui::MapPoint spot = shown.map->pointForCoordinate(campus);
    double x = 0, y = 0;
    ASSERT_TRUE(event->button().translate_coordinates(shown.map->widget(), 0, 0, x, y));
    EXPECT_NEAR(x + event->button().get_width() / 2.0, spot.x, 1.0);
    EXPECT_NEAR(y + event->button().get_height(), spot.y, 1.0);

    tapMarker(*event);
    ASSERT_TRUE(waitUntil([&] { return event->isInfoWindowShown(); }));
    EXPECT_EQ(event->infoWindowTitleText(), "Swing dance night");
    EXPECT_EQ(event->infoWindowSnippetText(), "Dance\n12 Oak St");
    // Two lines, as a person reads them.
    auto* snippet = dynamic_cast<Gtk::Label*>(
        event->infoWindowButton().get_child()->get_first_child()->get_next_sibling());
    ASSERT_NE(snippet, nullptr);
    EXPECT_EQ(snippet->get_layout()->get_line_count(), 2);

    tap(event->infoWindowButton());
    settle();
    ASSERT_EQ(delegate->tapped.size(), 1u);
    EXPECT_EQ(delegate->tapped[0], event);
    ASSERT_NE(event->userDataAs<Carried>(), nullptr);
    EXPECT_EQ(event->userDataAs<Carried>()->name, "Swing dance night");
    EXPECT_EQ(event->userDataAs<std::string>(), nullptr);  // asked as another type: nothing
    EXPECT_FALSE(event->isInfoWindowShown());

    // A marker given no object gives none back; its tap still reaches the delegate.
    tapMarker(*place);
    ASSERT_TRUE(waitUntil([&] { return place->isInfoWindowShown(); }));
    EXPECT_EQ(place->infoWindowSnippetText(), "Checked In: 12/2/15");
    tap(place->infoWindowButton());
    settle();
    ASSERT_EQ(delegate->tapped.size(), 2u);
    EXPECT_EQ(delegate->tapped[1], place);
    EXPECT_EQ(place->userData(), nullptr);

    // A marker with neither title nor snippet opens nothing.
    auto bare = placeMarker(*shown.map, {campus.latitude - 0.002, campus.longitude}, "");
    settle();
    tapMarker(*bare);
    settle();
    EXPECT_FALSE(bare->isInfoWindowShown());
}

TEST(MapView, ClearRemovesEveryMarkerAndLineAndFittingNothingChangesNothing)
{
    MapWindow shown;
    const std::vector<Coordinate> spots = {
        {37.4275, -122.1697}, {37.4310, -122.1650}, {37.4230, -122.1760}, {37.4290, -122.1800}};
    std::vector<std::shared_ptr<ui::Marker>> markers;
    for (std::size_t i = 0; i < spots.size(); ++i)
        markers.push_back(placeMarker(*shown.map, spots[i], "Marker " + std::to_string(i)));
    auto line = ui::Polyline::polylineWithPath(platform::Path(spots));
    line->setMap(shown.map.get());
    settle();

    // No marker at all: invalid bounds, and the camera stays.
    shown.map->setCamera(CameraPosition::cameraWithTarget({37.0, -122.0}, 7.0f));
    shown.map->animateWithCameraUpdate(CameraUpdate::fitBounds(CoordinateBounds()));
    settle();
    g_usleep(100'000);
    settle();
    EXPECT_EQ(shown.map->camera().zoom, 7.0f);
    EXPECT_NEAR(shown.map->camera().target.latitude, 37.0, 1e-9);

    // Several: the camera goes to a zoom that shows them all.
    CoordinateBounds bounds;
    for (const auto& marker : shown.map->markers())
        bounds = bounds.including(marker->position());
    const auto expected = platform::webmercator::cameraFitting(bounds, shown.map->mapWidth(),
                                                                shown.map->mapHeight(), 64, 0, 19);
    ASSERT_TRUE(expected);
    shown.map->animateWithCameraUpdate(CameraUpdate::fitBounds(bounds));
    ASSERT_TRUE(waitUntil([&] { return std::fabs(shown.map->camera().zoom - expected->zoom) < 1e-3; }));
    settle();
    EXPECT_GT(shown.map->camera().zoom, 7.0f);
    for (const Coordinate& spot : spots)
        EXPECT_TRUE(isInside(*shown.map, spot)) << spot.latitude << "," << spot.longitude;
    EXPECT_NEAR(shown.map->camera().target.latitude, expected->target.latitude, 1e-6);

    shown.map->clear();
    settle();
    EXPECT_TRUE(shown.map->markers().empty());
    EXPECT_TRUE(shown.map->polylines().empty());
    EXPECT_EQ(markers[0]->map(), nullptr);
    EXPECT_FALSE(markers[0]->button().get_mapped());
    EXPECT_EQ(line->map(), nullptr);
    EXPECT_EQ(line->drawnPath().count(), 0u);
    // A cleared marker can be placed again.
    markers[0]->setMap(shown.map.get());
    settle();
    EXPECT_EQ(shown.map->markers().size(), 1u);
    EXPECT_TRUE(markers[0]->button().get_mapped());
}

TEST(MapView, PolylineIsDrawnThroughTheDecodedPath)
{
    MapWindow shown;
    std::string error;
    EXPECT_FALSE(platform::Path::pathFromEncodedPath("_p~iF~ps", &error));
    EXPECT_THAT(error, HasSubstr("ends inside"));

    const auto path = platform::Path::pathFromEncodedPath("_p~iF~ps|U_ulLnnqC_mqNvxq`@");
    ASSERT_TRUE(path);
    auto line = ui::Polyline::polylineWithPath(*path);
    line->setMap(shown.map.get());
    line.reset();
    settle();
    ASSERT_EQ(shown.map->polylines().size(), 1u);
    const platform::Path drawn = shown.map->polylines()[0]->drawnPath();
    ASSERT_EQ(drawn.count(), 3u);
    EXPECT_EQ(drawn.coordinates(), path->coordinates());
}

TEST(MapView, CameraTakesTargetZoomAndBearing)
{
    MapWindow shown;
    shown.map->setCamera(CameraPosition::cameraWithTarget(campus, 9.0f));
    settle();
    CameraPosition camera = shown.map->camera();
    EXPECT_NEAR(camera.target.latitude, campus.latitude, 1e-9);
    EXPECT_NEAR(camera.target.longitude, campus.longitude, 1e-9);
    EXPECT_EQ(camera.zoom, 9.0f);
    EXPECT_EQ(camera.bearing, 0.0);

    // North is up with bearing 0; facing east (90), north is on the left.
    const Coordinate north{campus.latitude + 0.1, campus.longitude};
    const ui::MapPoint centre = shown.map->pointForCoordinate(campus);
    EXPECT_LT(shown.map->pointForCoordinate(north).y, centre.y - 10);
    EXPECT_NEAR(shown.map->pointForCoordinate(north).x, centre.x, 0.5);

    shown.map->setCamera(CameraPosition::cameraWithTarget(campus, 14.0f, 90.0, 30.0));
    settle();
    camera = shown.map->camera();
    EXPECT_EQ(camera.zoom, 14.0f);
    EXPECT_NEAR(camera.bearing, 90.0, 1e-9);
    EXPECT_EQ(camera.viewingAngle, 0.0);  // a flat map shows no tilt
    const ui::MapPoint turned = shown.map->pointForCoordinate(north);
    const ui::MapPoint middle = shown.map->pointForCoordinate(campus);
    EXPECT_LT(turned.x, middle.x - 10);
    EXPECT_NEAR(turned.y, middle.y, 0.5);
}

// Every marker on screen takes the keyboard focus in turn, named by its title.
TEST(MapView, MarkersAreReachedByKeyboardAndNamedByTheirTitles)
{
    MapWindow shown;
    const std::vector<std::string> titles = {"Brisdale Golfing Range", "Brisdale Medical Center", "Brisdale Stadium"};
    std::vector<std::shared_ptr<ui::Marker>> markers;
    for (std::size_t i = 0; i < titles.size(); ++i)
        markers.push_back(placeMarker(*shown.map,
                                      {campus.latitude + 0.001 * static_cast<double>(i),
                                       campus.longitude + 0.001 * static_cast<double>(i)},
                                      titles[i], "Checked In"));
    settle();

    std::set<GtkWidget*> focused;
    for (int step = 0; step < 40; ++step) {
        shown.window.child_focus(Gtk::DirectionType::TAB_FORWARD);
        settle();
        if (GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(shown.window.gobj())))
            focused.insert(focus);
    }
    // The check can fail: a wrong name is reported.
    char* mismatch = gtk_test_accessible_check_property(GTK_ACCESSIBLE(markers[0]->button().gobj()),
                                                        GTK_ACCESSIBLE_PROPERTY_LABEL, "Some other title");
    EXPECT_NE(mismatch, nullptr);
    g_free(mismatch);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        SCOPED_TRACE(titles[i]);
        GtkWidget* menuButton = GTK_WIDGET(markers[i]->button().gobj());
        GtkWidget* inner = gtk_widget_get_first_child(menuButton);
        EXPECT_TRUE(focused.count(inner));
        char* problem = gtk_test_accessible_check_property(GTK_ACCESSIBLE(menuButton), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                           titles[i].c_str());
        EXPECT_EQ(problem, nullptr) << problem;
        g_free(problem);
        // The focused button is named by the menu button alone (a label of
        // its own would be read twice), and only it is a button.
        problem = gtk_test_accessible_check_relation(GTK_ACCESSIBLE(inner), GTK_ACCESSIBLE_RELATION_LABELLED_BY,
                                                     menuButton, nullptr);
        EXPECT_EQ(problem, nullptr) << problem;
        g_free(problem);
        EXPECT_FALSE(gtk_test_accessible_has_property(GTK_ACCESSIBLE(inner), GTK_ACCESSIBLE_PROPERTY_LABEL));
        EXPECT_TRUE(gtk_test_accessible_has_role(GTK_ACCESSIBLE(menuButton), GTK_ACCESSIBLE_ROLE_GROUP));
    }

    // The map's own buttons (zoom, my location) are named too.
    int buttons = 0;
    auto checkButtons = [&](auto&& self, GtkWidget* widget) -> void {
        const bool markerButton = gtk_widget_get_ancestor(widget, GTK_TYPE_MENU_BUTTON) != nullptr;
        if (GTK_IS_BUTTON(widget) && !markerButton) {
            ++buttons;
            EXPECT_TRUE(gtk_test_accessible_has_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL))
                << gtk_widget_get_tooltip_text(widget);
        }
        // Icons say nothing beyond their button's name: no unnamed images.
        if (GTK_IS_IMAGE(widget) && !markerButton) {
            char* visible = gtk_test_accessible_check_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE);
            EXPECT_EQ(visible, nullptr) << visible;
            g_free(visible);
        }
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
            self(self, child);
    };
    checkButtons(checkButtons, GTK_WIDGET(shown.map->widget().gobj()));
    EXPECT_EQ(buttons, 3);

    // The keyboard opens the info window, and its button is named too.
    GtkWidget* inner = gtk_widget_get_first_child(GTK_WIDGET(markers[2]->button().gobj()));
    gtk_widget_grab_focus(inner);
    gtk_widget_activate(inner);
    ASSERT_TRUE(waitUntil([&] { return markers[2]->isInfoWindowShown(); }));
    char* problem = gtk_test_accessible_check_property(GTK_ACCESSIBLE(markers[2]->infoWindowButton().gobj()),
                                                       GTK_ACCESSIBLE_PROPERTY_LABEL, "Brisdale Stadium");
    EXPECT_EQ(problem, nullptr) << problem;
    g_free(problem);
}

// Tiles come from the configured template with the user agent naming the
// app; the key fills {key} on the wire only: not in the cache's folder
// names, not in any output.
TEST(MapView, TilesComeFromTheTemplateWithTheKeyOnlyOnTheWire)
{
    const std::string key = "Vq7-Zr2_Lm9xTe4Bw8Kp1Hs6Nd3Jf5Gc0Ya2Ru";
    LoopbackTileServer keyed;
    LoopbackTileServer plain;

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    {
        MapWindow withKey({keyed.urlTemplate("?key={key}"), key});
        ASSERT_TRUE(waitUntil([&] { return keyed.targets().size() >= 2; }, std::chrono::seconds(10)));
        EXPECT_THAT(withKey.map->attributionText(), HasSubstr("Map tiles: 127.0.0.1"));
    }
    {
        MapWindow withoutKey({plain.urlTemplate(), key});
        ASSERT_TRUE(waitUntil([&] { return plain.targets().size() >= 2; }, std::chrono::seconds(10)));
    }
    {
        // A template that would send tiles in clear over a network is not used.
        Gtk::Box unshown;
        ui::MapView refused(unshown, {"http://tiles.example.org/{z}/{x}/{y}.png?key={key}", key});
        EXPECT_THAT(refused.attributionText(), HasSubstr("OpenStreetMap"));
    }
    const std::string output = ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();

    for (const std::string& target : keyed.targets())
        EXPECT_THAT(target, ::testing::MatchesRegex("/tiles/[0-9]+/[0-9]+/[0-9]+\\.png\\?key=" + key));
    EXPECT_THAT(plain.targets(), Each(::testing::MatchesRegex("/tiles/[0-9]+/[0-9]+/[0-9]+\\.png")));
    EXPECT_THAT(keyed.userAgents(), Each(HasSubstr("Vantelo")));
    EXPECT_THAT(plain.userAgents(), Each(HasSubstr("Vantelo")));

    EXPECT_THAT(errors, HasSubstr("plain http is accepted only for a loopback host"));
    EXPECT_THAT(errors, HasSubstr("VANTELO_MAP_TILES_URL"));
    EXPECT_THAT(errors, Not(HasSubstr("example.org")));
    EXPECT_THAT(output + errors, Not(HasSubstr("Lm9xTe4Bw8Kp1Hs6Nd3Jf5Gc0Ya2Ru")));

    // The tiles were cached, under names without the key.
    int cachedFiles = 0;
    std::vector<std::string> names;
    auto walk = [&](auto&& self, const std::string& folder) -> void {
        GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
        if (!dir)
            return;
        while (const char* name = g_dir_read_name(dir)) {
            names.push_back(name);
            const std::string path = folder + "/" + name;
            if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR))
                self(self, path);
            else
                ++cachedFiles;
        }
        g_dir_close(dir);
    };
    walk(walk, temporaryTileCache());
    EXPECT_GT(cachedFiles, 0);
    EXPECT_THAT(names, Each(Not(HasSubstr("Lm9xTe4Bw8Kp1Hs6Nd3Jf5Gc0Ya2Ru"))));
}

TEST(MapView, MyLocationShowsTheDotAndTheButtonGoesThere)
{
    FakeLocationService locations;
    MapWindow shown;
    shown.map->setMyLocationButtonEnabled(true);
    EXPECT_FALSE(shown.map->myLocationButton().get_visible());

    shown.map->setMyLocationEnabled(true);
    ASSERT_EQ(locations.count(), 1u);
    auto manager = locations.manager(0);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->authorizationRequests, 1);
    EXPECT_TRUE(shown.map->myLocationButton().get_visible());
    EXPECT_FALSE(shown.map->myLocationButton().get_sensitive());  // nowhere to go yet
    EXPECT_FALSE(shown.map->isMyLocationDotShown());

    manager->answerAuthorization(AuthorizationStatus::authorizedWhenInUse);
    EXPECT_TRUE(manager->updating);
    const Coordinate user{37.4300, -122.1600};
    ASSERT_TRUE(manager->reportLocations({{{37.0, -122.0}}, {user}}));  // the newest counts
    settle();
    EXPECT_EQ(shown.map->myLocation(), user);
    EXPECT_TRUE(shown.map->isMyLocationDotShown());
    EXPECT_TRUE(shown.map->myLocationButton().get_sensitive());

    shown.map->setCamera(CameraPosition::cameraWithTarget(campus, 15.0f));
    tap(shown.map->myLocationButton());
    ASSERT_TRUE(waitUntil([&] { return std::fabs(shown.map->camera().target.latitude - user.latitude) < 1e-6; }));
    EXPECT_NEAR(shown.map->camera().target.longitude, user.longitude, 1e-6);
    EXPECT_EQ(shown.map->camera().zoom, 15.0f);

    shown.map->setMyLocationEnabled(false);
    EXPECT_FALSE(manager->updating);
    EXPECT_FALSE(shown.map->isMyLocationDotShown());
    EXPECT_FALSE(shown.map->myLocationButton().get_visible());
    EXPECT_EQ(manager->authorizationRequests, 1);

    // Refused: no updates, no dot; the map works on.
    FakeLocationService refusing;
    MapWindow other;
    other.map->setMyLocationEnabled(true);
    refusing.manager(0)->answerAuthorization(AuthorizationStatus::denied);
    EXPECT_FALSE(refusing.manager(0)->updating);
    EXPECT_FALSE(other.map->isMyLocationDotShown());
}

// Markers and their info windows outlive the map view safely: a marker held
// elsewhere stays usable, its info window's tap reaches nobody, and a
// delegate or location answer that comes late touches nothing.
TEST(MapView, MarkersOutliveTheirMapAndLateAnswersTouchNothing)
{
    FakeLocationService locations;
    auto delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<ui::Marker> kept;
    std::shared_ptr<FakeLocationManager> manager;
    {
        MapWindow shown;
        shown.map->setDelegate(delegate);
        kept = placeMarker(*shown.map, campus, "Swing dance night", "Dance\n12 Oak St");
        kept->setUserData(std::make_shared<Carried>(Carried{"kept"}));
        placeMarker(*shown.map, {campus.latitude + 0.001, campus.longitude}, "Left on the map");
        shown.map->setMyLocationEnabled(true);
        manager = locations.manager(0);
        settle();
        tapMarker(*kept);
        ASSERT_TRUE(waitUntil([&] { return kept->isInfoWindowShown(); }));
        // The window goes with the info window open.
    }
    settle();
    EXPECT_EQ(kept->map(), nullptr);
    EXPECT_FALSE(kept->isInfoWindowShown());
    tap(kept->infoWindowButton());
    kept->setTitle("Renamed");
    kept->setSnippet("Still\nhere");
    kept->setMap(nullptr);
    settle();
    EXPECT_TRUE(delegate->tapped.empty());
    EXPECT_EQ(kept->userDataAs<Carried>()->name, "kept");

    // The map's location manager went with the map.
    EXPECT_EQ(manager.use_count(), 1);
    manager->answerAuthorization(AuthorizationStatus::authorizedWhenInUse);
    EXPECT_FALSE(manager->updating);

    // A delegate that has gone is not called.
    MapWindow again;
    kept->setMap(again.map.get());
    again.map->setDelegate(delegate);
    delegate.reset();
    settle();
    tapMarker(*kept);
    ASSERT_TRUE(waitUntil([&] { return kept->isInfoWindowShown(); }));
    EXPECT_EQ(kept->infoWindowTitleText(), "Renamed");
    tap(kept->infoWindowButton());
    settle();
    kept.reset();
    again.map->clear();
    settle();
}

}  // namespace
}  // namespace vantelo::testing
