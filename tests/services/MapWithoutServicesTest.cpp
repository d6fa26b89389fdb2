// The map screen in a program without the services module: the screen opens
// and works on without a map (it says so in its place), its lookups fail as
// without a connection, and one log line says why.

#include "platform/ScreenTesting.h"

#include "events/model/Event.h"
#include "events/screens/MainStoryboard.h"
#include "map/screens/MapViewController.h"
#include "platform/map/core/Path.h"
#include "platform/services/Services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace vantelo::testing {
namespace {

using ::testing::HasSubstr;

// The texts of the shown labels under the widget.
void collectShownTexts(GtkWidget* widget, std::vector<std::string>& texts)
{
    if (!gtk_widget_get_visible(widget))
        return;
    if (GTK_IS_LABEL(widget))
        texts.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        collectShownTexts(child, texts);
}

TEST(MapWithoutServices, TheScreenOpensWithoutAMapAndItsLookupsFailAsOffline)
{
    // A service that would answer: the requests never get that far.
    g_setenv("VANTELO_MAP_SERVICE_URL", "http://127.0.0.1:9", TRUE);
    g_setenv("VANTELO_MAP_SERVICE_KEY", "loopback", TRUE);
    auto storyboard = makeMainStoryboard();
    auto event = makeEvent();
    event->title = "Concert";
    event->address = "519 Tamrel Mall, Brisdale, CA 00000";

    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    auto map = instantiate<MapViewController>(*storyboard, scenes::map);
    map->events = {event};
    auto host = std::make_unique<ScreenHost>(map, 360, 640);
    // The lookup's completion holds the event until it has run.
    ASSERT_TRUE(waitUntil([&] { return event.use_count() == 2; }, std::chrono::seconds(10)));
    settle();
    map->showAllMarkers();
    map->mapView->animateWithCameraUpdate(platform::CameraUpdate::fitBounds(
        platform::CoordinateBounds({36.6, -120.2}, {36.7, -120.1})));
    auto line = ui::Polyline::polylineWithPath(platform::Path({{36.6, -120.2}, {36.7, -120.1}}));
    line->setMap(map->mapView);
    settle();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const std::string logged = ::testing::internal::GetCapturedStderr();

    ASSERT_NE(map->mapView, nullptr);
    EXPECT_FALSE(map->mapView->isMapShown());
    std::vector<std::string> texts;
    collectShownTexts(GTK_WIDGET(host->window().gobj()), texts);
    EXPECT_THAT(texts, ::testing::Contains("The map cannot be shown"));

    // The familiar places are placed (off any drawn map); the event is not found.
    EXPECT_EQ(map->mapView->markers().size(), 3u);
    EXPECT_FALSE(event->coordinates);
    EXPECT_THAT(printed, HasSubstr("REQUEST_FAILED\n"));
    EXPECT_EQ(map->presentedAlert(), nullptr);
    EXPECT_EQ(line->drawnPath().count(), 0u);
    EXPECT_EQ(map->locationManager()->authorizationStatus(), platform::AuthorizationStatus::restricted);
    EXPECT_FALSE(map->mapView->myLocationButton().get_visible());

    // One line, naming the module.
    const std::string why = "Maps, location, the camera and network requests are unavailable: ";
    const std::size_t first = logged.find(why);
    ASSERT_NE(first, std::string::npos) << logged;
    EXPECT_EQ(logged.find(why, first + 1), std::string::npos) << logged;
    EXPECT_THAT(logged.substr(first, logged.find('\n', first) - first), HasSubstr("vantelo-services.so"));

    line->setMap(nullptr);
    host.reset();
    settle();
    g_unsetenv("VANTELO_MAP_SERVICE_URL");
    g_unsetenv("VANTELO_MAP_SERVICE_KEY");
}

}  // namespace
}  // namespace vantelo::testing
