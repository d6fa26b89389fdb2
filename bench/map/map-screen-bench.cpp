// Opens the map screen with N events, as the list's map button does, and
// measures what a person would feel while the geocoding replies come in:
//
//   - the main loop's stalls: a 1 ms heartbeat on the main loop notes every
//     gap between its beats. A gap with a frame in it is drawing (layout
//     and painting of the map with its tiles and markers); a gap without
//     one is other main-thread work (the completions placing markers, the
//     main queue, the tiles' decoding). Both are reported, longest first;
//   - the time from the push of the screen until the frame that shows the
//     last marker has been painted, next to the sum of the reply times;
//   - the peak resident memory of the process (VmHWM) once everything is
//     on screen;
//   - the first open's cost: the push (in one main-loop step) and the time
//     to the screen's first painted frame, with the services module loaded
//     on the way as in the app, or, with --services-loaded-first, loaded
//     (and timed) before the push.
//
// The web map service and the tiles come from the settings, as in the app:
// bench/map/measure.sh points them at the loopback campus map service.
//
//   map-screen-bench [--events N] [--reply-delay-ms D] [--settle-ms S] [--services-loaded-first]
//
// D is only reported (the service is told its delay on its own command
// line); S is how long to keep drawing after the last marker, or, with no
// events, after the push (default 2000).

#include "platform/GtkHarness.h"

#include "campus-map-service/CampusMap.h"
#include "events/model/Event.h"
#include "events/screens/MainStoryboard.h"
#include "map/screens/MapViewController.h"
#include "platform/MainQueue.h"
#include "platform/location/LocationManager.h"
#include "platform/services/Services.h"
#include "platform/ui/NavigationController.h"

#include <gtkmm/window.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using vantelo::platform::AuthorizationStatus;

// Nobody answers: the figures are of the map and its markers, not of the
// machine's location service.
class SilentLocationManager : public vantelo::platform::LocationManager {
public:
    void requestWhenInUseAuthorization() override {}
    void startUpdatingLocation() override {}
    void stopUpdatingLocation() override {}
    AuthorizationStatus authorizationStatus() const override { return AuthorizationStatus::notDetermined; }
};

long peakResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return -1;
}

long argument(int argc, char** argv, std::string_view name, long fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (name == argv[i]) {
            long value = 0;
            const std::string_view text = argv[i + 1];
            if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc())
                return value;
        }
    }
    return fallback;
}

bool flag(int argc, char** argv, std::string_view name)
{
    for (int i = 1; i < argc; ++i)
        if (name == argv[i])
            return true;
    return false;
}

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

double longest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

struct Loop {
    Clock::time_point lastBeat = Clock::now();
    unsigned framesSeen = 0;        // frames begun so far
    unsigned framesAtLastBeat = 0;
    std::vector<double> drawingGaps;  // ms
    std::vector<double> otherGaps;    // ms
    // When the longest gap without drawing ended, from the start.
    Clock::time_point start;
    double longestOtherAt = 0.0;
    bool measuring = false;

    void beat()
    {
        const auto now = Clock::now();
        if (measuring) {
            const double gap = milliseconds(now - lastBeat);
            const bool drawing = framesSeen != framesAtLastBeat;
            if (!drawing && gap > longest(otherGaps))
                longestOtherAt = milliseconds(now - start);
            (drawing ? drawingGaps : otherGaps).push_back(gap);
        }
        lastBeat = now;
        framesAtLastBeat = framesSeen;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const long eventCount = argument(argc, argv, "--events", 100);
    const long replyDelay = argument(argc, argv, "--reply-delay-ms", 200);
    const long settleMs = argument(argc, argv, "--settle-ms", 2000);
    const bool servicesLoadedFirst = flag(argc, argv, "--services-loaded-first");
    // The services module beside the app, found as the app finds it.
    vantelo::platform::setServicesExecutable(VANTELO_APP_EXECUTABLE);

    if (!vantelo::testing::startGtk()) {
        std::fprintf(stderr, "map-screen-bench: no display (run it through bench/map/measure.sh)\n");
        return 1;
    }
    vantelo::platform::MainQueue::main().attachToMainContext();
    vantelo::platform::setLocationManagerFactory([] { return std::make_shared<SilentLocationManager>(); });

    // The events of a long list: the campus's sample addresses over and over.
    const auto campus = vantelo::campus::loadCampusMap(vantelo::campus::defaultDataFile());
    std::vector<vantelo::EventRef> events;
    for (long i = 0; i < eventCount; ++i) {
        auto event = vantelo::makeEvent();
        event->title = "Event " + std::to_string(i + 1);
        event->type = "Music";
        event->address = campus.addresses[static_cast<std::size_t>(i) % campus.addresses.size()].name;
        events.push_back(event);
    }

    auto storyboard = vantelo::makeMainStoryboard();
    Gtk::Window window;
    window.set_default_size(420, 760);
    auto root = std::make_shared<vantelo::ui::ViewController>();
    vantelo::ui::NavigationController navigation(root);
    window.set_child(navigation.widget());
    window.present();
    while (!window.get_mapped())
        g_main_context_iteration(nullptr, TRUE);

    Loop loop;
    GdkFrameClock* frameClock = gdk_surface_get_frame_clock(gtk_native_get_surface(GTK_NATIVE(window.gobj())));
    g_signal_connect(frameClock, "update",
                     G_CALLBACK(+[](GdkFrameClock*, gpointer data) { ++static_cast<Loop*>(data)->framesSeen; }), &loop);
    unsigned paintedFrames = 0;
    g_signal_connect(frameClock, "after-paint",
                     G_CALLBACK(+[](GdkFrameClock*, gpointer data) { ++*static_cast<unsigned*>(data); }),
                     &paintedFrames);
    g_timeout_add_full(G_PRIORITY_HIGH, 1,
                       [](gpointer data) -> gboolean {
                           static_cast<Loop*>(data)->beat();
                           return G_SOURCE_CONTINUE;
                       },
                       &loop, nullptr);

    std::optional<double> servicesLoadMs;
    if (servicesLoadedFirst) {
        const auto loading = Clock::now();
        const bool loaded = vantelo::platform::services() && vantelo::platform::mapServices();
        servicesLoadMs = milliseconds(Clock::now() - loading);
        if (!loaded) {
            std::fprintf(stderr, "map-screen-bench: the services module did not load\n");
            return 1;
        }
    }

    const long memoryBefore = peakResidentKilobytes();
    // Opening the screen: the scene, the map and the requests' posting, in
    // one main-loop step of its own.
    const auto pushed = Clock::now();
    auto map = std::dynamic_pointer_cast<vantelo::MapViewController>(
        storyboard->instantiateViewController(vantelo::scenes::map));
    map->events = events;
    navigation.pushViewController(map, false);
    // Where a person would look: the campus, with every marker in view.
    map->mapView->setCamera(vantelo::platform::CameraPosition::cameraWithTarget({36.6115, -120.1845}, 14.0f));
    const double openMs = milliseconds(Clock::now() - pushed);
    if (!map->mapView->isMapShown()) {
        std::fprintf(stderr, "map-screen-bench: the map screen has no map (no services module)\n");
        return 1;
    }
    const unsigned paintedAtPush = paintedFrames;
    std::optional<Clock::time_point> firstFrame;
    loop.start = pushed;
    loop.lastBeat = Clock::now();
    loop.measuring = true;

    const std::size_t allMarkers = 3 + static_cast<std::size_t>(eventCount);
    std::optional<Clock::time_point> lastMarkerShown;
    unsigned framesWhenPlaced = 0;
    bool placed = eventCount == 0;
    auto settleFrom = pushed;
    const auto giveUp = pushed + std::chrono::milliseconds(eventCount * (replyDelay + 2000) + 30'000);
    while (Clock::now() < giveUp) {
        g_main_context_iteration(nullptr, TRUE);
        const auto now = Clock::now();
        if (!firstFrame && paintedFrames > paintedAtPush)
            firstFrame = now;
        if (!placed && map->mapView->markers().size() >= allMarkers) {
            placed = true;
            framesWhenPlaced = paintedFrames;
            settleFrom = now;
        }
        // Shown once a frame has been painted with it.
        if (placed && eventCount > 0 && !lastMarkerShown && paintedFrames > framesWhenPlaced) {
            lastMarkerShown = now;
            settleFrom = now;
        }
        if (placed && (eventCount == 0 || lastMarkerShown) && now - settleFrom > std::chrono::milliseconds(settleMs))
            break;
    }
    loop.measuring = false;

    std::printf("events %ld\n", eventCount);
    std::printf("markers_shown %zu\n", map->mapView->markers().size());
    std::printf("reply_delay_ms %ld\n", replyDelay);
    std::printf("sum_of_reply_times_ms %ld\n", eventCount * replyDelay);
    if (lastMarkerShown)
        std::printf("last_marker_shown_ms %.0f\n", milliseconds(*lastMarkerShown - pushed));
    std::printf("open_screen_ms %.1f\n", openMs);
    if (firstFrame)
        std::printf("first_frame_ms %.1f\n", milliseconds(*firstFrame - pushed));
    if (servicesLoadMs)
        std::printf("services_module_load_ms %.1f\n", *servicesLoadMs);
    std::printf("frames_painted %u\n", paintedFrames);
    std::printf("longest_stall_without_drawing_ms %.1f\n", longest(loop.otherGaps));
    std::printf("longest_stall_without_drawing_at_ms %.0f\n", loop.longestOtherAt);
    std::printf("stall_without_drawing_p99_ms %.1f\n", percentile(loop.otherGaps, 0.99));
    std::printf("longest_gap_with_drawing_ms %.1f\n", longest(loop.drawingGaps));
    std::printf("gap_with_drawing_p99_ms %.1f\n", percentile(loop.drawingGaps, 0.99));
    std::printf("peak_rss_before_map_kb %ld\n", memoryBefore);
    std::printf("peak_rss_kb %ld\n", peakResidentKilobytes());
    const bool complete = map->mapView->markers().size() >= allMarkers;
    window.unset_child();
    return complete ? 0 : 2;
}
