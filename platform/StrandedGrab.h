#pragma once

namespace vantelo::platform {

// Follows the pointer grab that GTK takes for the widget under a button press
// and ends at the release of the last held button. GTK sees that release only
// when the release's state still holds exactly that one button, as X11 and
// Wayland report it; the browser display (Broadway) reports a release with no
// button held, and the grab is left stranded on the pressed widget: every later
// click goes to it. This says when to end such a grab: not at the release
// (ending it resets the widget's gestures, so a double click would count as
// two single ones) but at the first motion away from the widget.
//
// Widgets are opaque identities here; the caller ends the grab.
class StrandedGrab {
public:
    using Target = const void*;

    // A button went down on `target` (the widget under the pointer). While a
    // stranded grab is left, the press goes to its holder instead.
    void pressed(Target target);
    // A button came up; `buttonsInState` counts the buttons the event's state
    // reports as held.
    void released(unsigned buttonsInState);
    // The pointer left the window: GTK drops the window's grabs itself.
    void left();
    // The widget is gone or changed state (hidden, insensitive), which ends
    // its grab in GTK.
    void forget(Target target);

    // The widget that holds the grab while a button is down, if any.
    Target holder() const { return holder_; }
    // The widget that holds a grab with no button down, if any.
    Target stranded() const { return stranded_; }
    // The pointer moved, over the stranded holder or elsewhere; the holder
    // whose grab is to end now, or null.
    Target moved(bool overStranded);

private:
    Target holder_ = nullptr;
    Target stranded_ = nullptr;
};

}  // namespace vantelo::platform
