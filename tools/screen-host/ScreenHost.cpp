// Shows one screen of the app with its sample state, for pictures of it
// (scripts/screenshot.sh) and for the accessibility check (tests/a11y): the
// app's own window, delegate, storyboard and sample events, with the event
// list at the bottom of the navigation stack as at launch. A screen further
// in is brought up from there as a person gets to it, by taps on the very
// buttons and rows a person taps, one step per settled main loop, so that
// each screen gets what its presenting screen hands over.
//
//   vantelo-screen-host SCREEN [--size WIDTHxHEIGHT] [--campus-map-service]
//
// Prints "ready" on standard output once the screen shows with its sample
// state (the map's markers, the route), the main queue is idle and the window
// has painted nothing new for a while (tiles come in over frames); then it
// keeps showing until it is ended. The settings (the web map service,
// the tiles), the style and the text size come from the environment, as they
// do for the app; with --campus-map-service the host serves the loopback
// campus map service itself, on 127.0.0.1, and points the settings at it.
// The services are linked in (the host is not beside the app, where their
// module is).

#include "app/AppDelegate.h"
#include "campus-map-service/CampusMap.h"
#include "campus-map-service/CampusMapService.h"
#include "events/screens/EventViewController.h"
#include "events/screens/MainStoryboard.h"
#include "map/screens/MapViewController.h"
#include "platform/MainQueue.h"
#include "platform/Settings.h"
#include "platform/map/MapView.h"
#include "platform/ui/Application.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <httplib.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantelo {
namespace {

// One step from the screen on top to the next, as a person takes it: false
// while what the step waits for is not there yet (the map's replies).
using Step = std::function<bool(ui::NavigationController& navigation)>;

struct ShownScreen {
    std::string_view name;
    std::vector<Step> steps;  // none: the screen at launch
};

// A tap on a button of the screen on top, by its id in the scene file (bar
// buttons included).
Step tap(std::string id)
{
    return [id](ui::NavigationController& navigation) {
        auto* button = navigation.topViewController()->scene().widget<Gtk::Button>(id);
        if (!button->get_visible() || !button->get_sensitive())
            throw std::logic_error("the button " + id + " is not there to tap");
        g_signal_emit_by_name(button->gobj(), "clicked");
        return true;
    };
}

// A tap on a row of the event list; in the order at launch (by start time)
// the first is Foodtrucks.
Step tapListRow(std::int64_t row)
{
    return [row](ui::NavigationController& navigation) {
        auto* list = dynamic_cast<EventViewController*>(navigation.topViewController());
        if (!list || !list->tableView)
            throw std::logic_error("the event list is not on top");
        ui::TableViewCell* cell = list->tableView->cellForRowAtIndexPath({0, row});
        if (!cell || !cell->rowWidget())
            throw std::logic_error("the event list shows no row " + std::to_string(row));
        cell->rowWidget()->activate();
        return true;
    };
}

MapViewController& mapOnTop(ui::NavigationController& navigation)
{
    auto* map = dynamic_cast<MapViewController*>(navigation.topViewController());
    if (!map || !map->mapView)
        throw std::logic_error("the map is not on top");
    return *map;
}

// Once the three familiar places and one marker per event handed over are
// placed, the pan and zoom of a person who looks at them all: without a
// location the map shows the whole world, the campus in a dot.
Step lookAtEveryMarker()
{
    return [](ui::NavigationController& navigation) {
        MapViewController& map = mapOnTop(navigation);
        const auto& markers = map.mapView->markers();
        if (markers.size() != 3 + map.events.size())
            return false;
        platform::CoordinateBounds bounds(markers.front()->position(), markers.front()->position());
        for (const auto& marker : markers)
            bounds = bounds.including(marker->position());
        map.mapView->animateWithCameraUpdate(platform::CameraUpdate::fitBounds(bounds));
        return true;
    };
}

// Once the route is drawn, taps on the zoom-in button: the route's camera
// shows the whole region, the route in a few pixels.
Step zoomInOnRoute(float steps)
{
    return [steps](ui::NavigationController& navigation) {
        MapViewController& map = mapOnTop(navigation);
        if (!map.destinationMarker || !map.routePolyline)
            return false;
        platform::CameraPosition camera = map.mapView->camera();
        camera.zoom += steps;
        map.mapView->setCamera(camera);
        return true;
    };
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

// Waits until the map draws as many markers as it holds: the screen is not
// complete while one is still to be placed on it.
Step everyMarkerShown()
{
    return [](ui::NavigationController& navigation) {
        return shownMarkers(navigation) == mapOnTop(navigation).mapView->markers().size();
    };
}

const std::vector<Step> toFoodtrucks = {tapListRow(0)};

std::vector<Step> then(std::vector<Step> steps, std::initializer_list<Step> more)
{
    steps.insert(steps.end(), more);
    return steps;
}

// The screens, one line each; the names are those of the scenes where a
// scene has one look, and say the state where it has more.
const std::vector<ShownScreen> shownScreens = {
    {"EventList", {}},
    {"EventListSorting", {tap("sortButton")}},
    {"EventDetail", toFoodtrucks},
    {"Filter", {tap("filterButton")}},
    {"CheckIn", then(toFoodtrucks, {tap("newEventButton")})},
    {"AddNewEvent", {tap("newEventButton")}},
    {"Map", {tap("mapButton"), lookAtEveryMarker(), everyMarkerShown()}},
    {"RouteMap", then(toFoodtrucks, {tap("directionsButton"), tap("routeButton"), zoomInOnRoute(5), everyMarkerShown()})},
    {"Directions", then(toFoodtrucks, {tap("directionsButton")})},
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
        g_setenv("VANTELO_MAP_SERVICE_KEY", "loopback", TRUE);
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

// The window's frames: when the last one was painted.
class PaintWatch {
public:
    void watch(Gtk::Window& window)
    {
        if (clock_)
            return;
        clock_ = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
        if (!clock_)
            return;
        // A mapped window has painted once already.
        lastPaint_ = std::chrono::steady_clock::now();
        g_signal_connect(clock_, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                             static_cast<PaintWatch*>(self)->lastPaint_ = std::chrono::steady_clock::now();
                         }),
                         this);
    }

    bool quietFor(std::chrono::milliseconds span) const
    {
        return lastPaint_ && std::chrono::steady_clock::now() - *lastPaint_ >= span;
    }

private:
    GdkFrameClock* clock_ = nullptr;  // the window's, which outlives the watch's use
    std::optional<std::chrono::steady_clock::time_point> lastPaint_;
};

// The window at the size asked for, from its first frame on.
class HostDelegate : public AppDelegate {
public:
    HostDelegate(int width, int height) : AppDelegate(platform::Settings::load()), width_(width), height_(height) {}

    void setWindow(Gtk::Window* newWindow) override
    {
        AppDelegate::setWindow(newWindow);
        if (newWindow && width_ > 0)
            newWindow->set_default_size(width_, height_);
    }

private:
    int width_;
    int height_;
};

bool settled(const ui::Application& application)
{
    return application.window() && application.window()->get_mapped() &&
           platform::MainQueue::main().pending() == 0;
}

bool parseSize(std::string_view text, int& width, int& height)
{
    const auto x = text.find('x');
    if (x == std::string_view::npos)
        return false;
    const auto number = [](std::string_view part, int& value) {
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        return error == std::errc() && end == part.data() + part.size() && value >= 100 && value <= 8000;
    };
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

void printUsage(const char* program)
{
    std::fprintf(stderr, "usage: %s SCREEN [--size WIDTHxHEIGHT] [--campus-map-service]\nscreens:", program);
    for (const ShownScreen& screen : shownScreens)
        std::fprintf(stderr, " %.*s", static_cast<int>(screen.name.size()), screen.name.data());
    std::fprintf(stderr, "\n");
}

}  // namespace
}  // namespace vantelo

int main(int argc, char** argv)
{
    using namespace vantelo;
    const ShownScreen* chosen = nullptr;
    int width = 0;
    int height = 0;
    bool servesCampusMap = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--campus-map-service") {
            servesCampusMap = true;
            continue;
        }
        if (argument == "--size") {
            if (i + 1 >= argc || !parseSize(argv[++i], width, height)) {
                printUsage(argv[0]);
                return 2;
            }
            continue;
        }
        for (const ShownScreen& screen : shownScreens)
            if (screen.name == argument && !chosen)
                chosen = &screen;
        if (!chosen || chosen->name != argument) {
            printUsage(argv[0]);
            return 2;
        }
    }
    if (!chosen) {
        printUsage(argv[0]);
        return 2;
    }
    const std::string name(chosen->name);

    // Before the delegate reads the settings.
    std::optional<CampusMapService> mapService;
    if (servesCampusMap) {
        try {
            mapService.emplace();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "cannot start the campus map service: %s\n", error.what());
            return 1;
        }
    }

    HostDelegate delegate(width, height);
    ui::Application application(VANTELO_APP_ID ".ScreenHost", delegate, makeMainStoryboard(),
                                ui::Application::Instance::NonUnique);

    // A screen that is not complete by then will not be: the picture would
    // show something else.
    constexpr auto patience = std::chrono::seconds(30);
    constexpr auto quietSpan = std::chrono::milliseconds(600);
    const auto started = std::chrono::steady_clock::now();
    PaintWatch paints;
    std::size_t stepsTaken = 0;
    Glib::signal_timeout().connect(
        [&] {
            if (std::chrono::steady_clock::now() - started > patience) {
                std::fprintf(stderr, "%s did not come up complete in time\n", name.c_str());
                std::exit(1);
            }
            if (!settled(application))
                return true;
            paints.watch(*application.window());
            auto& navigation = *application.rootNavigationController();
            if (stepsTaken < chosen->steps.size()) {
                try {
                    if (chosen->steps[stepsTaken](navigation))
                        ++stepsTaken;
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "cannot bring up %s: %s\n", name.c_str(), error.what());
                    std::exit(1);
                }
                return true;
            }
            if (!paints.quietFor(quietSpan))
                return true;
            std::printf("ready\n");
            std::fflush(stdout);
            return false;
        },
        20);

    // Only the program's own name: GTK's own options stay out of the way.
    return application.run(1, argv);
}
