#include "app/AppDelegate.h"
#include "events/screens/EventViewController.h"
#include "events/screens/MainStoryboard.h"
#include "platform/Settings.h"
#include "platform/ui/Application.h"

#include <glib.h>

#include <string_view>

namespace {

// The first screen's table has its rows.
bool eventListShown(const vantelo::ui::Application& application)
{
    auto* navigation = application.rootNavigationController();
    auto* list = navigation ? dynamic_cast<vantelo::EventViewController*>(navigation->topViewController()) : nullptr;
    return list && list->tableView && list->tableView->numberOfRowsInSection(0) > 0;
}

bool environmentFlag(const char* name)
{
    const char* value = g_getenv(name);
    return value && std::string_view(value) == "1";
}

}  // namespace

int main(int argc, char** argv)
{
    vantelo::AppDelegate delegate(vantelo::platform::Settings::load());
    // A second launch hands over to the running instance and exits; one served
    // to a browser has a display and an address of its own, so it runs as its
    // own instance (VANTELO_SEPARATE_INSTANCE=1, set by scripts/run.sh there).
    const auto instance = environmentFlag("VANTELO_SEPARATE_INSTANCE") ? vantelo::ui::Application::Instance::NonUnique
                                                                       : vantelo::ui::Application::Instance::Unique;
    vantelo::ui::Application application(VANTELO_APP_ID, delegate, vantelo::makeMainStoryboard(), instance);

    // Start-up measurement: quit once the populated list has been painted.
    if (environmentFlag("VANTELO_EXIT_AFTER_FIRST_FRAME"))
        application.quitAfterFirstFrameWhen([&application] { return eventListShown(application); });

    return application.run(argc, argv);
}
