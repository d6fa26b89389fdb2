/*
 * Runs the lifecycle of one scene's controller. The view loads lazily on first access: the
 * storyboard prepares the scene, outlets bind, triggers connect, then viewDidLoad() runs. A modal
 * presentation keeps the presented controller, a navigation controller around it and an extra
 * reference to its window in one ModalPresentation record. Resetting that record, whether by
 * dismissal, by the user closing the window or by the presenter's destruction, tears all of them
 * down. A controller shows at most one modal controller and one alert at a time.
 */
#include "platform/ui/ViewController.h"

#include "platform/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include <adwaita.h>
#include <fmt/format.h>
#include <glibmm/main.h>

namespace vantelo::ui {

namespace {

// The view of a scene without a file of its own.
constexpr const char* emptySceneXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkBox" id="view">
    <property name="orientation">vertical</property>
  </object>
</interface>)";

}  // namespace

// A controller shown modally: its own window, with a navigation controller
// around it for the bar.
struct ModalPresentation {
    std::shared_ptr<ViewController> controller;
    std::unique_ptr<NavigationController> navigation;
    GtkWidget* window = nullptr;
    gulong closeHandler = 0;

    // Disconnects the close handler first, so no close request reaches the presenter once this
    // record is gone. It then clears the back pointer and drops the navigation controller before
    // the window that holds it.
    ~ModalPresentation()
    {
        g_signal_handler_disconnect(window, closeHandler);
        controller->presentingViewController_ = nullptr;
        navigation.reset();
        // Only a window still visible is destroyed here; the reference taken when presenting is
        // released either way, which kept the pointer valid until now.
        if (gtk_widget_get_visible(window))
            gtk_window_destroy(GTK_WINDOW(window));
        g_object_unref(window);
    }
};

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // Ends any presentation in the destructor body, while every member is still alive.
    presentation_.reset();
}

void ViewController::setSceneFile(std::string fileName) { sceneFile_ = std::move(fileName); }
void ViewController::setSceneXml(std::string xml) { sceneXml_ = std::move(xml); }

void ViewController::loadViewIfNeeded()
{
    if (scene_)
        return;
    // Inline XML wins over a file name; with neither, the empty vertical box above becomes the
    // view.
    auto builder = !sceneXml_.empty()    ? loadBuilderFromString(sceneXml_)
                   : !sceneFile_.empty() ? loadBuilderFromBundle(sceneFile_)
                                         : loadBuilderFromString(emptySceneXml);
    auto scene = std::make_unique<Scene>(builder);
    // scene_ is assigned only after preparing, outlet binding and trigger connection, so
    // isViewLoaded() stays false during those steps.
    if (storyboard_)
        storyboard_->prepareScene(*this, *scene);
    connectOutlets(*scene);
    if (storyboard_)
        storyboard_->connectTriggers(*this, *scene);
    scene_ = std::move(scene);
    viewDidLoad();
}

Gtk::Widget& ViewController::view()
{
    loadViewIfNeeded();
    return scene_->view();
}

Scene& ViewController::scene()
{
    loadViewIfNeeded();
    return *scene_;
}

void ViewController::setTitle(std::string title)
{
    title_ = std::move(title);
    if (titleChanged_)
        titleChanged_(title_);
}

void ViewController::viewDidLoad() {}

void ViewController::viewWillAppear(bool animated) { (void)animated; }

void ViewController::didReceiveMemoryWarning() {}

void ViewController::prepareForSegue(Segue& segue, const Sender& sender)
{
    (void)segue;
    (void)sender;
}

void ViewController::connectOutlets(Scene& scene) { (void)scene; }

bool ViewController::performSegueWithIdentifier(const std::string& identifier, const Sender& sender)
{
    // The segue is looked up under this scene's identifier, so a controller without a storyboard
    // always logs and returns false.
    const SegueDescription* segue = storyboard_ ? storyboard_->segue(sceneIdentifier_, identifier) : nullptr;
    if (!segue) {
        platform::logLine(fmt::format("Scene \"{}\" has no segue with identifier \"{}\"", sceneIdentifier_,
                                      identifier));
        return false;
    }
    storyboard_->performSegue(*this, *segue, sender);
    return true;
}

void ViewController::addUnwindAction(std::string action, std::function<void(Segue&)> perform)
{
    // Registering a name again replaces the earlier action.
    unwindActions_[std::move(action)] = std::move(perform);
}

bool ViewController::canPerformUnwindAction(const std::string& action) const
{
    return unwindActions_.count(action) != 0;
}

void ViewController::performUnwindAction(const std::string& action, Segue& segue)
{
    auto found = unwindActions_.find(action);
    if (found != unwindActions_.end())
        found->second(segue);
}

Gtk::Window* ViewController::window() const
{
    if (!scene_)
        return nullptr;
    // Null before the view loads, or while the view's root is missing or is not a window.
    GtkRoot* root = gtk_widget_get_root(scene_->view().gobj());
    if (!root || !GTK_IS_WINDOW(root))
        return nullptr;
    return Glib::wrap(GTK_WINDOW(root));
}

ViewController* ViewController::presentedViewController() const
{
    return presentation_ ? presentation_->controller.get() : nullptr;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    // A second presentation is refused with a log line, not stacked.
    if (presentation_) {
        platform::logLine("A controller is presented already; the new one is not shown");
        return;
    }
    controller->loadViewIfNeeded();
    auto presentation = std::make_unique<ModalPresentation>();
    presentation->controller = controller;
    presentation->navigation = std::make_unique<NavigationController>(controller);
    controller->presentingViewController_ = this;

    presentation->window = adw_window_new();
    // An extra reference, so the window pointer stays usable in the ModalPresentation destructor
    // even after GTK destroys the window on close.
    g_object_ref(presentation->window);
    GtkWindow* window = GTK_WINDOW(presentation->window);
    // Sized like the presenter's window and kept above it; with no window, 420 by 760.
    if (Gtk::Window* parent = this->window()) {
        gtk_window_set_transient_for(window, parent->gobj());
        gtk_window_set_default_size(window, parent->get_width(), parent->get_height());
    } else {
        gtk_window_set_default_size(window, 420, 760);
    }
    gtk_window_set_modal(window, TRUE);
    adw_window_set_content(ADW_WINDOW(window), presentation->navigation->widget().gobj());
    // The handler gets the presenter and defers the reset to idle, because resetting now would
    // destroy the window and disconnect this handler while the close is still being handled. The
    // weak pointer skips the reset if the presenter is gone by then.
    presentation->closeHandler = g_signal_connect(
        window, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer self) -> gboolean {
            // Closed by the user: end the presentation once the window is gone.
            auto weak = static_cast<ViewController*>(self)->weak_from_this();
            Glib::signal_idle().connect_once([weak] {
                if (auto presenter = weak.lock())
                    presenter->presentation_.reset();
            });
            // FALSE lets GTK go on and close the window.
            return FALSE;
        }),
        this);
    // Stored before viewWillAppear, so presentedViewController() already answers during that call.
    presentation_ = std::move(presentation);
    presentation_->navigation->viewWillAppear(animated);
    gtk_window_present(window);
}

void ViewController::dismissViewControllerAnimated(bool animated)
{
    // A presenter closes what it shows. Otherwise the call goes up to the presenter, found
    // directly or through the first controller of this one's navigation stack when this controller
    // was pushed inside a presented one.
    if (presentation_) {
        presentation_.reset();
        return;
    }
    ViewController* presenter = presentingViewController_;
    if (!presenter && navigationController_ && !navigationController_->viewControllers().empty())
        presenter = navigationController_->viewControllers().front()->presentingViewController_;
    if (presenter)
        presenter->dismissViewControllerAnimated(animated);
}

void ViewController::presentAlert(std::shared_ptr<AlertController> alert, bool animated)
{
    (void)animated;
    // Only one alert at a time; a later one is dropped with a log line.
    if (presentedAlert_) {
        platform::logLine("An alert is shown already; the new one is not shown");
        return;
    }
    presentedAlert_ = alert;
    Gtk::Window* parent = window();
    std::weak_ptr<ViewController> weak = weak_from_this();
    AlertController* shown = alert.get();
    // The completion clears presentedAlert_ only while the controller still exists and the stored
    // alert is still this one.
    alert->show(parent ? parent->gobj() : nullptr, [weak, shown] {
        if (auto self = weak.lock(); self && self->presentedAlert_.get() == shown)
            self->presentedAlert_.reset();
    });
}

}  // namespace vantelo::ui
