#pragma once

#include "platform/GObjectHandle.h"
#include "platform/SwipeDirection.h"

#include <gtkmm/widget.h>
#include <sigc++/sigc++.h>

#include <memory>

typedef struct _GtkGesture GtkGesture;
typedef struct _GtkEventController GtkEventController;

namespace vantelo::ui {

// Recognizes a swipe in one direction on a view and then calls its action.
// A swipe is a quick horizontal or vertical stroke of a finger on a touch
// screen, or of fingers on a touchpad. Keyboard users get the horizontal
// ones from the arrow keys, by the way a swipe moves things: a left swipe
// brings in what lies to the right, so it is the Right arrow key, and a
// right swipe is the Left arrow key. Mouse drags are no swipes: they select
// text in fields.
class SwipeGestureRecognizer : public sigc::trackable {
public:
    using Action = sigc::slot<void(SwipeGestureRecognizer&)>;

    // The action is usually a controller's member (sigc::mem_fun), which
    // ends with the controller.
    explicit SwipeGestureRecognizer(Action action);
    ~SwipeGestureRecognizer();
    SwipeGestureRecognizer(const SwipeGestureRecognizer&) = delete;
    SwipeGestureRecognizer& operator=(const SwipeGestureRecognizer&) = delete;

    // Right until set otherwise, as the platform's default.
    void setDirection(platform::SwipeDirection direction) { direction_ = direction; }
    platform::SwipeDirection direction() const { return direction_; }

private:
    friend void addGestureRecognizer(Gtk::Widget& view, std::shared_ptr<SwipeGestureRecognizer> recognizer);

    void attach(Gtk::Widget& view);
    void seen(platform::SwipeDirection direction);

    Action action_;
    platform::SwipeDirection direction_ = platform::SwipeDirection::right;
    platform::GObjectHandle<GtkGesture> touch_;
    platform::GObjectHandle<GtkEventController> touchpad_;
    platform::GObjectHandle<GtkEventController> keys_;
    platform::SignalConnection touchSwiped_;
    platform::SignalConnection touchpadBegan_;
    platform::SignalConnection touchpadScrolled_;
    platform::SignalConnection touchpadEnded_;
    platform::SignalConnection keyPressed_;
    double scrolledX_ = 0.0;
    double scrolledY_ = 0.0;
    bool scrolling_ = false;
};

// Attaches the recognizer to the view, which keeps it as long as it lives.
// A recognizer belongs to one view: attaching it again does nothing.
void addGestureRecognizer(Gtk::Widget& view, std::shared_ptr<SwipeGestureRecognizer> recognizer);

}  // namespace vantelo::ui
