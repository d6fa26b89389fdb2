#pragma once

// Driving real widgets in screen tests: taps, settling the main queue and the
// main context, and a window that hosts a navigation stack.

#include "platform/GtkHarness.h"
#include "platform/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/listboxrow.h>
#include <gtkmm/window.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantelo::testing {

// GTK, gtkmm, libadwaita and the layer's styles; animations off (startGtk);
// fails the test when there is no display. The main context is run dry by
// settle (GtkHarness.h).
void initGtk();

// Settles until the condition holds or the time is up; the condition's last answer.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

// Settles, then waits for the next frame of the widget's window to be laid
// out and painted (what settling alone does not wait for: the frame clock
// paces frames). False when no frame came in time.
bool waitForFrame(Gtk::Widget& widget, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

// A finger on a button, on a list row, or on the row of a table that shows
// the cell (GTK's activation of the row, as a click or Return gives it).
void tap(Gtk::Button& button);
void tap(Gtk::ListBoxRow& row);
void tap(ui::TableViewCell& cell);

// The cells of the rows of section 0, in row order, each checked to be shown
// in the table's list, those in view each below the one before it (as a
// person reads them). Waits for the rows out of view to be filled.
std::vector<ui::TableViewCell*> shownCells(ui::TableView& table);

// For a table laid into a page that scrolls as a whole: every row of section
// 0 is shown whole inside the list (none cut off at its bottom edge, none
// left out), and the list whole inside the page's scrolled content.
void expectEveryRowWhole(ui::TableView& table);

// Whether the widget gives assistive technology that name; the name it gives
// instead when not.
::testing::AssertionResult namedAs(Gtk::Widget& widget, const std::string& name);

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
