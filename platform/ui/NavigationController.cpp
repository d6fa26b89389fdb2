/*
 * Runs a navigation stack on an AdwLeaflet. Each pushed controller gets a Page, a vertical box
 * holding its own header bar and the controller's view, appended to the leaflet; stack_ and pages_
 * grow and shrink together. A pop moves the pages above the kept one into leaving_, so they stay
 * in the leaflet while the transition slides them away; removeLeavingPages drops them once the
 * leaflet reports that no transition is running. navigating_ marks visible-child changes made by
 * this code, so visibleChildChanged treats only the others as a swipe back and pops to the page it
 * revealed.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/View.h"

#include <adwaita.h>
#include <gtkmm/button.h>

#include <algorithm>

namespace vantelo::ui {

namespace {

// Object-data keys on a header bar: the window it already watches, and whether an idle refocus
// pass is already queued.
const char* const watchedWindowKey = "vantelo-window-buttons-watched";
const char* const pendingKey = "vantelo-window-buttons-pending";

// Walks the whole tree below widget. A GtkWindowControls and each of its direct children become
// focusable, and the recursion reaches controls nested at any depth.
void makeWindowButtonsFocusable(GtkWidget* widget)
{
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        if (GTK_IS_WINDOW_CONTROLS(child) || GTK_IS_WINDOW_CONTROLS(widget))
            gtk_widget_set_can_focus(child, TRUE);
        makeWindowButtonsFocusable(child);
    }
}

// After the header bar's own handler of the change has made the buttons anew.
void makeWindowButtonsFocusableSoon(GtkWidget* headerBar)
{
    // The flag folds a burst of notifications into one idle pass; the idle callback clears it
    // before it walks the bar.
    if (g_object_get_data(G_OBJECT(headerBar), pendingKey))
        return;
    g_object_set_data(G_OBJECT(headerBar), pendingKey, GINT_TO_POINTER(1));
    // The idle source holds its own reference to the bar until it has run, so the bar is still
    // alive when the callback fires.
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        +[](gpointer bar) -> gboolean {
            g_object_set_data(G_OBJECT(bar), pendingKey, nullptr);
            makeWindowButtonsFocusable(GTK_WIDGET(bar));
            return G_SOURCE_REMOVE;
        },
        g_object_ref(headerBar), g_object_unref);
}

// GTK makes the window buttons of a header bar (close, and minimise and
// maximise where the desktop shows them) no focus stops, so the keyboard
// could not reach them. The header bar makes them anew when the window's
// state or the desktop's button layout changes: each time, they are made
// focusable again.
void keepWindowButtonsFocusable(GtkWidget* headerBar)
{
    // Runs on every map: it fixes the buttons at once, but connects to the window's notifications
    // only the first time the bar is mapped in that window.
    g_signal_connect(headerBar, "map", G_CALLBACK(+[](GtkWidget* bar, gpointer) {
        makeWindowButtonsFocusable(bar);
        GtkRoot* window = gtk_widget_get_root(bar);
        if (!GTK_IS_WINDOW(window) || g_object_get_data(G_OBJECT(bar), watchedWindowKey) == window)
            return;
        g_object_set_data(G_OBJECT(bar), watchedWindowKey, window);
        // Any property change of the window, such as maximised or fullscreen, may rebuild the
        // buttons; g_signal_connect_object ties the handler's life to the bar.
        g_signal_connect_object(window, "notify", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer watching) {
            makeWindowButtonsFocusableSoon(GTK_WIDGET(watching));
        }), bar, GConnectFlags(0));
        // A change of the desktop's button layout rebuilds the buttons as well.
        g_signal_connect_object(gtk_widget_get_settings(bar), "notify::gtk-decoration-layout",
                                G_CALLBACK(+[](GObject*, GParamSpec*, gpointer watching) {
                                    makeWindowButtonsFocusableSoon(GTK_WIDGET(watching));
                                }),
                                bar, GConnectFlags(0));
    }), nullptr);
}

}  // namespace

// Everything one controller has in the leaflet; its destructor takes each piece back out and
// releases the box.
struct NavigationController::Page {
    std::shared_ptr<ViewController> controller;
    AdwLeaflet* leaflet = nullptr;
    GtkWidget* box = nullptr;
    GtkWidget* headerBar = nullptr;
    GtkWidget* titleLabel = nullptr;
    Gtk::Button* backButton = nullptr;
    GtkWidget* leftItems = nullptr;
    GtkWidget* rightItems = nullptr;

    ~Page()
    {
        // Stops the controller from writing titles into a label that is about to go.
        controller->titleChanged_ = nullptr;
        // Give the scene's widgets back, so the page goes without them.
        if (leftItems)
            adw_header_bar_remove(ADW_HEADER_BAR(headerBar), leftItems);
        if (rightItems)
            adw_header_bar_remove(ADW_HEADER_BAR(headerBar), rightItems);
        // The controller is shared and can outlive the page, so its view leaves the box before the
        // box is released.
        gtk_box_remove(GTK_BOX(box), controller->view().gobj());
        // A box that is no longer the leaflet's child is not removed a second time.
        if (gtk_widget_get_parent(box) == GTK_WIDGET(leaflet))
            adw_leaflet_remove(leaflet, box);
        // Releases the reference that makePage took with g_object_ref_sink.
        g_object_unref(box);
    }
};

NavigationController::NavigationController(std::shared_ptr<ViewController> rootViewController)
{
    // The leaflet is sunk and held, so it outlives being put into or taken out of a window; the
    // destructor releases it.
    leaflet_ = ADW_LEAFLET(adw_leaflet_new());
    g_object_ref_sink(leaflet_);
    // The leaflet stays folded, one page at a time, with swipe-back allowed and the new page
    // sliding over the old.
    adw_leaflet_set_can_unfold(leaflet_, FALSE);
    adw_leaflet_set_can_navigate_back(leaflet_, TRUE);
    adw_leaflet_set_transition_type(leaflet_, ADW_LEAFLET_TRANSITION_TYPE_OVER);
    widget_ = Glib::wrap(GTK_WIDGET(leaflet_));
    // A visible-child change that code did not make is taken as a swipe back by
    // visibleChildChanged.
    widget_->connect_property_changed("visible-child",
                                      sigc::mem_fun(*this, &NavigationController::visibleChildChanged));
    // When a transition ends outside code-driven navigation, the pages that slid away are
    // released.
    widget_->connect_property_changed("child-transition-running", sigc::track_obj([this] {
        if (!navigating_ && !adw_leaflet_get_child_transition_running(leaflet_))
            removeLeavingPages();
    }, *this));

    // The root's view is loaded before makePage takes it, and it is shown without animation so it
    // is on screen at once.
    rootViewController->loadViewIfNeeded();
    stack_.push_back(rootViewController);
    show(makePage(rootViewController), false);
}

NavigationController::~NavigationController()
{
    // Removing pages changes the leaflet's visible child; that is no swipe.
    navigating_ = true;
    leaving_.clear();
    pages_.clear();
    // Controllers that are kept elsewhere stop pointing at this object.
    for (auto& controller : stack_)
        controller->navigationController_ = nullptr;
    g_object_unref(leaflet_);
}

NavigationController::Page& NavigationController::makePage(const std::shared_ptr<ViewController>& controller)
{
    // Pages are held through unique_ptr, so the reference returned below stays valid when pages_
    // grows.
    auto page = std::make_unique<Page>();
    page->controller = controller;
    page->leaflet = leaflet_;
    page->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // Sunk and held, so the box survives removal from the leaflet until ~Page releases it.
    g_object_ref_sink(page->box);

    page->headerBar = adw_header_bar_new();
    gtk_widget_add_css_class(page->headerBar, "navigation-bar");
    keepWindowButtonsFocusable(page->headerBar);
    // The bar's title as a header bar shows it, whole or not at all: at phone
    // width, with large text or the window's three buttons, the bar's buttons
    // leave it too little room, and a title cut to "Ev..." says nothing. (A
    // window title would keep five characters and push the buttons out.)
    page->titleLabel = gtk_label_new(controller->title().c_str());
    gtk_label_set_single_line_mode(GTK_LABEL(page->titleLabel), TRUE);
    gtk_widget_add_css_class(page->titleLabel, "title");
    GtkWidget* wholeOrNone = adw_squeezer_new();
    adw_squeezer_set_allow_none(ADW_SQUEEZER(wholeOrNone), TRUE);
    adw_squeezer_add(ADW_SQUEEZER(wholeOrNone), page->titleLabel);
    adw_header_bar_set_title_widget(ADW_HEADER_BAR(page->headerBar), wholeOrNone);
    // Only pages above the root get a back button: pages_ is still empty while the root's page is
    // being made.
    if (!pages_.empty()) {
        page->backButton = Gtk::make_managed<Gtk::Button>();
        page->backButton->set_icon_name("go-previous-symbolic");
        page->backButton->set_tooltip_text("Back");
        setAccessibilityLabel(*page->backButton, "Back");
        // track_obj disconnects the click handler once this navigation controller is gone.
        page->backButton->signal_clicked().connect(
            sigc::track_obj([this] { popViewControllerAnimated(true); }, *this));
        adw_header_bar_pack_start(ADW_HEADER_BAR(page->headerBar), GTK_WIDGET(page->backButton->gobj()));
    }
    Scene& scene = controller->scene();
    // The scene's bar items move into this header bar; ~Page takes them out again.
    if (Gtk::Widget* left = scene.leftBarItems()) {
        page->leftItems = left->gobj();
        adw_header_bar_pack_start(ADW_HEADER_BAR(page->headerBar), page->leftItems);
    }
    if (Gtk::Widget* right = scene.rightBarItems()) {
        page->rightItems = right->gobj();
        adw_header_bar_pack_end(ADW_HEADER_BAR(page->headerBar), page->rightItems);
    }
    gtk_box_append(GTK_BOX(page->box), page->headerBar);
    GtkWidget* view = controller->view().gobj();
    gtk_widget_set_vexpand(view, TRUE);
    gtk_box_append(GTK_BOX(page->box), view);

    // The lambda captures the raw label, which lives as long as the page; ~Page clears
    // titleChanged_ before the label goes.
    GtkWidget* titleLabel = page->titleLabel;
    controller->titleChanged_ = [titleLabel](const std::string& title) {
        gtk_label_set_text(GTK_LABEL(titleLabel), title.c_str());
    };
    controller->navigationController_ = this;
    // Appending at the end keeps leaflet order the same as stack order.
    adw_leaflet_append(leaflet_, page->box);
    pages_.push_back(std::move(page));
    return *pages_.back();
}

const NavigationController::Page* NavigationController::pageOf(const ViewController& controller) const
{
    for (const auto& page : pages_)
        if (page->controller.get() == &controller)
            return page.get();
    return nullptr;
}

void NavigationController::show(const Page& page, bool animated)
{
    // Set for the whole switch, so the visible-child and transition handlers ignore the leaflet's
    // notifications caused here.
    navigating_ = true;
    AdwSpringParams* saved = nullptr;
    // The saved params are put back afterwards, so only this one switch is instant.
    if (!animated) {
        // No switch for the animation: a spring stiff enough to end at once.
        saved = adw_spring_params_ref(adw_leaflet_get_child_transition_params(leaflet_));
        AdwSpringParams* instant = adw_spring_params_new(1.0, 1.0, 1.0e7);
        adw_leaflet_set_child_transition_params(leaflet_, instant);
        adw_spring_params_unref(instant);
    }
    adw_leaflet_set_visible_child(leaflet_, page.box);
    // Assistive technology reads the page on top alone: the pages under it
    // are out of sight and out of the keyboard's reach until one comes back.
    for (const auto& each : pages_)
        gtk_accessible_update_state(GTK_ACCESSIBLE(each->box), GTK_ACCESSIBLE_STATE_HIDDEN, each->box != page.box, -1);
    // Popped pages still in the leaflet are hidden from assistive technology too.
    for (const auto& each : leaving_)
        gtk_accessible_update_state(GTK_ACCESSIBLE(each->box), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    if (saved) {
        adw_leaflet_set_child_transition_params(leaflet_, saved);
        adw_spring_params_unref(saved);
    }
    navigating_ = false;
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    // A controller that is already on the stack is not pushed a second time.
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end())
        return;
    controller->loadViewIfNeeded();
    stack_.push_back(controller);
    const Page& page = makePage(controller);
    // The controller hears viewWillAppear before its page becomes visible.
    controller->viewWillAppear(animated);
    show(page, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated)
{
    if (stack_.size() < 2)
        return nullptr;
    // Popping one means keeping up to the controller below the top: with four controllers, keep is
    // index 2.
    auto popped = popTo(stack_.size() - 2, animated);
    return popped.empty() ? nullptr : popped.back();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController& controller,
                                                                                       bool animated)
{
    for (std::size_t i = 0; i < stack_.size(); ++i)
        if (stack_[i].get() == &controller)
            return popTo(i, animated);
    return {};
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popTo(std::size_t keep, bool animated)
{
    // Nothing lies above keep (keep is the top or beyond it), so nothing is popped.
    if (keep + 1 >= stack_.size())
        return {};
    // Bottom first, so back() is the old top, which popViewControllerAnimated returns.
    std::vector<std::shared_ptr<ViewController>> popped(stack_.begin() + static_cast<std::ptrdiff_t>(keep) + 1,
                                                        stack_.end());
    // Pages above keep move to leaving_ and stay in the leaflet for the outgoing slide; the resize
    // below then cuts their empty slots.
    for (std::size_t i = keep + 1; i < pages_.size(); ++i)
        leaving_.push_back(std::move(pages_[i]));
    stack_.resize(keep + 1);
    pages_.resize(keep + 1);
    for (auto& controller : popped)
        controller->navigationController_ = nullptr;

    // The controller that is now on top hears viewWillAppear before it is shown again.
    stack_.back()->viewWillAppear(animated);
    show(*pages_.back(), animated);
    // When no transition runs (not animated, so the spring ended at once), the pages go now;
    // otherwise the child-transition-running handler removes them.
    if (!adw_leaflet_get_child_transition_running(leaflet_))
        removeLeavingPages();
    return popped;
}

void NavigationController::visibleChildChanged()
{
    if (navigating_)
        return;
    GtkWidget* visible = adw_leaflet_get_visible_child(leaflet_);
    // i + 1 < size skips the top page: only a page below it can be revealed by a swipe back, and
    // then everything above that page is popped with animation.
    for (std::size_t i = 0; i + 1 < pages_.size(); ++i) {
        if (pages_[i]->box == visible) {
            // A swipe back has revealed this page.
            popTo(i, true);
            return;
        }
    }
}

void NavigationController::removeLeavingPages() { leaving_.clear(); }

ViewController* NavigationController::topViewController() const
{
    return stack_.empty() ? nullptr : stack_.back().get();
}

void NavigationController::viewWillAppear(bool animated)
{
    if (ViewController* top = topViewController())
        top->viewWillAppear(animated);
}

std::string NavigationController::barTitle(const ViewController& controller) const
{
    const Page* page = pageOf(controller);
    if (!page)
        return {};
    // Read back from the label, so a title set later through titleChanged_ is reported as it is
    // shown.
    const char* title = gtk_label_get_text(GTK_LABEL(page->titleLabel));
    return title ? title : "";
}

Gtk::Button* NavigationController::backButton(const ViewController& controller) const
{
    const Page* page = pageOf(controller);
    return page ? page->backButton : nullptr;
}

std::size_t NavigationController::pageCount() const
{
    // adw_leaflet_get_pages returns a new reference, which is released once the pages are counted.
    GListModel* pages = G_LIST_MODEL(adw_leaflet_get_pages(leaflet_));
    const guint count = g_list_model_get_n_items(pages);
    g_object_unref(pages);
    return count;
}

ViewController* NavigationController::visibleViewController() const
{
    // Only current pages are compared, so a leaving page that is still visible mid-transition
    // gives null.
    GtkWidget* visible = adw_leaflet_get_visible_child(leaflet_);
    for (const auto& page : pages_)
        if (page->box == visible)
            return page->controller.get();
    return nullptr;
}

}  // namespace vantelo::ui
