#pragma once

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _AdwApplication AdwApplication;

namespace vantelo::ui {

class Application;

// What the app was started with besides a plain launch.
struct LaunchOptions {
    std::vector<std::string> arguments;
};

// The app's side of the application's life.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // The window that shows the first scene; set before launching finishes.
    virtual void setWindow(Gtk::Window* window) { (void)window; }
    // Once per run, before the first scene loads.
    virtual bool applicationDidFinishLaunchingWithOptions(Application& application,
                                                          const std::optional<LaunchOptions>& options) = 0;
    virtual void applicationWillResignActive(Application& application) { (void)application; }
    virtual void applicationDidEnterBackground(Application& application) { (void)application; }
    virtual void applicationWillEnterForeground(Application& application) { (void)application; }
    virtual void applicationDidBecomeActive(Application& application) { (void)application; }
    virtual void applicationWillTerminate(Application& application) { (void)application; }
};

// An AdwApplication with one window whose first scene is the storyboard's
// initial scene inside a navigation controller. Life-cycle moments reach the
// delegate: the first activation finishes launching; the window's focus is
// active or not; minimising is the background; shutdown is termination.
class Application : public sigc::trackable {
public:
    enum class Instance { Unique, NonUnique };

    Application(const std::string& applicationId, ApplicationDelegate& delegate,
                std::shared_ptr<Storyboard> storyboard, Instance instance = Instance::Unique);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    // Runs the main loop until the app quits; the process's exit status.
    int run(int argc, char** argv);
    // Startup and activation without the main loop, as a second launch would (tests).
    bool registerApplication();
    void activate();
    void quit();

    Gtk::Window* window() const { return window_; }
    NavigationController* rootNavigationController() const { return navigation_.get(); }
    ApplicationDelegate& delegate() const { return delegate_; }

    // Quits right after the first painted frame at which `ready` holds and the
    // main queue is empty.
    void quitAfterFirstFrameWhen(std::function<bool()> ready);

private:
    void startup();
    void activated();
    void shutdown();
    void windowRealized();
    void windowDestroyed();
    void stopWatchingWindow();
    void stopWatchingFirstFrame();
    void watchFirstFrame();
    void afterPaint();

    AdwApplication* application_ = nullptr;
    ApplicationDelegate& delegate_;
    std::shared_ptr<Storyboard> storyboard_;
    Gtk::Window* window_ = nullptr;
    std::unique_ptr<NavigationController> navigation_;
    bool launched_ = false;
    bool minimized_ = false;
    std::vector<unsigned long> applicationHandlers_;
    std::function<bool()> firstFrameReady_;
    GdkFrameClock* frameClock_ = nullptr;
    unsigned long afterPaintHandler_ = 0;
    GdkSurface* surface_ = nullptr;
    unsigned long surfaceStateHandler_ = 0;
    std::shared_ptr<Application*> alive_ = std::make_shared<Application*>(this);
};

}  // namespace vantelo::ui
