// Shows one screen of the app for the accessibility check: the app's own
// window, storyboard and sample events, with the event list at the bottom of
// the navigation stack as at launch. A screen further in is brought up from
// there as a person gets to it, with what its presenting screen hands over.
// Prints "ready" on standard output once the screen shows, what it waits for
// (the map's markers) has come and the main queue is idle; the check then
// walks it over AT-SPI and ends the process.
//
// The map screens ask the loopback campus map service, which the host runs
// in-process on 127.0.0.1 for them, for their places, route and tiles.

#include "campus-map-service/CampusMap.h"
#include "campus-map-service/CampusMapService.h"
#include "events/model/EventStore.h"
#include "events/screens/EventDetailViewController.h"
#include "events/screens/EventViewController.h"
#include "events/screens/MainStoryboard.h"
#include "platform/MainQueue.h"
#include "platform/ui/Application.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <glibmm/main.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantelo {
namespace {

using BringUp = std::function<void(ui::NavigationController& navigation)>;
// What a screen waits for before it is complete, such as answers of the map
// service: what it is, and whether it has come.
struct Awaited {
    std::string_view what;
    std::function<bool(ui::NavigationController& navigation)> hasCome;
};

enum class MapService { None, Campus };

struct CheckedScreen {
    std::string_view name;
    BringUp bringUp;  // none: the screen at launch
    std::optional<Awaited> awaited = {};  // none: the screen is complete once it shows
    MapService mapService = MapService::None;
};

// What a slow screen may take to complete before the host gives up.
constexpr auto completionTimeout = std::chrono::seconds(20);

EventViewController& listScreen(ui::NavigationController& navigation)
{
    auto* list = dynamic_cast<EventViewController*>(navigation.viewControllers().front().get());
    if (!list)
        throw std::logic_error("the navigation stack does not start with the event list");
    return *list;
}

// A new controller of `scene` pushed above the top one, after `handOver` has
// given it what its presenting screen would (an event, filter values, ...).
template <class Destination>
BringUp pushScene(const char* scene, std::function<void(Destination&)> handOver)
{
    return [scene, handOver](ui::NavigationController& navigation) {
        auto controller = navigation.topViewController()->storyboard()->instantiateViewController(scene);
        auto destination = std::dynamic_pointer_cast<Destination>(controller);
        if (!destination)
            throw std::logic_error(std::string("scene ") + scene + " has another controller class");
        handOver(*destination);
        navigation.pushViewController(controller, false);
    };
}

// A tap on a bar button of the screen on top, as a person gives it; its
// segue hands over what the screen hands over.
template <class Screen>
BringUp tapBarButton(ui::BarButtonItem* Screen::*button)
{
    return [button](ui::NavigationController& navigation) {
        auto* screen = dynamic_cast<Screen*>(navigation.topViewController());
        if (!screen)
            throw std::logic_error("the screen on top is not the one with that button");
        g_signal_emit_by_name(((*screen).*button)->button().gobj(), "clicked");
    };
}

// A tap on a button of the top screen's scene, such as one that performs a
// segue.
BringUp tapSceneButton(const char* id)
{
    return [id](ui::NavigationController& navigation) {
        auto* button = navigation.topViewController()->scene().widget<Gtk::Button>(id);
        g_signal_emit_by_name(button->gobj(), "clicked");
    };
}

// One step after the other, as a person goes from screen to screen.
BringUp inTurn(std::vector<BringUp> steps)
{
    return [steps](ui::NavigationController& navigation) {
        for (const BringUp& step : steps)
            step(navigation);
    };
}

BringUp showFoodtrucks()
{
    return pushScene<EventDetailViewController>(
        scenes::eventDetail, [](EventDetailViewController& details) { details.setDetailEvent(eventList().at(0)); });
}

// The markers on the top screen's map, as drawn: the widgets that the map
// view gives the "map-marker" style.
std::size_t shownMarkers(ui::NavigationController& navigation)
{
    std::size_t count = 0;
    auto visit = [&count](auto&& self, GtkWidget* widget) -> void {
        if (gtk_widget_has_css_class(widget, "map-marker") && gtk_widget_get_mapped(widget))
            ++count;
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
            self(self, child);
    };
    visit(visit, navigation.topViewController()->view().gobj());
    return count;
}

// The three familiar places and one marker for each event of the list,
// every address found.
bool everyListedEventMarked(ui::NavigationController& navigation)
{
    return shownMarkers(navigation) == 3 + listScreen(navigation).myEvents.size();
}

// The route's destination marker, placed with the route drawn.
bool routeShown(ui::NavigationController& navigation) { return shownMarkers(navigation) == 1; }

// The screens the check walks, one line each.
const std::vector<CheckedScreen> checkedScreens = {
    {"EventList", {}},
    {"EventListSorting", [](ui::NavigationController& navigation) {
         g_signal_emit_by_name(listScreen(navigation).sortButton->button().gobj(), "clicked");
     }},
    {"EventDetail", showFoodtrucks()},
    {"Filter", tapBarButton(&EventViewController::filterButton)},
    {"CheckIn", inTurn({showFoodtrucks(), tapBarButton(&EventDetailViewController::newEventButton)})},
    {"AddNewEvent", tapBarButton(&EventViewController::newEventButton)},
    {"EventsMap", tapSceneButton("mapButton"), Awaited{"a marker for every listed event", everyListedEventMarked},
     MapService::Campus},
    {"RouteMap", inTurn({showFoodtrucks(), tapSceneButton("directionsButton"), tapSceneButton("routeButton")}),
     Awaited{"the route with its destination marker", routeShown}, MapService::Campus},
    {"Directions", inTurn({showFoodtrucks(), tapSceneButton("directionsButton")})},
};

// The loopback campus map service on a port of its own, with the app's
// settings pointing at it for places, routes and tiles.
class CampusMapService {
public:
    CampusMapService() : service_(campus::loadCampusMap(campus::defaultDataFile()))
    {
        service_.serveOn(server_);
        // One request per connection: no kept-alive tile connection outlives a request.
        server_.set_keep_alive_max_count(1);
        const int port = server_.bind_to_any_port("127.0.0.1");
        if (port <= 0)
            throw std::runtime_error("the campus map service cannot listen on 127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const std::string address = "http://127.0.0.1:" + std::to_string(port);
        g_setenv("VANTELO_MAP_SERVICE_URL", address.c_str(), TRUE);
        g_setenv("VANTELO_MAP_SERVICE_KEY", "accessibility-check", TRUE);
        g_setenv("VANTELO_MAP_TILES_URL", (address + "/tiles/{z}/{x}/{y}.png").c_str(), TRUE);
    }
    ~CampusMapService()
    {
        service_.stop();
        server_.stop();
        thread_.join();
    }
    CampusMapService(const CampusMapService&) = delete;
    CampusMapService& operator=(const CampusMapService&) = delete;

private:
    campus::CampusMapService service_;
    httplib::Server server_;
    std::thread thread_;
};

class HostDelegate : public ui::ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const std::optional<ui::LaunchOptions>&) override
    {
        return true;
    }
};

bool settled(const ui::Application& application)
{
    return application.window() && application.window()->get_mapped() &&
           platform::MainQueue::main().pending() == 0;
}

}  // namespace
}  // namespace vantelo

int main(int argc, char** argv)
{
    using namespace vantelo;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SCREEN\nscreens:", argv[0]);
        for (const CheckedScreen& screen : checkedScreens)
            std::fprintf(stderr, " %.*s", static_cast<int>(screen.name.size()), screen.name.data());
        std::fprintf(stderr, "\n");
        return 2;
    }
    const CheckedScreen* chosen = nullptr;
    for (const CheckedScreen& screen : checkedScreens)
        if (screen.name == argv[1])
            chosen = &screen;
    if (!chosen) {
        std::fprintf(stderr, "no screen named %s\n", argv[1]);
        return 2;
    }

    std::optional<CampusMapService> mapService;
    if (chosen->mapService == MapService::Campus) {
        try {
            mapService.emplace();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "cannot start the map service: %s\n", error.what());
            return 1;
        }
    }

    HostDelegate delegate;
    ui::Application application(VANTELO_APP_ID ".AccessibilityCheck", delegate, makeMainStoryboard(),
                                ui::Application::Instance::NonUnique);

    enum class Stage { Launching, BringingUp, Ready } stage = Stage::Launching;
    std::chrono::steady_clock::time_point broughtUp;
    Glib::signal_timeout().connect(
        [&] {
            if (!settled(application))
                return true;
            try {
                if (stage == Stage::Launching) {
                    stage = Stage::BringingUp;
                    broughtUp = std::chrono::steady_clock::now();
                    if (chosen->bringUp)
                        chosen->bringUp(*application.rootNavigationController());
                    return true;
                }
                if (chosen->awaited && !chosen->awaited->hasCome(*application.rootNavigationController())) {
                    if (std::chrono::steady_clock::now() - broughtUp < completionTimeout)
                        return true;
                    throw std::runtime_error(std::string(chosen->awaited->what) + " did not show within " +
                                             std::to_string(completionTimeout.count()) + " s");
                }
            } catch (const std::exception& error) {
                std::fprintf(stderr, "cannot bring up %s: %s\n", argv[1], error.what());
                std::exit(1);
            }
            stage = Stage::Ready;
            std::printf("ready\n");
            std::fflush(stdout);
            return false;
        },
        20);

    // Only the program's own name: GTK's own options stay out of the way.
    return application.run(1, argv);
}
