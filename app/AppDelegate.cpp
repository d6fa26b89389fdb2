#include "app/AppDelegate.h"

#include "platform/Log.h"
#include "platform/map/core/TileTemplate.h"
#include "platform/ui/MapKit.h"

namespace vantelo {

AppDelegate::AppDelegate(const platform::Settings& settings, KeyRegistration registerKey)
    : mapsAPIKey_(settings.value(platform::settings::mapViewKey)),
      tilesNeedKey_(platform::tiles::needsKey(settings.value(platform::settings::mapTiles).value_or(""))),
      registerKey_(registerKey ? std::move(registerKey) : KeyRegistration(ui::MapKit::provideAPIKey))
{
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                           const std::optional<ui::LaunchOptions>& options)
{
    (void)application;
    (void)options;
    if (mapsAPIKey_) {
        registerKey_(*mapsAPIKey_);
    } else if (tilesNeedKey_) {
        // The default tiles need no key: only a tile address with {key} misses it.
        platform::logLine("No map view key, which the map tile address asks for: set " +
                          platform::Settings::whereToSet(platform::settings::mapViewKey));
    }
    return true;
}

// Nothing changes with the app's activity: the store lives in memory for the run.
void AppDelegate::applicationWillResignActive(ui::Application&) {}
void AppDelegate::applicationDidEnterBackground(ui::Application&) {}
void AppDelegate::applicationWillEnterForeground(ui::Application&) {}
void AppDelegate::applicationDidBecomeActive(ui::Application&) {}
void AppDelegate::applicationWillTerminate(ui::Application&) {}

}  // namespace vantelo
