/*
 * Runs the camera page. The scene XML builds a preview, a status line, a shutter button and a
 * cancel button, and the controller drives a CameraCapture from them. Frames go to the preview and
 * enable the shutter. A shutter press, a cancel or a window close stops the capture. Each of
 * these, and a camera failure, calls finish, which sets finished_ so that later events are ignored
 * and delivers photoTaken or cancelled from an idle callback. The capture starts when the page
 * appears and stops when its view is unmapped or the controller is destroyed.
 */
#include "platform/media/CameraViewController.h"

#include "platform/ui/View.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>

namespace vantelo::ui {

namespace {

// The shutter starts insensitive and the status label starts visible; both change when the first
// frame arrives. Cancel sits in a separate leftBarItems box.
constexpr const char* cameraSceneXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkBox" id="view">
    <property name="orientation">vertical</property>
    <property name="spacing">12</property>
    <property name="margin-top">12</property>
    <property name="margin-bottom">18</property>
    <property name="margin-start">12</property>
    <property name="margin-end">12</property>
    <child>
      <object class="GtkPicture" id="preview">
        <property name="vexpand">true</property>
        <property name="hexpand">true</property>
        <property name="can-shrink">true</property>
        <property name="content-fit">contain</property>
        <accessibility>
          <property name="label">Camera picture</property>
        </accessibility>
      </object>
    </child>
    <child>
      <object class="GtkLabel" id="statusLabel">
        <property name="label">Starting the camera…</property>
        <property name="wrap">true</property>
        <property name="justify">center</property>
        <style><class name="dim-label"/></style>
      </object>
    </child>
    <child>
      <object class="GtkButton" id="shutterButton">
        <property name="label">Take Photo</property>
        <property name="halign">center</property>
        <property name="sensitive">false</property>
        <style><class name="suggested-action"/><class name="pill"/></style>
      </object>
    </child>
  </object>
  <object class="GtkBox" id="leftBarItems">
    <child>
      <object class="GtkButton" id="cancelButton">
        <property name="label">Cancel</property>
      </object>
    </child>
  </object>
</interface>)";

}  // namespace

// The capture's callbacks hold this, so they must not run once the controller is gone.
CameraViewController::CameraViewController(platform::CameraCapture::Options options)
    : capture_(
          std::move(options), [this](const platform::Image& frame) { frameArrived(frame); },
          [this](const std::string&) { cameraFailed(); })
{
    setSceneXml(cameraSceneXml);
    setTitle("Camera");
}

// Stopping first releases the device and ends any reports before the members are destroyed.
CameraViewController::~CameraViewController() { capture_.stop(); }

void CameraViewController::connectOutlets(Scene& scene)
{
    preview_ = scene.widget<Gtk::Picture>("preview");
    shutterButton_ = scene.widget<Gtk::Button>("shutterButton");
    cancelButton_ = scene.widget<Gtk::Button>("cancelButton");
    statusLabel_ = scene.widget<Gtk::Label>("statusLabel");
}

void CameraViewController::viewDidLoad()
{
    shutterButton_->signal_clicked().connect(sigc::mem_fun(*this, &CameraViewController::shutterPressed));
    cancelButton_->signal_clicked().connect(sigc::mem_fun(*this, &CameraViewController::cancelPressed));
    // notify::root fires when the view enters or leaves a window, so the close-request connection
    // can follow whichever window holds the page now.
    rootSignal_ = platform::SignalConnection(view().gobj(), "notify::root",
                                             G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                                                 static_cast<CameraViewController*>(self)->rootChanged();
                                             }),
                                             this);
    // The camera stops with the page's window, however that goes.
    view().signal_unmap().connect(sigc::track_obj([this] { capture_.stop(); }, *this));
}

void CameraViewController::viewWillAppear(bool animated)
{
    (void)animated;
    // finished_ keeps a page that has already reported from reopening the camera when it appears
    // again; isRunning prevents a second start.
    if (!finished_ && !capture_.isRunning())
        capture_.start();
}

void CameraViewController::stopCamera()
{
    // Also makes the page ignore later frames and failures and stay stopped when it appears again,
    // without reporting anything.
    finished_ = true;
    capture_.stop();
}

void CameraViewController::rootChanged()
{
    // The old window's connection goes first, so a page moved out of a window no longer cancels
    // when that window closes.
    closeSignal_.disconnect();
    GtkRoot* root = gtk_widget_get_root(view().gobj());
    // Taken out of a window, or rooted in something that is not a window: there is no close to
    // follow.
    if (!root || !GTK_IS_WINDOW(root))
        return;
    closeSignal_ = platform::SignalConnection(root, "close-request",
                                              G_CALLBACK(+[](GtkWindow*, gpointer self) -> gboolean {
                                                  static_cast<CameraViewController*>(self)->cancelPressed();
                                                  // FALSE lets the window close; the page only records
                                                  // a cancel.
                                                  return FALSE;
                                              }),
                                              this);
}

void CameraViewController::frameArrived(const platform::Image& frame)
{
    // A frame queued before the stop can still arrive; once the page is finished, the preview
    // keeps the picture taken.
    if (finished_)
        return;
    setImage(*preview_, frame);
    // Runs on the first frame only: it hides the status and enables the shutter, and later frames
    // skip it.
    if (!shutterButton_->get_sensitive()) {
        statusLabel_->set_visible(false);
        shutterButton_->set_sensitive(true);
    }
}

void CameraViewController::cameraFailed()
{
    if (finished_)
        return;
    // Focus moves to Cancel before the shutter is disabled, so keyboard focus is not left on an
    // insensitive button.
    statusLabel_->set_text("The camera is not available.");
    statusLabel_->set_visible(true);
    if (shutterButton_->has_focus())
        cancelButton_->grab_focus();
    shutterButton_->set_sensitive(false);
    // A camera failure reaches the owner as a cancel.
    finish([](const std::shared_ptr<CameraViewController>& page) {
        if (auto report = page->cancelled)
            report();
    });
}

void CameraViewController::shutterPressed()
{
    if (finished_)
        return;
    // Copied by value, so the picture is kept whatever the stream does with its frame after the
    // stop.
    const platform::Image picture = capture_.latestFrame();
    // With no frame yet, the press does nothing.
    if (!picture)
        return;
    capture_.stop();
    // The picture taken stays on the page until the picker is dismissed.
    setImage(*preview_, picture);
    cancelButton_->grab_focus();
    shutterButton_->set_sensitive(false);
    finish([picture](const std::shared_ptr<CameraViewController>& page) {
        if (auto report = page->photoTaken)
            report(picture);
    });
}

void CameraViewController::cancelPressed()
{
    if (finished_)
        return;
    // Stopped here because window close also comes through this method.
    capture_.stop();
    finish([](const std::shared_ptr<CameraViewController>& page) {
        if (auto report = page->cancelled)
            report();
    });
}

void CameraViewController::finish(std::function<void(const std::shared_ptr<CameraViewController>&)> reporter)
{
    finished_ = true;
    // A weak pointer: if the page is gone when the idle callback runs, nothing is reported.
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The report runs later from the main loop, never inside the click or signal handler that
    // finished the page.
    Glib::signal_idle().connect_once([weak, reporter] {
        // Held for the call: the report usually closes the page.
        if (auto page = std::dynamic_pointer_cast<CameraViewController>(weak.lock()))
            reporter(page);
    });
}

}  // namespace vantelo::ui
