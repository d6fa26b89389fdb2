#include "platform/ScreenTesting.h"

#include "platform/ui/Builder.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>
#include <gtkmm/listbox.h>

#include <string>
#include <vector>

namespace vantelo::testing {
namespace {

// The keyboard as GTK drives it: Tab and the arrow keys move the focus
// through the window, as its key bindings do.
Gtk::Widget* press(Gtk::Window& window, Gtk::DirectionType direction)
{
    window.child_focus(direction);
    return window.get_focus();
}

std::string nameOf(const Gtk::Widget* widget) { return widget ? std::string(widget->get_name()) : "(nothing)"; }

constexpr const char* panelScene = R"(<interface>
  <object class="GtkBox" id="view">
    <property name="orientation">vertical</property>
    <child><object class="GtkButton" id="before"><property name="name">before</property></object></child>
    <child><object class="GtkBox" id="panel">
      <child><object class="GtkButton" id="inside"><property name="name">inside</property></object></child>
      <child><object class="GtkBox" id="inner">
        <child><object class="GtkButton" id="innermost"><property name="name">innermost</property></object></child>
      </object></child>
      <child><object class="GtkLabel" id="caption"><property name="label">Caption</property></object></child>
    </object></child>
    <child><object class="GtkButton" id="after"><property name="name">after</property></object></child>
  </object>
</interface>)";

TEST(KeyboardFocusTest, ViewWithoutInteractionTakesNoFocusYetLooksEnabled)
{
    auto controller = std::make_shared<ui::ViewController>();
    controller->setSceneXml(panelScene);
    ScreenHost host(controller);
    ui::Scene& scene = controller->scene();
    auto& window = host.window();
    auto* before = scene.widget<Gtk::Button>("before");
    auto* panel = scene.widget<Gtk::Box>("panel");
    auto* inside = scene.widget<Gtk::Button>("inside");
    auto* innermost = scene.widget<Gtk::Button>("innermost");
    auto* caption = scene.widget<Gtk::Label>("caption");

    ui::setUserInteractionEnabled(*scene.widget<Gtk::Box>("inner"), false);
    ui::setUserInteractionEnabled(*panel, false);

    before->grab_focus();
    EXPECT_EQ(nameOf(press(window, Gtk::DirectionType::TAB_FORWARD)), "after");
    EXPECT_FALSE(inside->grab_focus());
    EXPECT_FALSE(inside->get_focusable());
    EXPECT_FALSE(ui::isUserInteractionEnabled(*panel));
    // Dimmed by alpha where a screen wants it, never drawn insensitive.
    EXPECT_TRUE(panel->get_sensitive());
    EXPECT_TRUE(inside->is_sensitive());

    ui::setUserInteractionEnabled(*panel, true);

    before->grab_focus();
    EXPECT_EQ(nameOf(press(window, Gtk::DirectionType::TAB_FORWARD)), "inside");
    EXPECT_EQ(nameOf(press(window, Gtk::DirectionType::TAB_FORWARD)), "after");
    EXPECT_TRUE(inside->get_focusable());
    // What was not focusable before stays so, and a view inside that takes no
    // input of its own still takes none.
    EXPECT_FALSE(caption->get_focusable());
    EXPECT_FALSE(innermost->get_focusable());
}

constexpr const char* scrollScene = R"(<interface>
  <object class="GtkBox" id="view">
    <property name="orientation">vertical</property>
    <child><object class="GtkButton" id="before"><property name="name">before</property></object></child>
    <child><object class="VanteloScrollView" id="scroller">
      <property name="vexpand">true</property>
      <child><object class="GtkListBox" id="list"/></child>
    </object></child>
    <child><object class="GtkButton" id="after"><property name="name">after</property></object></child>
  </object>
</interface>)";

// The scroller is no focus stop of its own and never keeps the focus from
// moving on, whatever its list holds.
TEST(KeyboardFocusTest, ScrollViewHandsTheFocusToItsRowsOrOn)
{
    struct Case {
        const char* what;
        int rows;
        bool interaction;
        Gtk::DirectionType fromBefore;
        const char* landsOn;
    };
    const std::vector<Case> cases = {
        {"Tab with rows", 2, true, Gtk::DirectionType::TAB_FORWARD, "row 0"},
        {"Down with rows", 2, true, Gtk::DirectionType::DOWN, "row 0"},
        {"Tab into an empty list", 0, true, Gtk::DirectionType::TAB_FORWARD, "after"},
        {"Tab past a list without interaction", 2, false, Gtk::DirectionType::TAB_FORWARD, "after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto controller = std::make_shared<ui::ViewController>();
        controller->setSceneXml(scrollScene);
        ScreenHost host(controller);
        ui::Scene& scene = controller->scene();
        auto* list = scene.widget<Gtk::ListBox>("list");
        for (int row = 0; row < c.rows; ++row) {
            auto* label = Gtk::make_managed<Gtk::Label>("Row");
            list->append(*label);
            list->get_row_at_index(row)->set_name("row " + std::to_string(row));
        }
        ui::setUserInteractionEnabled(*list, c.interaction);
        settle();

        scene.widget<Gtk::Button>("before")->grab_focus();
        EXPECT_EQ(nameOf(press(host.window(), c.fromBefore)), c.landsOn);
        // Back into the list, on the row it had (the list keeps its cursor).
        scene.widget<Gtk::Button>("after")->grab_focus();
        EXPECT_EQ(nameOf(press(host.window(), Gtk::DirectionType::TAB_BACKWARD)),
                  c.rows > 0 && c.interaction ? "row 0" : "before");
        EXPECT_FALSE(scene.widget<Gtk::Widget>("scroller")->get_focusable());
    }
}

constexpr const char* pickerScene = R"(<interface>
  <object class="GtkBox" id="view">
    <child><object class="GtkBox" id="picker"/></child>
  </object>
</interface>)";

class Sizes : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    std::vector<std::int64_t> chosen;
    std::int64_t numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    std::int64_t numberOfRowsInComponent(ui::PickerView&, std::int64_t) override { return 3; }
    std::optional<std::string> titleForRow(ui::PickerView&, std::int64_t row, std::int64_t) override
    {
        return std::vector<std::string>{"Small", "Medium", "Large"}.at(static_cast<std::size_t>(row));
    }
    void didSelectRow(ui::PickerView&, std::int64_t row, std::int64_t) override { chosen.push_back(row); }
};

// Moving the selection by keyboard is choosing, as the wheel settling on a
// row is: the delegate always knows the row that the picker shows.
TEST(KeyboardFocusTest, ArrowKeysInThePickerChooseTheRow)
{
    auto controller = std::make_shared<ui::ViewController>();
    controller->setSceneXml(pickerScene);
    ScreenHost host(controller);
    Sizes sizes;
    ui::PickerView& picker = controller->scene().pickerView("picker");
    picker.setDataSource(&sizes);
    picker.setDelegate(&sizes);
    picker.selectRow(1, 0, false);

    ASSERT_TRUE(picker.becomeFirstResponder());
    EXPECT_EQ(host.window().get_focus(), picker.rowWidget(1, 0));

    auto* column = dynamic_cast<Gtk::ListBox*>(picker.rowWidget(0, 0)->get_parent());
    ASSERT_NE(column, nullptr);
    // What the Down and Up keys do in a list.
    auto arrow = [column](int rows) {
        g_signal_emit_by_name(column->gobj(), "move-cursor", GTK_MOVEMENT_DISPLAY_LINES, rows, FALSE, FALSE);
        settle();
    };
    arrow(1);
    EXPECT_EQ(sizes.chosen, (std::vector<std::int64_t>{2}));
    EXPECT_EQ(picker.selectedRowInComponent(0), 2);
    arrow(1);  // the last row already: nothing moves, nothing new is chosen
    arrow(-2);
    EXPECT_EQ(sizes.chosen, (std::vector<std::int64_t>{2, 0}));
    EXPECT_EQ(picker.selectedRowInComponent(0), 0);
    EXPECT_EQ(host.window().get_focus(), picker.rowWidget(0, 0));

    // A tap on the row already chosen is no new choice.
    tap(*picker.rowWidget(0, 0));
    settle();
    EXPECT_EQ(sizes.chosen, (std::vector<std::int64_t>{2, 0}));
}

}  // namespace
}  // namespace vantelo::testing
