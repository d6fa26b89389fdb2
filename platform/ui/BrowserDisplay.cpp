#include "platform/ui/BrowserDisplay.h"

#include "platform/GObjectHandle.h"
#include "platform/StrandedGrab.h"

#include <adwaita.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_BROADWAY
#include <gdk/broadway/gdkbroadway.h>
#endif

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <vector>

namespace vantelo::ui {

namespace {

using WidgetHandle = platform::GObjectHandle<GtkWidget>;

constexpr const char* adaptedKey = "vantelo-browser-display-adapted";

unsigned buttonsHeld(GdkModifierType state)
{
    constexpr auto buttons = GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK | GDK_BUTTON4_MASK |
                             GDK_BUTTON5_MASK;
    return static_cast<unsigned>(std::popcount(static_cast<unsigned>(state & buttons)));
}

// The widget under the event's position, picked as GTK picks the target of a
// press, in the surface (window or popover) the event was sent to.
GtkWidget* widgetUnder(GdkEvent* event)
{
    GdkSurface* surface = gdk_event_get_surface(event);
    GtkNative* native = surface ? gtk_native_get_for_surface(surface) : nullptr;
    double x = 0, y = 0;
    if (!native || !gdk_event_get_position(event, &x, &y))
        return nullptr;
    double originX = 0, originY = 0;
    gtk_native_get_surface_transform(native, &originX, &originY);
    return gtk_widget_pick(GTK_WIDGET(native), x - originX, y - originY, GTK_PICK_DEFAULT);
}

// GTK drops a widget's grab itself when the widget leaves the window, is
// unmapped or becomes insensitive.
bool canHoldGrab(GtkWidget* widget, GtkWindow* window)
{
    return gtk_widget_get_root(widget) == GTK_ROOT(window) && gtk_widget_get_mapped(widget) &&
           gtk_widget_is_sensitive(widget);
}

// One window's part: follows presses and releases, and ends a stranded grab at
// the first motion away from its holder, before GTK handles that motion, so
// that GTK picks the widget under the pointer for it (and for the next press)
// as it does when no grab is held.
class ClickKeeper {
public:
    explicit ClickKeeper(GtkWindow* window) : window_(window) {}

    void event(GdkEvent* event)
    {
        switch (gdk_event_get_event_type(event)) {
        case GDK_BUTTON_PRESS: {
            forgetEndedGrab();
            GtkWidget* under = widgetUnder(event);
            grab_.pressed(under);
            keepHolders(under);
            break;
        }
        case GDK_BUTTON_RELEASE:
            grab_.released(buttonsHeld(gdk_event_get_modifier_state(event)));
            keepHolders(nullptr);
            break;
        case GDK_MOTION_NOTIFY:
            if (!grab_.stranded() || forgetEndedGrab())
                break;
            if (GtkWidget* holder = stranded(); grab_.moved(isOver(widgetUnder(event), holder))) {
                const auto ended = WidgetHandle::share(holder);
                keepHolders(nullptr);
                endPointerGrab(ended.get());
            }
            break;
        case GDK_LEAVE_NOTIFY:
            // GTK drops the pointer's focus, grab included, when it leaves a surface.
            grab_.left();
            keepHolders(nullptr);
            break;
        default:
            break;
        }
    }

private:
    GtkWidget* stranded() const { return static_cast<GtkWidget*>(const_cast<void*>(grab_.stranded())); }

    static bool isOver(GtkWidget* under, GtkWidget* holder)
    {
        return under && (under == holder || gtk_widget_is_ancestor(under, holder));
    }

    // A click that hid or disabled its widget has ended the grab in GTK.
    bool forgetEndedGrab()
    {
        GtkWidget* holder = stranded();
        if (!holder || canHoldGrab(holder, window_))
            return false;
        grab_.forget(holder);
        keepHolders(nullptr);
        return true;
    }

    // Holds a reference to each widget the grab follows, so that none is
    // mistaken for another widget made at the same address.
    void keepHolders(GtkWidget* fresh)
    {
        std::vector<WidgetHandle> kept;
        for (platform::StrandedGrab::Target target : {grab_.holder(), grab_.stranded()}) {
            if (!target || std::any_of(kept.begin(), kept.end(), [&](auto& h) { return h.get() == target; }))
                continue;
            auto found = std::find_if(kept_.begin(), kept_.end(), [&](auto& h) { return h.get() == target; });
            if (found != kept_.end())
                kept.push_back(*found);
            else if (target == fresh)
                kept.push_back(WidgetHandle::share(fresh));
        }
        kept_ = std::move(kept);
    }

    GtkWindow* window_;
    platform::StrandedGrab grab_;
    std::vector<WidgetHandle> kept_;
};

// Sees every event of every surface before GTK does (emission hooks run
// before the handlers, GTK's among them), and hands it to the keeper of the
// window the surface belongs to, if that window has one.
gboolean beforeGtkHandlesEvent(GSignalInvocationHint*, guint count, const GValue* values, gpointer)
{
    if (count < 2)
        return TRUE;
    auto* surface = static_cast<GdkSurface*>(g_value_get_object(&values[0]));
    auto* event = static_cast<GdkEvent*>(g_value_peek_pointer(&values[1]));
    GtkNative* native = surface ? gtk_native_get_for_surface(surface) : nullptr;
    GtkRoot* root = native ? gtk_widget_get_root(GTK_WIDGET(native)) : nullptr;
    if (event && root)
        if (auto* keeper = static_cast<ClickKeeper*>(g_object_get_data(G_OBJECT(root), clickKeeperName)))
            keeper->event(event);
    return TRUE;  // stays installed
}

void adaptRealizedWindow(GtkWindow* window)
{
    keepClicksWorking(window);
    // A dialog that asks a question keeps its size, over the window it belongs to.
    if (!ADW_IS_MESSAGE_DIALOG(window) && !GTK_IS_MESSAGE_DIALOG(window))
        gtk_window_maximize(window);
}

void adaptWindow(GtkWindow* window)
{
    if (g_object_get_data(G_OBJECT(window), adaptedKey))
        return;
    g_object_set_data(G_OBJECT(window), adaptedKey, GINT_TO_POINTER(1));
    // Realised: its type, dialog or not, and its surface are known, and it is
    // not mapped yet, so maximising sets its first size.
    g_signal_connect(window, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                         adaptRealizedWindow(GTK_WINDOW(widget));
                     }),
                     nullptr);
    if (gtk_widget_get_realized(GTK_WIDGET(window)))
        adaptRealizedWindow(window);
}

void adaptWindowsIn(GListModel* windows, guint from, guint count)
{
    for (guint i = from; i < from + count; ++i) {
        auto* window = static_cast<GtkWindow*>(g_list_model_get_item(windows, i));
        adaptWindow(window);
        g_object_unref(window);
    }
}

}  // namespace

bool isBrowserDisplay(GdkDisplay* display)
{
#ifdef GDK_WINDOWING_BROADWAY
    return display && GDK_IS_BROADWAY_DISPLAY(display);
#else
    (void)display;
    return false;
#endif
}

void adaptWindowsToBrowserDisplay()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!isBrowserDisplay(gdk_display_get_default()))
        return;

    GListModel* toplevels = gtk_window_get_toplevels();
    adaptWindowsIn(toplevels, 0, g_list_model_get_n_items(toplevels));
    // The list lives as long as GTK does; so does this handler.
    g_signal_connect(toplevels, "items-changed",
                     G_CALLBACK(+[](GListModel* list, guint position, guint, guint added, gpointer) {
                         adaptWindowsIn(list, position, added);
                     }),
                     nullptr);
}

void keepClicksWorking(GtkWindow* window)
{
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        g_signal_add_emission_hook(g_signal_lookup("event", GDK_TYPE_SURFACE), 0, beforeGtkHandlesEvent, nullptr,
                                   nullptr);
    }
    if (g_object_get_data(G_OBJECT(window), clickKeeperName))
        return;
    g_object_set_data_full(G_OBJECT(window), clickKeeperName, new ClickKeeper(window),
                           +[](gpointer data) { delete static_cast<ClickKeeper*>(data); });
}

void endPointerGrab(GtkWidget* widget)
{
    GtkRoot* root = gtk_widget_get_root(widget);
    const auto focus = platform::GObjectHandle<GtkWidget>::share(root ? gtk_root_get_focus(root) : nullptr);

    // Insensitive text drops its selection; a word just selected by a double
    // click would be lost.
    int start = 0, end = 0, cursor = 0;
    bool selected = false;
    if (GTK_IS_EDITABLE(widget)) {
        selected = gtk_editable_get_selection_bounds(GTK_EDITABLE(widget), &start, &end);
        cursor = gtk_editable_get_position(GTK_EDITABLE(widget));
    } else if (GTK_IS_LABEL(widget)) {
        selected = gtk_label_get_selection_bounds(GTK_LABEL(widget), &start, &end);
    }

    gtk_widget_set_sensitive(widget, FALSE);
    gtk_widget_set_sensitive(widget, TRUE);

    // Setting the root's focus, unlike grabbing it, does not select an entry's text.
    if (root && gtk_root_get_focus(root) != focus.get())
        gtk_root_set_focus(root, focus.get());
    if (selected && GTK_IS_EDITABLE(widget)) {
        if (cursor == start)
            gtk_editable_select_region(GTK_EDITABLE(widget), end, start);
        else
            gtk_editable_select_region(GTK_EDITABLE(widget), start, end);
    } else if (selected && GTK_IS_LABEL(widget)) {
        gtk_label_select_region(GTK_LABEL(widget), start, end);
    }
}

}  // namespace vantelo::ui
