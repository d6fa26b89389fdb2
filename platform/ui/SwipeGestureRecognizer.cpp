#include "platform/ui/SwipeGestureRecognizer.h"

#include <gtk/gtk.h>

#include <cstdint>

#include <string>

namespace vantelo::ui {

namespace {

using platform::SwipeDirection;

// A flick of a finger on a touch screen: pixels per second.
constexpr double leastTouchSpeed = 300.0;
// A stroke of fingers on a touchpad, summed from its scroll steps: pixels.
constexpr double leastTouchpadDistance = 60.0;

}  // namespace

SwipeGestureRecognizer::SwipeGestureRecognizer(Action action) : action_(std::move(action)) {}

SwipeGestureRecognizer::~SwipeGestureRecognizer() = default;

void SwipeGestureRecognizer::attach(Gtk::Widget& view)
{
    GtkWidget* widget = view.gobj();

    touch_ = platform::GObjectHandle<GtkGesture>::adopt(gtk_gesture_swipe_new());
    gtk_gesture_single_set_touch_only(GTK_GESTURE_SINGLE(touch_.get()), TRUE);
    // Seen before the view's children take the touch for themselves (a
    // button, a row), and left to them as well.
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(touch_.get()), GTK_PHASE_CAPTURE);
    touchSwiped_ = platform::SignalConnection(
        touch_.get(), "swipe", G_CALLBACK(+[](GtkGestureSwipe*, double vx, double vy, gpointer self) {
            if (auto direction = platform::swipeDirectionOfMotion(vx, vy, leastTouchSpeed))
                static_cast<SwipeGestureRecognizer*>(self)->seen(*direction);
        }),
        this);
    gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(g_object_ref(touch_.get())));

    // A touchpad's strokes arrive as scrolling between a begin and an end.
    // The view's scrolled content still scrolls by them.
    touchpad_ = platform::GObjectHandle<GtkEventController>::adopt(
        gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES));
    gtk_event_controller_set_propagation_phase(touchpad_.get(), GTK_PHASE_CAPTURE);
    touchpadBegan_ = platform::SignalConnection(
        touchpad_.get(), "scroll-begin", G_CALLBACK(+[](GtkEventControllerScroll*, gpointer data) {
            auto* self = static_cast<SwipeGestureRecognizer*>(data);
            self->scrolling_ = true;
            self->scrolledX_ = self->scrolledY_ = 0.0;
        }),
        this);
    touchpadScrolled_ = platform::SignalConnection(
        touchpad_.get(), "scroll", G_CALLBACK(+[](GtkEventControllerScroll*, double dx, double dy, gpointer data) {
            auto* self = static_cast<SwipeGestureRecognizer*>(data);
            if (self->scrolling_) {
                self->scrolledX_ += dx;
                self->scrolledY_ += dy;
            }
            return FALSE;
        }),
        this);
    touchpadEnded_ = platform::SignalConnection(
        touchpad_.get(), "scroll-end", G_CALLBACK(+[](GtkEventControllerScroll*, gpointer data) {
            auto* self = static_cast<SwipeGestureRecognizer*>(data);
            if (!self->scrolling_)
                return;
            self->scrolling_ = false;
            // Scrolling moves the content the way the fingers went (as the
            // user's touchpad setting has it), so the content's motion is
            // the opposite of the scroll amounts.
            if (auto direction =
                    platform::swipeDirectionOfMotion(-self->scrolledX_, -self->scrolledY_, leastTouchpadDistance))
                self->seen(*direction);
        }),
        this);
    gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(g_object_ref(touchpad_.get())));

    // Last in line: a focused field moves its cursor with the arrow keys,
    // and only keys that nothing inside the view took get here.
    keys_ = platform::GObjectHandle<GtkEventController>::adopt(gtk_event_controller_key_new());
    keyPressed_ = platform::SignalConnection(
        keys_.get(), "key-pressed",
        G_CALLBACK(+[](GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data) -> gboolean {
            constexpr auto modifiers = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK;
            if (state & modifiers)
                return FALSE;
            auto* self = static_cast<SwipeGestureRecognizer*>(data);
            SwipeDirection direction;
            if (keyval == GDK_KEY_Right || keyval == GDK_KEY_KP_Right)
                direction = SwipeDirection::left;
            else if (keyval == GDK_KEY_Left || keyval == GDK_KEY_KP_Left)
                direction = SwipeDirection::right;
            else
                return FALSE;
            if (direction != self->direction_)
                return FALSE;
            self->seen(direction);
            return TRUE;
        }),
        this);
    gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(g_object_ref(keys_.get())));
}

void SwipeGestureRecognizer::seen(SwipeDirection direction)
{
    if (direction == direction_ && action_)
        action_(*this);
}

void addGestureRecognizer(Gtk::Widget& view, std::shared_ptr<SwipeGestureRecognizer> recognizer)
{
    if (!recognizer || recognizer->keys_)
        return;
    recognizer->attach(view);
    // The view keeps the recognizer: it goes when the view goes, after the
    // view has let go of the recognizer's controllers.
    const std::string key = "vantelo-swipe-recognizer-" + std::to_string(reinterpret_cast<std::uintptr_t>(recognizer.get()));
    g_object_set_data_full(G_OBJECT(view.gobj()), key.c_str(), new std::shared_ptr<SwipeGestureRecognizer>(recognizer),
                           [](gpointer held) { delete static_cast<std::shared_ptr<SwipeGestureRecognizer>*>(held); });
}

}  // namespace vantelo::ui
