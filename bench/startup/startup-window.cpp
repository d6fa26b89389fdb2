// The smallest libadwaita app with a window like the app's: the floor under
// the app's own start-up time and memory. With
// VANTELO_EXIT_AFTER_FIRST_FRAME=1 it quits once its first frame is painted,
// as the app does.
#include <adwaita.h>

#include <cstdlib>
#include <cstring>

namespace {

// Only the exact value "1" turns the quit on; an unset variable, "true" or "0" all leave the
// window open until it is closed.
bool exitAfterFirstFrame()
{
    const char* value = std::getenv("VANTELO_EXIT_AFTER_FIRST_FRAME");
    return value && std::strcmp(value, "1") == 0;
}

void quitAfterPaint(GdkFrameClock* clock, gpointer app)
{
    // The handler removes itself before quitting, matched by this function and the same app
    // pointer it was connected with, so a further paint during shutdown cannot quit the app a
    // second time.
    g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(quitAfterPaint), app);
    g_application_quit(G_APPLICATION(app));
}

void onWindowMapped(GtkWidget* window, gpointer app)
{
    // The frame clock hangs off the window's surface, which exists once the window is mapped, so
    // it is looked up here rather than in onActivate.
    GdkFrameClock* clock = gdk_surface_get_frame_clock(gtk_native_get_surface(GTK_NATIVE(window)));
    g_signal_connect(clock, "after-paint", G_CALLBACK(quitAfterPaint), app);
}

void onActivate(GtkApplication* app, gpointer)
{
    GtkWidget* header = adw_header_bar_new();
    adw_header_bar_set_title_widget(ADW_HEADER_BAR(header), adw_window_title_new("Startup", nullptr));

    GtkWidget* label = gtk_label_new("A window with a header bar and a label.");
    gtk_widget_set_vexpand(label, TRUE);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_append(GTK_BOX(box), header);
    gtk_box_append(GTK_BOX(box), label);

    GtkWidget* window = adw_application_window_new(app);
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 760);
    adw_application_window_set_content(ADW_APPLICATION_WINDOW(window), box);
    // Connected before the window is presented, so the map signal cannot fire before this handler
    // is there.
    if (exitAfterFirstFrame())
        g_signal_connect(window, "map", G_CALLBACK(onWindowMapped), app);
    gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv)
{
    // NON_UNIQUE keeps each run from handing its activation to an instance that is already
    // running, so every run pays the full start-up.
    AdwApplication* app = adw_application_new("org.vantelo.Vantelo.StartupWindow", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(onActivate), nullptr);
    int status = g_application_run(G_APPLICATION(app), argc, argv);
    g_object_unref(app);
    return status;
}
