/*
 * Runs an AdwApplication's life cycle and reports it to the delegate. Startup attaches the main
 * queue to GTK's main context, installs the layer's styles and adapts windows for the browser
 * display. The first activation builds the one window around a navigation controller rooted at the
 * storyboard's initial scene; later activations only present that window again. Window focus maps
 * to active or resigning, and the surface's minimised state maps to background or foreground. An
 * optional watch on the window's frame clock quits once the ready check holds and the main queue
 * is empty after a paint. The stop methods release the references that these watches hold.
 */
#include "platform/ui/Application.h"

#include "platform/MainQueue.h"
#include "platform/ui/BrowserDisplay.h"
#include "platform/ui/Styles.h"

#include <adwaita.h>
#include <glibmm/main.h>
#include <gtkmm/init.h>

namespace vantelo::ui {

namespace {

// The window opens at 420 by 760; 360 becomes its minimum width, and the height is left free (-1).
constexpr int defaultWidth = 420;
constexpr int defaultHeight = 760;
constexpr int narrowestWidth = 360;

// Each handler id is kept so that the destructor can disconnect it before the object goes away.
template <class Self>
void connectTo(gpointer instance, const char* signal, GCallback callback, Self* self,
               std::vector<unsigned long>& handlers)
{
    handlers.push_back(g_signal_connect(instance, signal, callback, self));
}

}  // namespace

Application::Application(const std::string& applicationId, ApplicationDelegate& delegate,
                         std::shared_ptr<Storyboard> storyboard, Instance instance)
    : delegate_(delegate), storyboard_(std::move(storyboard))
{
    // Needed before Glib::wrap in activated can turn the C window into a Gtk::Window.
    Gtk::init_gtkmm_internals();
    // NonUnique lets a second process run its own instance instead of handing its activation to a
    // running one.
    const auto flags = instance == Instance::NonUnique ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
    application_ = adw_application_new(applicationId.c_str(), flags);
    // The + turns each captureless lambda into the plain function pointer that G_CALLBACK needs;
    // this is passed as the user data.
    connectTo(application_, "startup", G_CALLBACK(+[](GApplication*, gpointer self) {
                  static_cast<Application*>(self)->startup();
              }),
              this, applicationHandlers_);
    connectTo(application_, "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                  static_cast<Application*>(self)->activated();
              }),
              this, applicationHandlers_);
    connectTo(application_, "shutdown", G_CALLBACK(+[](GApplication*, gpointer self) {
                  static_cast<Application*>(self)->shutdown();
              }),
              this, applicationHandlers_);
}

Application::~Application()
{
    // Disconnecting first stops shutdown or other signals from reaching this object while it is
    // torn down.
    for (unsigned long handler : applicationHandlers_)
        g_signal_handler_disconnect(application_, handler);
    // Destroying the window emits destroy, so windowDestroyed runs here, while the members still
    // exist. It drops the surface and frame clock references and clears the delegate's window.
    if (window_)
        gtk_window_destroy(window_->gobj());
    navigation_.reset();
    g_object_unref(application_);
}

void Application::stopWatchingFirstFrame()
{
    // A nonzero handler id marks an active watch, so repeated calls are harmless.
    if (afterPaintHandler_) {
        g_signal_handler_disconnect(frameClock_, afterPaintHandler_);
        afterPaintHandler_ = 0;
        g_object_unref(frameClock_);
        frameClock_ = nullptr;
    }
}

void Application::stopWatchingWindow()
{
    // The first-frame watch uses the window's frame clock, so it has to end together with the
    // window watch.
    stopWatchingFirstFrame();
    if (surfaceStateHandler_) {
        g_signal_handler_disconnect(surface_, surfaceStateHandler_);
        surfaceStateHandler_ = 0;
        g_object_unref(surface_);
        surface_ = nullptr;
    }
}

void Application::windowDestroyed()
{
    stopWatchingWindow();
    window_ = nullptr;
    delegate_.setWindow(nullptr);
}

int Application::run(int argc, char** argv) { return g_application_run(G_APPLICATION(application_), argc, argv); }

// Registers without running the main loop; becoming the primary instance emits startup. Returns
// false on failure, and no error is collected.
bool Application::registerApplication()
{
    return g_application_register(G_APPLICATION(application_), nullptr, nullptr);
}

void Application::activate() { g_application_activate(G_APPLICATION(application_)); }

void Application::quit() { g_application_quit(G_APPLICATION(application_)); }

void Application::startup()
{
    // Attached before any scene can queue work, so that queued tasks run on GTK's loop.
    platform::MainQueue::main().attachToMainContext();
    installLayerStyles();
    adaptWindowsToBrowserDisplay();
}

void Application::activated()
{
    // A unique app is activated again on each later launch; launched_ keeps window creation and
    // launch reporting to one time.
    if (launched_) {
        // Launched again while running: bring the window back.
        if (window_)
            gtk_window_present(window_->gobj());
        return;
    }
    launched_ = true;

    GtkWidget* window = adw_application_window_new(GTK_APPLICATION(application_));
    gtk_window_set_default_size(GTK_WINDOW(window), defaultWidth, defaultHeight);
    gtk_widget_set_size_request(window, narrowestWidth, -1);
    window_ = Glib::wrap(GTK_WINDOW(window));
    // The header promises the window before launching finishes; the bool result of the launch call
    // is not used here.
    delegate_.setWindow(window_);
    delegate_.applicationDidFinishLaunchingWithOptions(*this, std::nullopt);

    auto root = storyboard_->instantiateViewController(storyboard_->initialScene());
    navigation_ = std::make_unique<NavigationController>(root);
    window_->set_title(root->title());
    adw_application_window_set_content(ADW_APPLICATION_WINDOW(window), navigation_->widget().gobj());

    // track_obj drops the slot when this trackable Application is destroyed.
    window_->connect_property_changed("is-active", sigc::track_obj([this] {
        if (window_->is_active())
            delegate_.applicationDidBecomeActive(*this);
        else
            delegate_.applicationWillResignActive(*this);
    }, *this));
    // A surface exists only once the window is realised, which happens during present.
    window_->signal_realize().connect(sigc::mem_fun(*this, &Application::windowRealized));
    window_->signal_destroy().connect(sigc::mem_fun(*this, &Application::windowDestroyed));

    navigation_->viewWillAppear(false);
    gtk_window_present(GTK_WINDOW(window));
    // Covers quitAfterFirstFrameWhen called before activation; the window is realised by now, so
    // its frame clock exists.
    if (firstFrameReady_)
        watchFirstFrame();
}

void Application::windowRealized()
{
    // Guards against a second realise adding a second handler.
    if (surfaceStateHandler_)
        return;
    // The reference keeps the surface valid until stopWatchingWindow disconnects the handler.
    surface_ = GDK_SURFACE(g_object_ref(gtk_native_get_surface(GTK_NATIVE(window_->gobj()))));
    surfaceStateHandler_ = g_signal_connect(
        surface_, "notify::state", G_CALLBACK(+[](GdkSurface* surface, GParamSpec*, gpointer data) {
            auto* self = static_cast<Application*>(data);
            const bool minimized =
                (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
            // notify::state also fires for other state bits, such as focus or maximising; only a
            // change of the minimised flag reaches the delegate.
            if (minimized == self->minimized_)
                return;
            self->minimized_ = minimized;
            if (minimized)
                self->delegate_.applicationDidEnterBackground(*self);
            else
                self->delegate_.applicationWillEnterForeground(*self);
        }),
        this);
}

void Application::shutdown() { delegate_.applicationWillTerminate(*this); }

void Application::quitAfterFirstFrameWhen(std::function<bool()> ready)
{
    firstFrameReady_ = std::move(ready);
    // An unrealised window has no frame clock yet; activated starts the watch after presenting
    // instead.
    if (window_ && gtk_widget_get_realized(GTK_WIDGET(window_->gobj())))
        watchFirstFrame();
}

void Application::watchFirstFrame()
{
    // Allows at most one after-paint handler.
    if (afterPaintHandler_)
        return;
    frameClock_ = GDK_FRAME_CLOCK(g_object_ref(gtk_widget_get_frame_clock(GTK_WIDGET(window_->gobj()))));
    afterPaintHandler_ = g_signal_connect(frameClock_, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                              static_cast<Application*>(self)->afterPaint();
                                          }),
                                          this);
}

void Application::afterPaint()
{
    // Queued tasks may still change what is drawn, so this asks for another paint and checks again
    // after it.
    if (!firstFrameReady_() || platform::MainQueue::main().pending() != 0) {
        // Keep frames coming until the populated list has been painted.
        gdk_frame_clock_request_phase(frameClock_, GDK_FRAME_CLOCK_PHASE_PAINT);
        return;
    }
    // The watch stops before quitting, so no further paint runs the check. The quit is deferred to
    // idle, out of the frame clock's signal, and is dropped if this object is destroyed first.
    stopWatchingFirstFrame();
    Glib::signal_idle().connect_once(sigc::track_obj([this] { quit(); }, *this));
}

}  // namespace vantelo::ui
