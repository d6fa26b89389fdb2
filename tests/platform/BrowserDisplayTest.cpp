#include "platform/ScreenTesting.h"

#include "platform/ui/BrowserDisplay.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

namespace vantelo::testing {
namespace {

// Ending a stranded grab must leave what the user had: the keyboard focus and
// the word a double click has just selected. Read as the call returns: under
// X11 the primary selection's owner is kept by the server, which may later
// take back a selection given up and claimed again in the same moment (the
// browser display keeps its clipboard in the app, with nothing to take back).
class EndPointerGrabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        entry.set_text("hello world");
        label.set_selectable(true);
        box.append(entry);
        box.append(label);
        window.set_child(box);
        window.present();
        ASSERT_TRUE(waitUntil([this] { return window.get_mapped(); }));
    }

    GtkWidget* entryText() { return GTK_WIDGET(gtk_editable_get_delegate(GTK_EDITABLE(entry.gobj()))); }

    Gtk::Window window;
    Gtk::Box box{Gtk::Orientation::VERTICAL};
    Gtk::Entry entry;
    Gtk::Label label{"campus events this week"};
};

TEST_F(EndPointerGrabTest, KeepsTheFocusAndTheWordSelectedInAnEntry)
{
    GtkWidget* text = entryText();
    ASSERT_TRUE(gtk_widget_grab_focus(text));
    // Selected from right to left: the cursor is at the word's start.
    gtk_editable_select_region(GTK_EDITABLE(text), 11, 6);
    settle();

    ui::endPointerGrab(text);

    EXPECT_EQ(gtk_root_get_focus(GTK_ROOT(window.gobj())), text);
    int start = 0, end = 0;
    ASSERT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(text), &start, &end));
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 11);
    EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(text)), 6);
    EXPECT_TRUE(gtk_widget_get_sensitive(text));
}

TEST_F(EndPointerGrabTest, KeepsTheFocusElsewhereAndALabelsSelection)
{
    GtkWidget* text = entryText();
    ASSERT_TRUE(gtk_widget_grab_focus(text));
    gtk_label_select_region(label.gobj(), 7, 13);
    settle();

    ui::endPointerGrab(GTK_WIDGET(label.gobj()));

    EXPECT_EQ(gtk_root_get_focus(GTK_ROOT(window.gobj())), text);
    int start = 0, end = 0;
    ASSERT_TRUE(gtk_label_get_selection_bounds(label.gobj(), &start, &end));
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 13);
    EXPECT_TRUE(label.get_sensitive());
}

TEST(BrowserDisplay, LeavesWindowsOfAnotherDisplayAsTheyAre)
{
    EXPECT_FALSE(ui::isBrowserDisplay(gdk_display_get_default()));
    ui::adaptWindowsToBrowserDisplay();

    Gtk::Window window;
    window.set_default_size(300, 200);
    window.present();
    ASSERT_TRUE(waitUntil([&] { return window.get_mapped(); }));
    settle();

    EXPECT_FALSE(window.is_maximized());
    EXPECT_EQ(g_object_get_data(G_OBJECT(window.gobj()), ui::clickKeeperName), nullptr);
}

}  // namespace
}  // namespace vantelo::testing
