#include "platform/ScreenTesting.h"

#include "events/model/EventStore.h"
#include "events/model/TimeHelpers.h"
#include "events/screens/AddNewEventController.h"
#include "events/screens/EventCell.h"
#include "events/screens/EventDetailViewController.h"
#include "events/screens/EventViewController.h"
#include "events/screens/MainStoryboard.h"
#include "platform/ui/View.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantelo::testing {
namespace {

using ::testing::ElementsAre;
using Titles = std::vector<std::string>;

const Titles byStartTime = {"Foodtrucks", "Flashmob", "Tea Ceremony", "Free Hugs",
                            "Swing Dancing", "Art Tour", "Concert", "Fireworks"};
const Titles byDistance = {"Free Hugs", "Flashmob", "Foodtrucks", "Tea Ceremony",
                           "Art Tour", "Swing Dancing", "Fireworks", "Concert"};
const Titles byTypeFromStore = {"Art Tour", "Tea Ceremony", "Swing Dancing", "Foodtrucks",
                                "Concert", "Flashmob", "Free Hugs", "Fireworks"};
const Titles byTypeFromDistance = {"Art Tour", "Tea Ceremony", "Swing Dancing", "Foodtrucks",
                                   "Concert", "Free Hugs", "Flashmob", "Fireworks"};

class EventListScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        storyboard = ui::Storyboard::create();
        addEventListScene(*storyboard);
        addEventDetailScene(*storyboard);
        addAddNewEventScene(*storyboard);
        storyboard->addSegue({scenes::eventList, "Detailsegue", ui::SegueKind::Push, scenes::eventDetail, "", ""});

        list = instantiate<EventViewController>(*storyboard, scenes::eventList);
        host = std::make_unique<ScreenHost>(list, 360, 740);
        settle();
    }

    void TearDown() override { host.reset(); }

    Titles shownTitles() const
    {
        Titles titles;
        for (std::int64_t row = 0; row < list->tableView->numberOfRowsInSection(0); ++row) {
            auto* cell = dynamic_cast<EventCell*>(list->tableView->cellForRowAtIndexPath({0, row}));
            EXPECT_EQ(&cell->row(), list->tableView->listBox().get_row_at_index(static_cast<int>(row)));
            titles.push_back(cell->eventNameLabel->get_text());
        }
        return titles;
    }

    static Titles storeTitles()
    {
        Titles titles;
        for (const EventRef& event : eventList())
            titles.push_back(event->title);
        return titles;
    }

    EventCell& shownCell(std::int64_t row) const
    {
        return dynamic_cast<EventCell&>(*list->tableView->cellForRowAtIndexPath({0, row}));
    }

    void chooseSort(std::int64_t row)
    {
        tap(list->sortButton->button());
        tap(*list->sortPicker->rowWidget(row, 0));
        settle();
    }

    void tapDone()
    {
        tap(*list->doneSortButton);
        settle();
    }

    // The list goes out of view and comes back, as after a visit to another screen.
    void visitAnotherScreenAndReturn()
    {
        list->performSegueWithIdentifier("toAddNewEvent");
        settle();
        host->navigation().popViewControllerAnimated(false);
        settle();
    }

    EventDetailViewController* shownDetails() const
    {
        return dynamic_cast<EventDetailViewController*>(host->navigation().topViewController());
    }

    void admitOnly(const std::string& category)
    {
        for (std::size_t i = 0; i < categories.size(); ++i)
            list->filterCategories[i] = categories[i] == category;
        list->reloadEventList();
        settle();
    }

    std::shared_ptr<ui::Storyboard> storyboard;
    std::shared_ptr<EventViewController> list;
    std::unique_ptr<ScreenHost> host;
};

TEST_F(EventListScreenTest, FirstLoadListsTheSampleEventsByStartTime)
{
    EXPECT_EQ(shownTitles(), byStartTime);
    EXPECT_EQ(eventList().size(), 8u);
    EXPECT_TRUE(eventListLoaded());
    EXPECT_EQ(host->navigation().barTitle(*list), "Events");

    // Browsing after the first load: the picker shows, Done does not.
    EXPECT_FALSE(ui::isHidden(list->sortPicker->widget()));
    EXPECT_FALSE(list->sortPicker->showsSelectionIndicator());
    EXPECT_TRUE(ui::isHidden(*list->doneSortButton));
    ASSERT_EQ(list->sortPicker->numberOfRowsInComponent(0), 3);
    EXPECT_EQ(list->sortPicker->titleText(0, 0), "Time");
    EXPECT_EQ(list->sortPicker->titleText(1, 0), "Distance");
    EXPECT_EQ(list->sortPicker->titleText(2, 0), "Type");
    auto* label = dynamic_cast<Gtk::Label*>(list->sortPicker->rowWidget(1, 0)->get_child());
    std::unique_ptr<char, decltype(&g_free)> attributes(pango_attr_list_to_string(label->get_attributes().gobj()),
                                                        g_free);
    EXPECT_THAT(attributes.get(), ::testing::HasSubstr("foreground #ffffffffffff"));
    EXPECT_EQ(ui::foregroundColor(list->newEventButton->button()), ui::Color::whiteColor());
    EXPECT_EQ(ui::foregroundColor(list->randomEventButton->button()), ui::Color::whiteColor());

    // The icon buttons of the bar: shown, named, their icons found.
    for (auto [button, name] : {std::pair{list->filterButton, "Filter"}, {list->randomEventButton, "Random Event"}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(button->isHidden());
        std::unique_ptr<char, decltype(&g_free)> mismatch(
            gtk_test_accessible_check_property(GTK_ACCESSIBLE(button->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                               name),
            g_free);
        EXPECT_EQ(mismatch, nullptr) << mismatch.get();
        EXPECT_TRUE(gtk_icon_theme_has_icon(gtk_icon_theme_get_for_display(button->button().get_display()->gobj()),
                                            button->button().get_icon_name().c_str()));
    }
}

TEST_F(EventListScreenTest, FoodtrucksRowShowsItsEvent)
{
    EventCell& cell = shownCell(0);
    EXPECT_EQ(cell.eventNameLabel->get_text(), "Foodtrucks");
    EXPECT_EQ(cell.eventTimeLabel->get_text(), "11:00 AM");
    EXPECT_EQ(cell.eventEndTimeLabel->get_text(), " to 1:00 PM");
    EXPECT_EQ(cell.eventDistanceLabel->get_text(), "1.1 mi");
    EXPECT_EQ(cell.eventTypeLabel->get_text(), "Food");
    EXPECT_EQ(cell.eventNumPeopleLabel->get_text(), "People: 137");
    EXPECT_EQ(cell.eventAddressLabel->get_text(), "Pellam Engineering Center, 475 Via Corlesa, Brisdale, CA 00000");
    EXPECT_TRUE(ui::hasImage(*cell.eventPhotoImage));
}

TEST_F(EventListScreenTest, RowsFitANarrowWindow)
{
    const int width = host->window().get_width();
    EXPECT_LE(width, 360);
    for (std::int64_t row = 0; row < list->tableView->numberOfRowsInSection(0); ++row)
        EXPECT_LE(shownCell(row).row().get_width(), width);
}

TEST_F(EventListScreenTest, DoneResortsTheShownListAndARebuildStartsFromTheStore)
{
    chooseSort(1);
    tapDone();
    EXPECT_EQ(shownTitles(), byDistance);

    chooseSort(2);
    tapDone();
    EXPECT_EQ(shownTitles(), byTypeFromDistance);

    visitAnotherScreenAndReturn();
    EXPECT_EQ(shownTitles(), byTypeFromStore);
    EXPECT_THAT(storeTitles(), ElementsAre("Foodtrucks", "Concert", "Flashmob", "Tea Ceremony", "Fireworks",
                                           "Art Tour", "Free Hugs", "Swing Dancing"));
}

TEST_F(EventListScreenTest, SortButtonOpensChoosingAndDoneReturnsToBrowsing)
{
    auto& table = list->tableView->listBox();
    tap(list->sortButton->button());
    settle();

    EXPECT_FALSE(list->sortButton->isEnabled());
    EXPECT_FALSE(list->filterButton->isEnabled());
    EXPECT_NEAR(ui::alpha(table), 0.1, 0.005);
    EXPECT_FALSE(ui::isUserInteractionEnabled(table));
    EXPECT_FALSE(table.get_can_focus());
    EXPECT_TRUE(table.get_sensitive());
    EXPECT_FALSE(ui::isHidden(list->sortPicker->widget()));
    EXPECT_TRUE(list->sortPicker->showsSelectionIndicator());
    EXPECT_FALSE(ui::isHidden(*list->doneSortButton));
    EXPECT_TRUE(list->newEventButton->isEnabled());
    EXPECT_TRUE(list->randomEventButton->isEnabled());

    tapDone();

    EXPECT_TRUE(list->sortButton->isEnabled());
    EXPECT_TRUE(list->filterButton->isEnabled());
    EXPECT_NEAR(ui::alpha(table), 1.0, 0.005);
    EXPECT_TRUE(ui::isUserInteractionEnabled(table));
    EXPECT_TRUE(ui::isHidden(list->sortPicker->widget()));
    EXPECT_FALSE(list->sortPicker->showsSelectionIndicator());
    EXPECT_TRUE(ui::isHidden(*list->doneSortButton));
    EXPECT_EQ(shownTitles(), byStartTime);
}

TEST_F(EventListScreenTest, PickerChoiceWaitsForDoneOrTheNextRebuild)
{
    chooseSort(1);
    EXPECT_EQ(list->nextSort, 1);
    EXPECT_EQ(shownTitles(), byStartTime);

    visitAnotherScreenAndReturn();
    EXPECT_EQ(shownTitles(), byDistance);
}

TEST_F(EventListScreenTest, SecondListScreenLeavesTheStoreAsItIs)
{
    const std::vector<EventRef> sampleObjects = eventList();
    for (const char* title : {"Poetry Night", "Chess Club"}) {
        EventRef posted = makeEvent();
        posted->title = title;
        posted->type = "Other";
        posted->startTime = makeTime(12, 0);
        posted->endTime = makeTime(13, 0);
        posted->index = static_cast<std::int64_t>(eventList().size());
        eventList().push_back(posted);
    }

    auto second = instantiate<EventViewController>(*storyboard, scenes::eventList);
    ScreenHost secondHost(second);
    settle();

    ASSERT_EQ(eventList().size(), 10u);
    EXPECT_TRUE(std::equal(sampleObjects.begin(), sampleObjects.end(), eventList().begin()));
    EXPECT_EQ(second->myEvents.size(), 10u);
    EXPECT_NE(second->sampleEvents[0], eventList()[0]);
    EXPECT_EQ(second->tableView->numberOfRowsInSection(0), 10);
}

TEST_F(EventListScreenTest, RowTapOpensTheTappedEventAndDeselectsIt)
{
    tap(shownCell(2).row());
    settle();

    ASSERT_NE(shownDetails(), nullptr);
    EXPECT_EQ(shownDetails()->detailEvent->title, "Tea Ceremony");
    EXPECT_EQ(shownDetails()->detailEvent, list->myEvents[2]);
    EXPECT_EQ(list->tableView->indexPathForSelectedRow(), std::nullopt);
    EXPECT_EQ(shownDetails()->eventNameLabel->get_text(), "Tea Ceremony");
    EXPECT_EQ(shownDetails()->eventTimeLabel->get_text(), "1:00 PM - 2:30 PM");
}

TEST_F(EventListScreenTest, OnlyDetailSegueHandsAnEventOver)
{
    list->performSegueWithIdentifier("Detailsegue", ui::Sender(static_cast<ui::TableViewCell*>(&shownCell(0))));
    settle();

    // The details screen keeps the empty event it was made with.
    ASSERT_NE(shownDetails(), nullptr);
    ASSERT_NE(shownDetails()->detailEvent, nullptr);
    EXPECT_EQ(shownDetails()->detailEvent->title, "");
    EXPECT_EQ(std::find(eventList().begin(), eventList().end(), shownDetails()->detailEvent), eventList().end());
}

TEST_F(EventListScreenTest, RandomEventWithOneEventListedOpensIt)
{
    admitOnly("Art");
    ASSERT_EQ(shownTitles(), Titles{"Art Tour"});

    tap(list->randomEventButton->button());
    settle();

    ASSERT_NE(shownDetails(), nullptr);
    EXPECT_EQ(shownDetails()->detailEvent, eventList()[5]);
    EXPECT_FALSE(list->randomEventFlag);
    EXPECT_EQ(shownDetails()->eventNameLabel->get_text(), "Art Tour");
    EXPECT_EQ(shownDetails()->eventDistanceLabel->get_text(), "2.1 mi");

    host->navigation().popViewControllerAnimated(false);
    settle();
    tap(shownCell(0).row());
    settle();
    ASSERT_NE(shownDetails(), nullptr);
    EXPECT_EQ(shownDetails()->detailEvent->title, "Art Tour");
}

TEST_F(EventListScreenTest, RandomEventWithNothingListedIsIgnored)
{
    admitOnly("none of the seven");
    ASSERT_TRUE(shownTitles().empty());

    tap(list->randomEventButton->button());
    settle();

    EXPECT_FALSE(list->randomEventFlag);
    EXPECT_EQ(host->navigation().viewControllers().size(), 1u);
}

TEST_F(EventListScreenTest, PostedEventPopsTheFormAndShowsOnReturn)
{
    list->performSegueWithIdentifier("toAddNewEvent");
    settle();
    auto* form = dynamic_cast<AddNewEventController*>(host->navigation().topViewController());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->delegate.get(), list.get());

    EventRef posted = makeEvent();
    posted->title = "Poetry Night";
    posted->type = "Culture";
    posted->startTime = makeTime(10, 30);
    posted->endTime = makeTime(11, 30);
    posted->index = static_cast<std::int64_t>(eventList().size());
    eventList().push_back(posted);
    list->didPostEvent(*form, posted);
    settle();

    EXPECT_EQ(host->navigation().topViewController(), list.get());
    EXPECT_EQ(shownTitles().front(), "Poetry Night");
    EXPECT_EQ(shownCell(0).eventDistanceLabel->get_text(), "0.0 mi");
}

}  // namespace
}  // namespace vantelo::testing
