/*
 * Drives four control adapters (time picker, slider, switch and static table) bound to widgets
 * built from one GtkBuilder scene. The widgets are shown through a ScreenHost, and every test gets
 * a fresh controller and host. Synthetic GTK signals stand in for keys and drags, and tap stands
 * in for clicks. The tests check that values set from code stay silent while user changes are
 * reported through signalValueChanged. Times are Date values in milliseconds, and the expected
 * values are derived from a computed start of day.
 */
#include "platform/ScreenTesting.h"

#include "events/model/TimeHelpers.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StaticTableView.h"
#include "platform/ui/Switch.h"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/label.h>

#include <string>
#include <vector>

namespace vantelo::testing {
namespace {

// "picker" is an empty box that the DatePicker adapter fills. The slider's adjustment spans 0 to
// 20 with a 0.1 step, so the key tests below land on 20 and 19.9. The "table" box holds two
// GtkListBoxes read as two sections. Rows 1 and 3 of the first section are non-activatable picker
// rows, and one of them holds a focusable button.
constexpr const char* controlsScene = R"(<interface>
  <object class="GtkBox" id="view">
    <property name="orientation">vertical</property>
    <child><object class="GtkBox" id="picker"/></child>
    <child>
      <object class="GtkScale" id="slider">
        <property name="adjustment">
          <object class="GtkAdjustment">
            <property name="lower">0</property>
            <property name="upper">20</property>
            <property name="step-increment">0.1</property>
            <property name="page-increment">1</property>
          </object>
        </property>
      </object>
    </child>
    <child><object class="GtkSwitch" id="switch"/></child>
    <child>
      <object class="GtkBox" id="table">
        <property name="orientation">vertical</property>
        <child>
          <object class="GtkListBox">
            <style><class name="boxed-list"/></style>
            <child><object class="GtkListBoxRow"><child><object class="GtkLabel"><property name="label">Starts</property></object></child></object></child>
            <child>
              <object class="GtkListBoxRow">
                <property name="activatable">false</property>
                <child><object class="GtkButton" id="startPickerButton"><property name="label">Start picker</property></object></child>
              </object>
            </child>
            <child><object class="GtkListBoxRow"><child><object class="GtkLabel"><property name="label">Ends</property></object></child></object></child>
            <child>
              <object class="GtkListBoxRow">
                <property name="activatable">false</property>
                <child><object class="GtkLabel"><property name="label">End picker</property></object></child>
              </object>
            </child>
          </object>
        </child>
        <child>
          <object class="GtkListBox">
            <style><class name="boxed-list"/></style>
            <child><object class="GtkListBoxRow"><child><object class="GtkLabel"><property name="label">Distance</property></object></child></object></child>
          </object>
        </child>
      </object>
    </child>
  </object>
</interface>)";

class ControlAdaptersTest : public ::testing::Test {
protected:
    // The host is built after the scene XML is set, so the widgets exist and are on screen before
    // a test binds to them. TearDown drops the host first, which takes the window down before the
    // controller goes.
    void SetUp() override
    {
        controller = std::make_shared<ui::ViewController>();
        controller->setSceneXml(controlsScene);
        host = std::make_unique<ScreenHost>(controller);
    }
    void TearDown() override { host.reset(); }

    // Looks up the widget with this id in the scene, typed as Widget, and returns an adapter of
    // type Adapter bound to it. The scene owns the adapter, so the returned reference is used only
    // within the test.
    template <class Adapter, class Widget>
    Adapter& bind(const std::string& id)
    {
        return controller->scene().adapter<Adapter, Widget>(id);
    }

    std::shared_ptr<ui::ViewController> controller;
    std::unique_ptr<ScreenHost> host;
};

// An arrow key on a spin button, as its key bindings send it.
void press(Gtk::SpinButton& field, GtkScrollType scroll)
{
    // Emits the keybinding signal directly, so the spin button steps by its own increment and
    // wraps as its settings say, with no real key event.
    g_signal_emit_by_name(field.gobj(), "change-value", scroll);
}

// Typing a number into a field and leaving it.
void type(Gtk::SpinButton& field, const std::string& text)
{
    // Setting the text alone does not commit it. update() parses the text the way leaving the
    // field would, and that commit is what should produce a user-change report.
    field.set_text(text);
    field.update();
}

// Dates are in milliseconds: a minute is 60,000 and a day is 86,400,000.
constexpr double minute = 60.0 * 1000.0;
constexpr double day = 24.0 * 60.0 * minute;

TEST_F(ControlAdaptersTest, TimePickerChangesOnlyTheTimeOfDayAndReportsOnlyUserChanges)
{
    auto& picker = bind<ui::DatePicker, Gtk::Box>("picker");
    std::vector<Date> reported;
    picker.signalValueChanged().connect([&](ui::DatePicker& sender) { reported.push_back(sender.date()); });

    // A date three days after the reference day, with seconds.
    const Date given{makeTime(9, 30).millis + 3 * day + 15000.0};
    picker.setDate(given);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(picker.date().millis, given.millis);
    ASSERT_TRUE(picker.usesTwelveHourClock());  // the test environment is en_US
    EXPECT_EQ(picker.hourField().get_text(), "9");
    EXPECT_EQ(picker.minuteField().get_text(), "30");
    EXPECT_EQ(picker.amButton().get_label(), "AM");
    EXPECT_EQ(picker.pmButton().get_label(), "PM");
    EXPECT_TRUE(picker.amButton().get_active());

    // The start of the given day comes from removing the 15 s and the 9:30. The expected dates
    // below are built from it, which checks that edits keep the day and that the first user edit
    // drops the seconds. For example, 9:30:15 becomes exactly 9:31.
    const double dayStart = given.millis - 15000.0 - (9 * 60 + 30) * minute;
    press(picker.minuteField(), GTK_SCROLL_STEP_UP);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(picker.minuteField().get_text(), "31");
    EXPECT_EQ(reported.back().millis, dayStart + (9 * 60 + 31) * minute);

    // With the minute at 31, switching to PM adds twelve hours and gives 21:31. The report count
    // grows by one for each user action.
    tap(picker.pmButton());
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(picker.date().millis, dayStart + (21 * 60 + 31) * minute);

    type(picker.hourField(), "12");
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(picker.date().millis, dayStart + (12 * 60 + 31) * minute);  // 12 PM is noon
    tap(picker.amButton());
    EXPECT_EQ(picker.date().millis, dayStart + 31 * minute);  // 12 AM is midnight
    EXPECT_EQ(hourOf(picker.date()), 0);

    // Setting from code again reports nothing and shows the new time.
    picker.setDate(makeTime(23, 59));
    // The fourth report came from the AM tap above. setDate from code adds none, which is why the
    // count stays at four.
    EXPECT_EQ(reported.size(), 4u);
    EXPECT_EQ(picker.hourField().get_text(), "11");
    EXPECT_EQ(picker.minuteField().get_text(), "59");
    EXPECT_TRUE(picker.pmButton().get_active());
}

TEST_F(ControlAdaptersTest, TimePickerFollowsTheLocalesClock)
{
    auto& picker = bind<ui::DatePicker, Gtk::Box>("picker");
    picker.setDate(makeTime(21, 5));
    EXPECT_TRUE(picker.amButton().get_parent()->get_visible());
    EXPECT_EQ(picker.hourField().get_text(), "9");

    // Switching to a 24-hour locale hides the AM/PM buttons' container and reformats the fields in
    // place: the hour reads 21 and the minute is zero-padded.
    picker.setLocale("de_DE");
    EXPECT_FALSE(picker.usesTwelveHourClock());
    EXPECT_FALSE(picker.amButton().get_parent()->get_visible());
    EXPECT_EQ(picker.hourField().get_text(), "21");
    EXPECT_EQ(picker.minuteField().get_text(), "05");

    int reports = 0;
    picker.signalValueChanged().connect([&](ui::DatePicker&) { ++reports; });
    // Three steps from 21 go 22, 23 and 0. Each step is reported, and the final date compares
    // equal to 0:05 on the same day, so the wrap does not carry into the date.
    press(picker.hourField(), GTK_SCROLL_STEP_UP);
    press(picker.hourField(), GTK_SCROLL_STEP_UP);
    press(picker.hourField(), GTK_SCROLL_STEP_UP);  // 23 wraps to 0 on the same day
    EXPECT_EQ(reports, 3);
    EXPECT_EQ(picker.hourField().get_text(), "00");
    EXPECT_TRUE(picker.date() == makeTime(0, 5));
}

TEST_F(ControlAdaptersTest, SliderHoldsASingleFloatWithinItsRange)
{
    auto& slider = bind<ui::Slider, Gtk::Scale>("slider");
    std::vector<float> reported;
    slider.signalValueChanged().connect([&](ui::Slider& sender) { reported.push_back(sender.value()); });
    auto adjustment = slider.widget().get_adjustment();

    slider.setValue(2.1f);
    EXPECT_EQ(slider.value(), 2.1f);
    // The value is kept as a float, not as the adjustment's double. Widening it shows the float
    // nearest to 2.1, not 2.1 itself.
    EXPECT_EQ(static_cast<double>(slider.value()), 2.0999999046325684);
    slider.setValue(10.0f);
    EXPECT_EQ(slider.value(), 10.0f);
    // Outside the range: held and shown at the nearest end.
    slider.setValue(25.0f);
    EXPECT_EQ(slider.value(), 20.0f);
    EXPECT_EQ(adjustment->get_value(), 20.0);
    slider.setValue(-3.0f);
    EXPECT_EQ(slider.value(), 0.0f);
    EXPECT_TRUE(reported.empty());

    // A drag gives any value of the range, narrowed to a float.
    gboolean handled = FALSE;
    // A jump to 3.46 in the adjustment's double is reported narrowed to 3.46f. The handled
    // out-parameter is required by the signal's signature.
    g_signal_emit_by_name(slider.widget().gobj(), "change-value", GTK_SCROLL_JUMP, 3.46, &handled);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.back(), 3.46f);
    // Keys: End, then one step back.
    g_signal_emit_by_name(slider.widget().gobj(), "move-slider", GTK_SCROLL_END);
    g_signal_emit_by_name(slider.widget().gobj(), "move-slider", GTK_SCROLL_STEP_LEFT);
    // End goes to the upper bound of 20, and one step left subtracts the 0.1 step, giving 19.9f as
    // a float.
    EXPECT_EQ(reported, (std::vector<float>{3.46f, 20.0f, 19.9f}));

    // Lowering the maximum below the current 19.9 clamps the value to 15. This change comes from
    // code, so no report is added.
    slider.setMaximumValue(15.0f);
    EXPECT_EQ(slider.value(), 15.0f);
    EXPECT_EQ(reported.size(), 3u);
}

TEST_F(ControlAdaptersTest, SwitchCarriesItsTagAndReportsOnlyUserChanges)
{
    auto& control = bind<ui::Switch, Gtk::Switch>("switch");
    control.setTag(4);
    std::vector<std::pair<std::int64_t, bool>> reported;
    control.signalValueChanged().connect(
        [&](ui::Switch& sender) { reported.emplace_back(sender.tag(), sender.isOn()); });

    // Setting the switch on from code reports nothing. The user's activation then turns it off,
    // and the report carries the tag 4 and the new false state.
    control.setOn(true, false);
    EXPECT_TRUE(control.isOn());
    EXPECT_TRUE(reported.empty());

    control.widget().activate();  // a tap, or Space
    // The test waits for the report instead of expecting it as soon as activate returns.
    ASSERT_TRUE(waitUntil([&] { return !reported.empty(); }));
    EXPECT_EQ(reported, (std::vector<std::pair<std::int64_t, bool>>{{4, false}}));
}

// Inline pickers under two time rows, as a screen with a time window has them.
class InlinePickers : public ui::StaticTableViewDelegate {
public:
    bool startHidden = true;
    bool endHidden = true;
    std::vector<ui::IndexPath> taps;

    // Rows 1 and 3 of section 0 are the picker rows. They get a height of 0 while their flag says
    // hidden, and every other row keeps the base class's height.
    double heightForRowAtIndexPath(ui::StaticTableView& table, const ui::IndexPath& indexPath) override
    {
        if (indexPath.section == 0 && indexPath.row == 1 && startHidden)
            return 0.0;
        if (indexPath.section == 0 && indexPath.row == 3 && endHidden)
            return 0.0;
        return ui::StaticTableViewDelegate::heightForRowAtIndexPath(table, indexPath);
    }

    // A tap on a time row toggles its own picker and closes the other one, so at most one picker
    // is open. A tap on any other row closes both. The selection is recorded before the row is
    // deselected, so the test can see it was selected while the tap was being handled.
    void didSelectRowAtIndexPath(ui::StaticTableView& table, const ui::IndexPath& indexPath) override
    {
        taps.push_back(indexPath);
        if (indexPath == ui::IndexPath{0, 0}) {
            toggle(table, startHidden);
            if (!endHidden)
                toggle(table, endHidden);
        } else if (indexPath == ui::IndexPath{0, 2}) {
            toggle(table, endHidden);
            if (!startHidden)
                toggle(table, startHidden);
        } else {
            if (!startHidden)
                toggle(table, startHidden);
            if (!endHidden)
                toggle(table, endHidden);
        }
        selectedDuringTap = table.indexPathForSelectedRow();
        table.deselectRowAtIndexPath(indexPath, true);
    }

    std::optional<ui::IndexPath> selectedDuringTap;

private:
    // Flipping the flag alone does nothing on screen. The empty begin/end update pair makes the
    // table ask for row heights again, and that is what collapses or opens the rows.
    static void toggle(ui::StaticTableView& table, bool& hidden)
    {
        hidden = !hidden;
        table.beginUpdates();
        table.endUpdates();
    }
};

TEST_F(ControlAdaptersTest, StaticTableCollapsesPickerRowsAndOpensThemOnTaps)
{
    auto& table = bind<ui::StaticTableView, Gtk::Widget>("table");
    ASSERT_EQ(table.numberOfSections(), 2);
    ASSERT_EQ(table.numberOfRowsInSection(0), 4);
    ASSERT_EQ(table.numberOfRowsInSection(1), 1);

    InlinePickers pickers;
    table.setDelegate(&pickers);
    // Picker rows are fetched once and reused. Shown means both visible and focusable, because a
    // collapsed row must be neither.
    Gtk::ListBoxRow& startPicker = *table.cellForRowAtIndexPath({0, 1});
    Gtk::ListBoxRow& endPicker = *table.cellForRowAtIndexPath({0, 3});
    auto shown = [](Gtk::ListBoxRow& row) { return row.get_visible() && row.get_can_focus(); };
    EXPECT_FALSE(shown(startPicker));
    EXPECT_FALSE(shown(endPicker));
    EXPECT_TRUE(table.isRowCollapsed({0, 1}));
    settle();
    EXPECT_FALSE(startPicker.get_mapped());

    // Animations are off: each change is complete when the tap returns.
    tap(*table.cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(pickers.selectedDuringTap, (ui::IndexPath{0, 0}));
    EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt);
    EXPECT_TRUE(shown(startPicker));
    EXPECT_FALSE(shown(endPicker));
    ASSERT_TRUE(waitUntil([&] { return startPicker.get_mapped() && startPicker.get_height() > 0; }));

    // A picker that closes while it holds the focus hands it to its time row.
    auto* pickerButton = controller->scene().widget<Gtk::Button>("startPickerButton");
    ASSERT_TRUE(pickerButton->grab_focus());
    // The flag is changed directly rather than through a tap. The update pair then collapses the
    // row that holds the focused button, and the focus must move to the row above it, 0,0.
    pickers.startHidden = true;
    table.beginUpdates();
    table.endUpdates();
    EXPECT_FALSE(shown(startPicker));
    EXPECT_EQ(host->window().get_focus(), table.cellForRowAtIndexPath({0, 0}));

    // The start flag is hidden again, so the first tap reopens the start picker. Tapping 0,2 then
    // opens the end picker and closes the start one.
    tap(*table.cellForRowAtIndexPath({0, 0}));
    tap(*table.cellForRowAtIndexPath({0, 2}));
    EXPECT_FALSE(shown(startPicker));
    EXPECT_TRUE(shown(endPicker));

    // Tapping the row in the other section closes both pickers. The recorded taps include this
    // tap, though it opens nothing.
    tap(*table.cellForRowAtIndexPath({1, 0}));
    EXPECT_FALSE(shown(startPicker));
    EXPECT_FALSE(shown(endPicker));
    EXPECT_EQ(pickers.taps, (std::vector<ui::IndexPath>{{0, 0}, {0, 0}, {0, 2}, {1, 0}}));
    // indexPathForCell reverses cellForRowAtIndexPath. A row past the end of a section gives a
    // null cell rather than failing.
    EXPECT_EQ(table.indexPathForCell(*table.cellForRowAtIndexPath({1, 0})), (ui::IndexPath{1, 0}));
    EXPECT_EQ(table.cellForRowAtIndexPath({1, 1}), nullptr);
}

}  // namespace
}  // namespace vantelo::testing
