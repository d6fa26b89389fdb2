#pragma once

typedef struct _GdkDisplay GdkDisplay;
typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace vantelo::ui {

// The app served to a web browser through GTK's Broadway display differs from
// a desktop session in two ways that the app mends for itself:
// - the browser's releases of a mouse button report no button held, so GTK
//   keeps the pointer grab of the widget last clicked and every later click
//   goes to it (see platform::StrandedGrab), unless the page happens to tell
//   GTK that the pointer left the window; each window ends such a grab as
//   soon as the pointer moves away from that widget;
// - the page is the screen and has no window manager: a window sized for a
//   desktop is cut off in a phone's browser, so windows are maximised to the
//   browser's viewport (message dialogs keep their own size).

// Whether the display is the browser display.
bool isBrowserDisplay(GdkDisplay* display);

// On the browser display, from now on, every window the app opens is adapted
// as above when it is realised. On any other display it does nothing. Once is
// enough; later calls do nothing.
void adaptWindowsToBrowserDisplay();

// Makes clicks keep working in this window whatever the display (the browser
// display gets it on every window through adaptWindowsToBrowserDisplay): the
// window's pointer events are followed before GTK handles them, and a grab
// left by a release is ended at the first motion away from its widget, so
// that GTK handles that motion, and the next press, with no grab held. On a
// display whose releases report their button it never acts.
void keepClicksWorking(GtkWindow* window);

// The key under which keepClicksWorking leaves its part on the window.
inline constexpr const char* clickKeeperName = "vantelo-click-keeper";

// Ends the pointer grab GTK holds for the widget (by toggling its
// sensitivity, which makes GTK drop it), keeping the keyboard focus where it
// was and the text selected in the widget, if any.
void endPointerGrab(GtkWidget* widget);

}  // namespace vantelo::ui
