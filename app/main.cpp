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

}  // namespace

int main(int argc, char** argv)
{
    vantelo::AppDelegate delegate(vantelo::platform::Settings::load());
    vantelo::ui::Application application(VANTELO_APP_ID, delegate, vantelo::makeMainStoryboard());

    // Start-up measurement: quit once the populated list has been painted.
    if (const char* exitAfterFirstFrame = g_getenv("VANTELO_EXIT_AFTER_FIRST_FRAME");
        exitAfterFirstFrame && std::string_view(exitAfterFirstFrame) == "1")
        application.quitAfterFirstFrameWhen([&application] { return eventListShown(application); });

    return application.run(argc, argv);
}
