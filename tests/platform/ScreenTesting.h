#pragma once

// Driving real widgets in screen tests: taps, settling the main queue and the
// main context, and a window that hosts a navigation stack.

#include "platform/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include <gtkmm/button.h>
#include <gtkmm/listboxrow.h>
#include <gtkmm/window.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace vantelo::testing {

// GTK, gtkmm, libadwaita and the layer's styles; animations off.
void initGtk();

// Runs the main queue and the main context until neither has work left.
void settle();
// Settles until the condition holds or the time is up; the condition's last answer.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

// A finger on a button, or on a list row.
void tap(Gtk::Button& button);
void tap(Gtk::ListBoxRow& row);

// A window showing a navigation stack with `root` at its bottom, as the app's
// window does.
class ScreenHost {
public:
    explicit ScreenHost(std::shared_ptr<ui::ViewController> root, int width = 420, int height = 760);
    ~ScreenHost();

    Gtk::Window& window() { return window_; }
    ui::NavigationController& navigation() { return *navigation_; }

private:
    Gtk::Window window_;
    std::unique_ptr<ui::NavigationController> navigation_;
};

template <class Controller>
std::shared_ptr<Controller> instantiate(ui::Storyboard& storyboard, const std::string& scene)
{
    return std::dynamic_pointer_cast<Controller>(storyboard.instantiateViewController(scene));
}

}  // namespace vantelo::testing
