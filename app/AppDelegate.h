#pragma once

#include "platform/Settings.h"
#include "platform/ui/Application.h"

#include <functional>
#include <optional>
#include <string>

namespace vantelo {

// The app's side of start-up: registers the map view's key when launching
// finishes. The key is a deployment setting, never printed or logged.
class AppDelegate : public ui::ApplicationDelegate {
public:
    using KeyRegistration = std::function<bool(const std::string&)>;

    // The key comes from the settings; the map kit registers it unless a test
    // gives another registration.
    explicit AppDelegate(const platform::Settings& settings, KeyRegistration registerKey = {});

    Gtk::Window* window = nullptr;
    const std::optional<std::string>& mapsAPIKey() const { return mapsAPIKey_; }

    void setWindow(Gtk::Window* newWindow) override { window = newWindow; }
    bool applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                  const std::optional<ui::LaunchOptions>& options) override;
    void applicationWillResignActive(ui::Application& application) override;
    void applicationDidEnterBackground(ui::Application& application) override;
    void applicationWillEnterForeground(ui::Application& application) override;
    void applicationDidBecomeActive(ui::Application& application) override;
    void applicationWillTerminate(ui::Application& application) override;

private:
    const std::optional<std::string> mapsAPIKey_;
    // Whether the configured map tile address has a {key} to fill.
    const bool tilesNeedKey_;
    KeyRegistration registerKey_;
};

}  // namespace vantelo
