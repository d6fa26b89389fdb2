/*
 * Tests the filter screen that the event list pushes. They drive real widgets the way a person
 * would: the slider's change-value signal, switch activation, and typed spin-button text. They
 * then read back the labels, the table rows and the list's filter fields. SetUp builds the main
 * storyboard and calls replaceControllers before the list is instantiated, so a subclass can swap
 * in its own controllers. FilterSaveOrderTest does this with journaling subclasses of both screens
 * that share one SaveJournal. That journal records what the list holds at each step of a save. The
 * tests check that edits reach the list only on save, and check how the distance label rounds.
 */
#include "EventListSupport.h"

#include "events/model/EventStore.h"
#include "events/model/TimeHelpers.h"
#include "events/screens/EventViewController.h"
#include "events/screens/FilterViewController.h"
#include "events/screens/MainStoryboard.h"

#include <adwaita.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vantelo::testing {
namespace {

using ::testing::ElementsAre;
using Flags = std::vector<bool>;


// What a person does to the controls.
void moveSlider(ui::Slider& slider, double value)
{
    // handled receives whether a handler consumed the signal; it is not read. Emitting
    // change-value with GTK_SCROLL_JUMP runs the same handlers as a user's drag, which setting the
    // range's value directly would not.
    gboolean handled = FALSE;
    g_signal_emit_by_name(slider.widget().gobj(), "change-value", GTK_SCROLL_JUMP, value, &handled);
}

void flip(ui::Switch& control)
{
    // The old state is kept so the wait below can tell when the activation has taken effect
    // through the main loop.
    const bool was = control.isOn();
    control.widget().activate();
    // A fatal failure here ends only this helper; the calling test carries on with the switch
    // unflipped.
    ASSERT_TRUE(waitUntil([&] { return control.isOn() != was; }));
}

void type(Gtk::SpinButton& field, const std::string& text)
{
    // update() makes the spin button parse the text and commit it as its value. Without it, the
    // picker would still see the old number until focus left the field.
    field.set_text(text);
    field.update();
}

class FilterScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The storyboard must exist before replaceControllers, which edits its scenes. The list
        // must be instantiated after it, so that a replaced factory builds the list.
        storyboard = makeMainStoryboard();
        replaceControllers();
        list = instantiate<EventViewController>(*storyboard, scenes::eventList);
        host = std::make_unique<ScreenHost>(list, 360, 740);
        // Lets the window map and lay out, and the list load, before any test reads from it.
        settle();
    }

    // Destroys the window and the navigation it holds before the fixture's other members go.
    void TearDown() override { host.reset(); }

    // Where a test puts controllers of its own into the real scenes.
    virtual void replaceControllers() {}

    FilterViewController* openFilter()
    {
        // Settling lets the push finish, so the filter is the top controller. The cast yields
        // nullptr for any other controller, which every caller asserts against.
        tap(list->filterButton->button());
        settle();
        return dynamic_cast<FilterViewController*>(host->navigation().topViewController());
    }

    static void tapBarButton(FilterViewController& filter, const std::string& id)
    {
        // The id is looked up in the filter's own scene; the tests use "saveButton" and
        // "cancelButton".
        tap(*filter.scene().widget<Gtk::Button>(id));
        settle();
    }

    static void tapRow(FilterViewController& filter, const ui::IndexPath& indexPath)
    {
        tap(*filter.filterView->cellForRowAtIndexPath(indexPath));
        settle();
    }

    // Reads the fixture's list through the shared helper, which goes through the list's visible
    // cells.
    Titles shownTitles() const { return testing::shownTitles(*list); }

    // One flag per switch, in categorySwitches order, which the tests compare with seven-element
    // Flags.
    static Flags switchStates(const FilterViewController& filter)
    {
        Flags states;
        for (ui::Switch* control : filter.categorySwitches())
            states.push_back(control->isOn());
        return states;
    }

    std::shared_ptr<ui::Storyboard> storyboard;
    std::shared_ptr<EventViewController> list;
    std::unique_ptr<ScreenHost> host;
};

TEST_F(FilterScreenTest, FilterButtonOpensTheListsFilterNamedAndNarrow)
{
    ASSERT_TRUE(list->filterButton->button().get_visible());
    FilterViewController* filter = openFilter();
    ASSERT_NE(filter, nullptr);
    // The bar title and the hidden back button come from the navigation, not from the filter's own
    // widgets.
    EXPECT_EQ(host->navigation().barTitle(*filter), "Filter");
    // Cancel takes the back button's place.
    ASSERT_NE(host->navigation().backButton(*filter), nullptr);
    EXPECT_FALSE(host->navigation().backButton(*filter)->get_visible());

    // Handed over as the list holds it.
    EXPECT_EQ(filter->startTime, list->filterStartTime);
    EXPECT_EQ(filter->endTime, list->filterEndTime);
    EXPECT_EQ(filter->distance, list->filterDistance);
    EXPECT_EQ(filter->categories, list->filterCategories);

    // US English short time style puts a narrow no-break space before AM and PM.
    EXPECT_EQ(filter->startTimeDetail->get_text(), "12:00\u202FAM");
    EXPECT_EQ(filter->endTimeDetail->get_text(), "11:59\u202FPM");
    EXPECT_EQ(filter->distanceLabel->get_text(), "10.0 miles");
    EXPECT_EQ(filter->distanceSlider->value(), 10.0f);
    EXPECT_EQ(switchStates(*filter), Flags(7, true));
    // Each switch's tag equals its index, which the category handler uses to pick the flag it
    // sets.
    for (std::size_t i = 0; i < categories.size(); ++i) {
        ui::Switch& control = *filter->categorySwitches()[i];
        EXPECT_EQ(control.tag(), static_cast<std::int64_t>(i));
        EXPECT_TRUE(namedAs(control.widget(), std::string(categories[i])));
    }
    // The pickers sit under their time rows, in rows 1 and 3; both start closed.
    ui::StaticTableView& table = *filter->filterView;
    // Four rows: each time row is followed by its picker's row.
    ASSERT_EQ(table.numberOfRowsInSection(0), 4);
    EXPECT_TRUE(filter->startTimeDetail->is_ancestor(*table.cellForRowAtIndexPath({0, 0})));
    EXPECT_TRUE(filter->startTimePicker->widget().is_ancestor(*table.cellForRowAtIndexPath({0, 1})));
    EXPECT_TRUE(filter->endTimeDetail->is_ancestor(*table.cellForRowAtIndexPath({0, 2})));
    EXPECT_TRUE(filter->endTimePicker->widget().is_ancestor(*table.cellForRowAtIndexPath({0, 3})));
    EXPECT_TRUE(table.isRowCollapsed({0, 1}));
    EXPECT_TRUE(table.isRowCollapsed({0, 3}));
    // A collapsed row's cell is hidden, not just given no height.
    EXPECT_FALSE(table.cellForRowAtIndexPath({0, 1})->get_visible());

    EXPECT_TRUE(namedAs(filter->distanceSlider->widget(), "Maximum distance"));
    EXPECT_TRUE(namedAs(filter->startTimePicker->hourField(), "Start time hour"));
    EXPECT_TRUE(namedAs(filter->endTimePicker->minuteField(), "End time minute"));

    // Every row fits a phone's width, an open picker's too.
    tapRow(*filter, {0, 0});
    const int width = host->window().get_width();
    // The host window was asked for 360 pixels, so anything wider would mean a row pushed it out.
    EXPECT_LE(width, 360);
    for (std::int64_t section = 0; section < table.numberOfSections(); ++section)
        for (std::int64_t row = 0; row < table.numberOfRowsInSection(section); ++row)
            EXPECT_LE(table.cellForRowAtIndexPath({section, row})->get_width(), width);
}

TEST_F(FilterScreenTest, SavedSliderValueIsTheSingleFloatAndRefiltersTheList)
{
    FilterViewController* filter = openFilter();
    ASSERT_NE(filter, nullptr);

    moveSlider(*filter->distanceSlider, 2.1);
    EXPECT_EQ(filter->distanceLabel->get_text(), "2.1 miles");
    // The label follows the slider at once, but filter->distance keeps the handed-over value until
    // save.
    EXPECT_EQ(filter->distance, 10.0);  // taken from the slider only when saving
    flip(*filter->foodSwitch);
    flip(*filter->otherSwitch);
    flip(*filter->otherSwitch);
    // Food is the fourth flag. Other, flipped twice, ends up on again and leaves its flag true.
    EXPECT_EQ(filter->categories, (Flags{true, true, true, false, true, true, true}));

    tapBarButton(*filter, "saveButton");

    EXPECT_EQ(host->navigation().topViewController(), list.get());
    ASSERT_TRUE(list->filterDistance);
    // The slider holds a float, and the float nearest 2.1 widens to this double. The list
    // therefore filters by slightly less than 2.1.
    EXPECT_EQ(*list->filterDistance, 2.0999999046325684);
    EXPECT_EQ(list->filterCategories, (Flags{true, true, true, false, true, true, true}));
    // "Art Tour" is 2.1 miles away, a little more than the float's 2.0999999.
    EXPECT_EQ(shownTitles(), (Titles{"Flashmob", "Tea Ceremony", "Free Hugs"}));

    // Reopened, the screen shows the saved value as the slider holds it.
    filter = openFilter();
    ASSERT_NE(filter, nullptr);
    // One decimal, so 2.0999999 shows as 2.1.
    EXPECT_EQ(filter->distanceLabel->get_text(), "2.1 miles");
    EXPECT_EQ(switchStates(*filter), (Flags{true, true, true, false, true, true, true}));

    struct Move {
        double to;
        const char* label;
    };
    // 0.04 rounds down and 0.05 rounds up. 25.0 shows 20.0, so the slider stops at 20. 3.46 is the
    // value left for the save below.
    for (const Move& move : {Move{2.25, "2.3 miles"}, Move{0.04, "0.0 miles"}, Move{0.05, "0.1 miles"},
                             Move{25.0, "20.0 miles"}, Move{3.46, "3.5 miles"}}) {
        moveSlider(*filter->distanceSlider, move.to);
        EXPECT_EQ(filter->distanceLabel->get_text(), move.label) << move.to;
    }
    tapBarButton(*filter, "saveButton");
    // Again the float nearest 3.46, widened to double.
    EXPECT_EQ(*list->filterDistance, 3.4600000381469727);
    // Food stays off, so Foodtrucks is still missing.
    EXPECT_EQ(shownTitles(),
              (Titles{"Flashmob", "Tea Ceremony", "Free Hugs", "Swing Dancing", "Art Tour", "Fireworks"}));

    filter = openFilter();
    ASSERT_NE(filter, nullptr);
    // A reopened screen shows two decimals where dragging to the same value showed 3.5.
    EXPECT_EQ(filter->distanceLabel->get_text(), "3.46 miles");
}

TEST_F(FilterScreenTest, LeavingWithoutSavingHandsNothingBack)
{
    // The list's values are snapshotted before any attempt, so each way of leaving is compared
    // with the same start.
    const EventFilterValues before = list->filterValues();
    const std::vector<std::pair<const char*, std::function<void(FilterViewController&)>>> ways = {
        {"Cancel", [](FilterViewController& filter) { tapBarButton(filter, "cancelButton"); }},
        {"swipe back",
         [this](FilterViewController&) {
             // Navigating the leaflet back is what a back swipe does, without the filter's cancel
             // handler.
             adw_leaflet_navigate(ADW_LEAFLET(host->navigation().widget().gobj()), ADW_NAVIGATION_DIRECTION_BACK);
         }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        // Each way of leaving gets a freshly pushed filter, so one attempt's edits cannot leak
        // into the next.
        FilterViewController* filter = openFilter();
        ASSERT_NE(filter, nullptr);
        moveSlider(*filter->distanceSlider, 0.5);
        flip(*filter->artSwitch);
        type(filter->startTimePicker->hourField(), "3");
        // Confirms the edits took hold on screen before leaving, so the checks below test the
        // discarding and not an edit that never happened.
        ASSERT_EQ(filter->startTimeDetail->get_text(), "3:00\u202FAM");

        leave(*filter);
        // Lets the pop finish before the top controller is read.
        settle();

        EXPECT_EQ(host->navigation().topViewController(), list.get());
        EXPECT_EQ(list->filterStartTime, before.startTime);
        EXPECT_EQ(list->filterEndTime, before.endTime);
        EXPECT_EQ(list->filterDistance, before.distance);
        EXPECT_EQ(list->filterCategories, before.categories);
        EXPECT_EQ(shownTitles(), byStartTime);
    }
}

TEST_F(FilterScreenTest, TimeRowTapsOpenOnePickerAtATime)
{
    FilterViewController* filter = openFilter();
    ASSERT_NE(filter, nullptr);
    ui::StaticTableView& table = *filter->filterView;
    // Whether each picker is open is read from the table's collapsed state of rows 1 and 3, not
    // from the filter's flags. The loop checks that the two agree.
    auto open = [&] {
        return std::make_pair(!table.isRowCollapsed({0, 1}), !table.isRowCollapsed({0, 3}));
    };
    using Open = std::pair<bool, bool>;  // start picker, end picker

    struct Tap {
        ui::IndexPath row;
        Open after;
    };
    const Tap taps[] = {
        {{0, 0}, {true, false}},   // the start-time row opens its picker
        {{0, 2}, {false, true}},   // the end-time row opens its own and closes the other
        {{1, 0}, {false, false}},  // the slider's row closes it
        {{0, 0}, {true, false}},
        {{0, 0}, {false, false}},  // a second tap closes it again
        {{0, 2}, {false, true}},
    };
    for (const Tap& t : taps) {
        SCOPED_TRACE(::testing::Message() << "tap on " << t.row.section << "." << t.row.row);
        tapRow(*filter, t.row);
        EXPECT_EQ(open(), t.after);
        EXPECT_EQ(filter->startTimePickerHidden, !t.after.first);
        EXPECT_EQ(filter->endTimePickerHidden, !t.after.second);
        EXPECT_EQ(table.cellForRowAtIndexPath({0, 3})->get_visible(), t.after.second);
        // Every tap deselects its row again, so no selection is left behind.
        EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt);
    }

    // A category row turns its switch and closes the open picker.
    tapRow(*filter, {2, 1});
    // The switch flips through the main loop, so the test waits for it.
    EXPECT_TRUE(waitUntil([&] { return !filter->cultureSwitch->isOn(); }));
    EXPECT_EQ(open(), (Open{false, false}));
    EXPECT_EQ(filter->categories, (Flags{true, false, true, true, true, true, true}));
}

// Controllers of the real scenes that note what the other screen holds at
// each step of a save.
struct SaveJournal {
    // Filled in call order by both journaling controllers.
    std::vector<std::string> lines;
    // Stays null until a test sets it. note dereferences it and the list's filter times, so those
    // must hold values by then.
    EventViewController* list = nullptr;

    void note(const std::string& step)
    {
        lines.push_back(fmt::format("{}; the list filters {} to {} and shows {} events", step,
                                    formatTime(*list->filterStartTime), formatTime(*list->filterEndTime),
                                    list->myEvents.size()));
    }
};

class JournalingList : public EventViewController {
public:
    explicit JournalingList(std::shared_ptr<SaveJournal> journal) : journal_(std::move(journal)) {}
    void viewWillAppear(bool animated) override
    {
        // Skips the appearance during SetUp, before the test has set the list.
        if (journal_->list)
            journal_->note("list appears");
        // The line is taken before the base class runs, so it shows what the save's unwind has
        // already done to the list.
        EventViewController::viewWillAppear(animated);
    }

private:
    std::shared_ptr<SaveJournal> journal_;
};

class JournalingFilter : public FilterViewController {
public:
    explicit JournalingFilter(std::shared_ptr<SaveJournal> journal) : journal_(std::move(journal)) {}
    void prepareForSegue(ui::Segue& segue, const ui::Sender& sender) override
    {
        // Noted before the base class fills in the filter's own values, so this line still shows
        // the list's old filter.
        journal_->note("filter prepares " + segue.identifier().value_or("(none)"));
        FilterViewController::prepareForSegue(segue, sender);
        // Taken after the base call, which has copied the pickers' times into startTime and
        // endTime.
        journal_->lines.push_back(fmt::format("filter hands back {} to {}", formatTime(*startTime),
                                              formatTime(*endTime)));
    }

private:
    std::shared_ptr<SaveJournal> journal_;
};

class FilterSaveOrderTest : public FilterScreenTest {
protected:
    void replaceControllers() override
    {
        // Each scene's description is copied, given a new factory and added back under the same
        // id, so instantiate and segues build the journaling subclasses.
        for (const char* identifier : {scenes::eventList, scenes::filter}) {
            ui::SceneDescription scene = *storyboard->scene(identifier);
            // Copies the journal pointer and the identifier into the factory, so it keeps working
            // after this loop ends.
            scene.makeController = [journal = journal, identifier]() -> std::shared_ptr<ui::ViewController> {
                if (std::string(identifier) == scenes::filter)
                    return std::make_shared<JournalingFilter>(journal);
                return std::make_shared<JournalingList>(journal);
            };
            storyboard->addScene(scene);
        }
    }

    // Initialised when the fixture is constructed, before SetUp calls replaceControllers.
    std::shared_ptr<SaveJournal> journal = std::make_shared<SaveJournal>();
};

TEST_F(FilterSaveOrderTest, FilterHandsBackThenTheListCopiesAndRebuildsThenShows)
{
    // From here on, appearances of the list are journaled.
    journal->list = list.get();
    FilterViewController* filter = openFilter();
    ASSERT_NE(filter, nullptr);

    // 1:00 PM to 2:30 PM: the labels follow at once, the values only on saving.
    type(filter->startTimePicker->hourField(), "1");
    tap(filter->startTimePicker->pmButton());
    // Opening the end-time row makes the end picker's fields reachable.
    tapRow(*filter, {0, 2});
    type(filter->endTimePicker->hourField(), "2");
    type(filter->endTimePicker->minuteField(), "30");
    tap(filter->endTimePicker->pmButton());
    EXPECT_EQ(filter->startTimeDetail->get_text(), "1:00\u202FPM");
    EXPECT_EQ(filter->endTimeDetail->get_text(), "2:30\u202FPM");
    // The handed-over values stay at the defaults until save.
    EXPECT_EQ(filter->startTime, makeTime(0, 0));
    EXPECT_EQ(filter->endTime, makeTime(23, 59));
    // Drops any lines written while the filter was pushed.
    journal->lines.clear();

    tapBarButton(*filter, "saveButton");

    // Order of a save: the filter prepares while the list still shows all 8 events, then hands
    // back its times. The list copies them and rebuilds its events before its viewWillAppear.
    EXPECT_THAT(journal->lines,
                ElementsAre("filter prepares saveSettings; the list filters 12:00 AM to 11:59 PM and shows 8 events",
                            "filter hands back 1:00 PM to 2:30 PM",
                            "list appears; the list filters 1:00 PM to 2:30 PM and shows 2 events"));
    EXPECT_EQ(list->filterStartTime, makeTime(13, 0));
    EXPECT_EQ(list->filterEndTime, makeTime(14, 30));
    EXPECT_EQ(shownTitles(), (Titles{"Flashmob", "Tea Ceremony"}));
}

TEST_F(FilterScreenTest, IncompleteValuesShowTheFirstFilterAndStrayTagsChangeNothing)
{
    auto filter = instantiate<FilterViewController>(*storyboard, scenes::filter);
    // Set before hosting, so loading the view reads a list of one flag.
    filter->categories = {false};
    ScreenHost filterHost(filter, 360, 740);
    settle();

    EXPECT_EQ(filter->startTimeDetail->get_text(), "12:00\u202FAM");
    EXPECT_EQ(filter->endTimeDetail->get_text(), "11:59\u202FPM");
    EXPECT_EQ(filter->distanceLabel->get_text(), "10.0 miles");
    // Only the first switch takes its flag from the short list; the rest are on.
    EXPECT_EQ(switchStates(*filter), (Flags{false, true, true, true, true, true, true}));

    // A short list keeps its flags; saving gives all seven, from the switches.
    flip(*filter->danceSwitch);
    // With fewer than seven flags, the handler leaves categories untouched.
    EXPECT_EQ(filter->categories, Flags{false});
    filter->categories = Flags(7, true);
    // Dance was turned off by the flip above, so this flip turns it back on. Its flag was already
    // true.
    flip(*filter->danceSwitch);
    EXPECT_EQ(filter->categories, Flags(7, true));

    // A sender sets the flag of its tag from that category's own switch.
    filter->artSwitch->setTag(3);
    flip(*filter->artSwitch);
    EXPECT_EQ(filter->categories, Flags(7, true));
    // Set in code and not by a person, so the handler runs only on the next flip, which reads this
    // off state into flag 3.
    filter->foodSwitch->setOn(false);
    flip(*filter->artSwitch);
    EXPECT_EQ(filter->categories, (Flags{true, true, true, false, true, true, true}));
    // Tags outside 0 to 6 pick no flag.
    for (std::int64_t stray : {-1, 7, 100}) {
        filter->artSwitch->setTag(stray);
        flip(*filter->artSwitch);
        EXPECT_EQ(filter->categories, (Flags{true, true, true, false, true, true, true})) << stray;
    }

    // Only a filter screen's save reaches the list's filter.
    ui::Segue fromFilter("saveSettings", filter, list);
    // A save whose source is not a filter screen leaves the list's filter as it was.
    ui::Segue fromElsewhere("saveSettings", std::make_shared<ui::ViewController>(), list);
    list->saveSettingView(fromElsewhere);
    EXPECT_EQ(list->filterCategories, Flags(7, true));
    // Lets the filter copy its controls into its values before the list takes them.
    filter->prepareForSegue(fromFilter, {});
    list->saveSettingView(fromFilter);
    EXPECT_EQ(list->filterCategories, filter->categories);
    EXPECT_EQ(list->myEvents.size(), 7u);  // rebuilt at once: "Foodtrucks" is Food
}

}  // namespace
}  // namespace vantelo::testing
