/*
 * Implements the screen-test helpers and the test program's entry point. initGtk starts GTK once
 * per process and runs from a global gtest environment before any test. waitUntil and waitForFrame
 * repeatedly drain the main context with settle, either until a condition holds or until a frame
 * has been painted. shownCells and expectEveryRowWhole build on those waits and then measure row
 * widgets with computed bounds. ScreenHost owns a window that holds a navigation stack, and main
 * installs a log handler that decides which GLib criticals abort the run.
 */
#include "platform/ScreenTesting.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>

namespace vantelo::testing {

void initGtk()
{
    // The flag is set only after startGtk succeeds, because a failed ASSERT returns early; a later
    // call then tries again and fails again.
    static bool initialised = false;
    if (initialised)
        return;
    ASSERT_TRUE(startGtk()) << "no display: run screen tests under xvfb-run";
    initialised = true;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    // A steady clock keeps changes to the wall clock from shortening or stretching the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // Once the time is up the condition is asked once more, so work done by the last settle
        // still counts; with a zero timeout it is asked twice.
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        settle();
        // The 2 ms sleep lets frame-clock ticks and timers come due between settles without a busy
        // spin.
        g_usleep(2000);
    }
    return true;
}

bool waitForFrame(Gtk::Widget& widget, std::chrono::milliseconds timeout)
{
    settle();
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget.gobj());
    // A widget with no frame clock has nothing to wait for, so this returns false at once instead
    // of waiting out the timeout.
    if (!clock)
        return false;
    bool painted = false;
    // The unary + turns the captureless lambda into a plain function pointer, and the swapped
    // connection passes &painted as its only argument.
    const gulong handler = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }),
                                                    &painted);
    // Asking for the layout phase makes the clock run a new frame through to paint, so after-paint
    // fires even when nothing is dirty.
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_LAYOUT);
    const bool done = waitUntil([&] { return painted; }, timeout);
    // The handler is disconnected before painted leaves scope, so no later paint writes to a dead
    // stack slot.
    g_signal_handler_disconnect(clock, handler);
    settle();
    return done;
}

void tap(Gtk::Button& button) { g_signal_emit_by_name(button.gobj(), "clicked"); }

void tap(Gtk::ListBoxRow& row) { row.activate(); }

void tap(ui::TableViewCell& cell)
{
    Gtk::Widget* row = cell.rowWidget();
    ASSERT_NE(row, nullptr) << "the cell shows no row";
    row->activate();
}

std::vector<ui::TableViewCell*> shownCells(ui::TableView& table)
{
    std::vector<ui::TableViewCell*> cells;
    // Rows out of view are filled over the frames after a load.
    EXPECT_TRUE(waitUntil([&] { return !table.hasRowsToFill(); }));
    EXPECT_TRUE(waitForFrame(table.listView()));
    double previousTop = -std::numeric_limits<double>::infinity();
    // The row count is re-read on every pass.
    for (std::int64_t row = 0; row < table.numberOfRowsInSection(0); ++row) {
        ui::TableViewCell* cell = table.cellForRowAtIndexPath({0, row});
        EXPECT_NE(cell, nullptr) << "row " << row << " has no cell";
        // The loop stops at the first row without a cell, so the result holds only the rows before
        // it.
        if (!cell)
            break;
        EXPECT_EQ(table.indexPathForCell(*cell), (ui::IndexPath{0, row}));
        Gtk::Widget* rowWidget = cell->rowWidget();
        EXPECT_NE(rowWidget, nullptr);
        if (rowWidget) {
            EXPECT_EQ(rowWidget->get_parent(), &table.listView());
        }
        // GTK lays out only the rows in view.
        if (rowWidget && rowWidget->get_child_visible()) {
            graphene_rect_t bounds;
            EXPECT_TRUE(gtk_widget_compute_bounds(rowWidget->gobj(), GTK_WIDGET(table.listView().gobj()), &bounds));
            EXPECT_GT(bounds.origin.y, previousTop) << "row " << row << " is not below the row before it";
            previousTop = bounds.origin.y;
        }
        cells.push_back(cell);
    }
    return cells;
}

void expectEveryRowWhole(ui::TableView& table)
{
    Gtk::Widget& list = table.listView();
    GtkWidget* page = gtk_widget_get_ancestor(list.gobj(), GTK_TYPE_SCROLLED_WINDOW);
    ASSERT_NE(page, nullptr) << "the list is in no page that scrolls";
    GtkWidget* content = gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(page));
    ASSERT_NE(content, nullptr);
    ASSERT_NE(content, list.gobj()) << "the list scrolls itself, it is not laid into a page";
    // A viewport wraps a child that cannot scroll itself, so its child is taken to measure in the
    // scrolled content's coordinates.
    if (GTK_IS_VIEWPORT(content))
        content = gtk_viewport_get_child(GTK_VIEWPORT(content));
    graphene_rect_t inPage;
    ASSERT_TRUE(gtk_widget_compute_bounds(list.gobj(), content, &inPage));
    EXPECT_GE(inPage.origin.y, 0.0f);
    EXPECT_LE(inPage.origin.y + inPage.size.height, static_cast<float>(gtk_widget_get_height(content)))
        << "the list reaches below the page's content";

    const auto listHeight = static_cast<float>(list.get_height());
    for (ui::TableViewCell* cell : shownCells(table)) {
        // A cell the table cannot place reports as row -1.
        const std::int64_t row = table.indexPathForCell(*cell).value_or(ui::IndexPath{0, -1}).row;
        Gtk::Widget* rowWidget = cell->rowWidget();
        // GTK leaves out the rows that do not fit the list's height.
        if (!rowWidget || !rowWidget->get_child_visible()) {
            ADD_FAILURE() << "row " << row << " is not shown";
            continue;
        }
        graphene_rect_t bounds;
        ASSERT_TRUE(gtk_widget_compute_bounds(rowWidget->gobj(), list.gobj(), &bounds));
        EXPECT_GE(bounds.origin.y, 0.0f) << "row " << row;
        // For example, a row at y 560 that is 48 high ends at 608, which fails in a list 600 high.
        EXPECT_LE(bounds.origin.y + bounds.size.height, listHeight)
            << "row " << row << " ends at " << bounds.origin.y + bounds.size.height << " in a list " << listHeight
            << " high";
    }
}

::testing::AssertionResult namedAs(Gtk::Widget& widget, const std::string& name)
{
    // The check returns null on a match, or else a newly allocated string with the actual label,
    // which g_free releases.
    std::unique_ptr<char, decltype(&g_free)> mismatch(
        gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                           name.c_str()),
        g_free);
    if (!mismatch)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "named " << mismatch.get() << ", not " << name;
}

ScreenHost::ScreenHost(std::shared_ptr<ui::ViewController> root, int width, int height)
{
    window_.set_default_size(width, height);
    navigation_ = std::make_unique<ui::NavigationController>(std::move(root));
    window_.set_child(navigation_->widget());
    // The root hears viewWillAppear, unanimated, before the window is presented. The wait for
    // mapping has a three-second default, and its result is not checked.
    navigation_->viewWillAppear(false);
    window_.present();
    waitUntil([this] { return window_.get_mapped(); });
}

ScreenHost::~ScreenHost()
{
    // The child is unset before the navigation controller is destroyed, so the window no longer
    // holds its widget; settle then drains the callbacks still queued.
    window_.unset_child();
    navigation_.reset();
    settle();
}

}  // namespace vantelo::testing

namespace {

class GtkEnvironment : public ::testing::Environment {
public:
    // This runs once, before the first test.
    void SetUp() override { vantelo::testing::initGtk(); }
};

// Criticals fail the tests (G_DEBUG=fatal-criticals), but for one of GTK
// 4.8's own: a tooltip delay that outlives the surface it started on (a
// popover closed within half a second of the pointer entering it) asks the
// surface, gone by then, where the pointer is. Later GTK checks for that.
gboolean isFatal(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    (void)domain;
    (void)level;
    // A null message is treated as empty and so stays fatal.
    const std::string_view text = message ? message : "";
    const bool tooltipOnAGoneSurface =
        text.find("assertion 'GDK_IS_SURFACE (surface)' failed") != std::string_view::npos &&
        (text.find("gdk_surface_get_device_position") != std::string_view::npos ||
         text.find("_gtk_widget_find_at_coords") != std::string_view::npos);
    // Only the surface assertion, together with one of the two function names, is let through;
    // every other critical stays fatal.
    return !tooltipOnAGoneSurface;
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // GLib consults this handler for each message that would otherwise abort the test program.
    g_test_log_set_fatal_handler(isFatal, nullptr);
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment);
    return RUN_ALL_TESTS();
}
