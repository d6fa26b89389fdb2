// Shows one screen of the app for the accessibility check: the app's own
// window, storyboard and sample events, with the event list at the bottom of
// the navigation stack as at launch. A screen further in is brought up from
// there as a person gets to it, with what its presenting screen hands over.
// Prints "ready" on standard output once the screen shows and the main queue
// is idle; the check then walks it over AT-SPI and ends the process.

#include "events/model/EventStore.h"
#include "events/screens/EventDetailViewController.h"
#include "events/screens/EventViewController.h"
#include "events/screens/MainStoryboard.h"
#include "platform/MainQueue.h"
#include "platform/ui/Application.h"

#include <glibmm/main.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantelo {
namespace {

using BringUp = std::function<void(ui::NavigationController& navigation)>;

struct CheckedScreen {
    std::string_view name;
    BringUp bringUp;  // none: the screen at launch
};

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

    HostDelegate delegate;
    ui::Application application(VANTELO_APP_ID ".AccessibilityCheck", delegate, makeMainStoryboard(),
                                ui::Application::Instance::NonUnique);

    enum class Stage { Launching, BringingUp, Ready } stage = Stage::Launching;
    Glib::signal_timeout().connect(
        [&] {
            if (!settled(application))
                return true;
            if (stage == Stage::Launching) {
                stage = Stage::BringingUp;
                try {
                    if (chosen->bringUp)
                        chosen->bringUp(*application.rootNavigationController());
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "cannot bring up %s: %s\n", argv[1], error.what());
                    std::exit(1);
                }
                return true;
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
