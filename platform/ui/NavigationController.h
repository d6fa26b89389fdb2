#pragma once

#include "platform/ui/ViewController.h"

#include <gtkmm/widget.h>

#include <memory>
#include <vector>

typedef struct _AdwLeaflet AdwLeaflet;

namespace vantelo::ui {

// A stack of controllers on an AdwLeaflet that never unfolds: one page per
// controller, each with its own header bar (title, back button on pushed
// pages, the scene's bar buttons). Swiping back pops.
class NavigationController : public sigc::trackable {
public:
    explicit NavigationController(std::shared_ptr<ViewController> rootViewController);
    NavigationController(const NavigationController&) = delete;
    NavigationController& operator=(const NavigationController&) = delete;
    ~NavigationController();

    // The leaflet, to put into a window.
    Gtk::Widget& widget() { return *widget_; }

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // The popped controller; none when only the root is left.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController& controller, bool animated);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    ViewController* topViewController() const;

    // The host calls this when it shows the stack: the top controller hears viewWillAppear.
    void viewWillAppear(bool animated);

    // What a person sees of a controller's bar: its title text and whether it
    // has a back button. Empty title and false for a controller not on the stack.
    std::string barTitle(const ViewController& controller) const;
    Gtk::Button* backButton(const ViewController& controller) const;
    // Pages in the leaflet, popped ones included until their transition ends.
    std::size_t pageCount() const;
    // The page that the leaflet shows.
    ViewController* visibleViewController() const;

private:
    struct Page;

    Page& makePage(const std::shared_ptr<ViewController>& controller);
    const Page* pageOf(const ViewController& controller) const;
    void show(const Page& page, bool animated);
    void visibleChildChanged();
    void removeLeavingPages();
    std::vector<std::shared_ptr<ViewController>> popTo(std::size_t keep, bool animated);

    AdwLeaflet* leaflet_ = nullptr;
    Gtk::Widget* widget_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> stack_;
    std::vector<std::unique_ptr<Page>> pages_;    // parallel to stack_
    std::vector<std::unique_ptr<Page>> leaving_;  // popped, still in the leaflet
    bool navigating_ = false;
};

}  // namespace vantelo::ui
