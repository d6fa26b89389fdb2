/*
 * Exercises the event list screen with real widgets: the sample events in start-time order,
 * sorting through the picker and Done, the top bar at phone width and with large text, accessible
 * names, row taps and segues to the details, the random event button, and posting a new event. The
 * fixture builds a storyboard from three scenes and one push segue, hosts the list at 360 by 740
 * and settles, and its helpers pair each tap or segue with a settle so that every check sees a
 * finished layout. The layout helpers walk the widget tree for labels and buttons and compare
 * their measured sizes and bounds with their row or the window. Several tests change the global
 * Gtk::Settings for text scale or window buttons and set them back at the end.
 */
#include "EventListSupport.h"

#include "events/model/EventStore.h"
#include "events/model/TimeHelpers.h"
#include "events/screens/AddNewEventController.h"
#include "events/screens/EventCell.h"
#include "events/screens/EventDetailViewController.h"
#include "events/screens/EventViewController.h"
#include "events/screens/MainStoryboard.h"
#include "platform/ui/View.h"

#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/settings.h>

#include <set>

namespace vantelo::testing {
namespace {

using ::testing::ElementsAre;

// Expected order once the start-time list is sorted by distance.
const Titles byDistance = {"Free Hugs", "Flashmob", "Foodtrucks", "Tea Ceremony",
                           "Art Tour", "Swing Dancing", "Fireworks", "Concert"};
// Expected order when a rebuild sorts by type. The list then starts from the store's order.
const Titles byTypeFromStore = {"Art Tour", "Tea Ceremony", "Swing Dancing", "Foodtrucks",
                                "Concert", "Flashmob", "Free Hugs", "Fireworks"};
// Expected order when the distance-sorted list is sorted by type. It differs from the order above
// only in where Flashmob and Free Hugs fall, which follows the order the sort started from.
const Titles byTypeFromDistance = {"Art Tour", "Tea Ceremony", "Swing Dancing", "Foodtrucks",
                                   "Concert", "Free Hugs", "Flashmob", "Fireworks"};

// Depth-first, the widget itself first. It descends into every child whatever its visibility, so
// all labels of a cell are counted.
void collectLabels(Gtk::Widget& widget, std::vector<Gtk::Label*>& labels)
{
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget))
        labels.push_back(label);
    for (Gtk::Widget* child = widget.get_first_child(); child; child = child->get_next_sibling())
        collectLabels(*child, labels);
}

// The label's whole text is on screen: not cut with "...", given at least the
// height its text needs at the width it has, and inside its row.
void expectReadableInFull(Gtk::Label& label, Gtk::Widget& row)
{
    // Names the label in every failure below, since one row holds several labels.
    SCOPED_TRACE("label \"" + std::string(label.get_text()) + "\"");
    EXPECT_FALSE(label.get_text().empty());
    EXPECT_EQ(label.get_ellipsize(), Pango::EllipsizeMode::NONE);
    int minimum = 0;
    int natural = 0;
    int baseline = 0;
    // With no width given, the horizontal minimum is the narrowest width the text can take.
    // baseline only receives the two baseline outputs and is never checked.
    label.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, baseline, baseline);
    EXPECT_GE(label.get_width(), minimum);
    // Measured at the width the label actually got, the vertical natural size is the height its
    // wrapped lines need. A smaller allocation would clip lines.
    label.measure(Gtk::Orientation::VERTICAL, label.get_width(), minimum, natural, baseline, baseline);
    EXPECT_GE(label.get_height(), natural);
    graphene_rect_t bounds;
    // Bounds are taken in the row's coordinates, so the checks below compare directly with the
    // row's size. If they cannot be computed, ASSERT leaves this helper.
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(label.gobj()), row.gobj(), &bounds));
    EXPECT_GE(bounds.origin.x, 0.0f);
    EXPECT_GE(bounds.origin.y, 0.0f);
    EXPECT_LE(bounds.origin.x + bounds.size.width, static_cast<float>(row.get_width()));
    EXPECT_LE(bounds.origin.y + bounds.size.height, static_cast<float>(row.get_height()));
}

// Unmapped subtrees are skipped because they are not on screen. Buttons are collected but not
// entered, so a label inside a button is never taken for the title.
void collectShown(Gtk::Widget& widget, std::vector<Gtk::Button*>& buttons, std::vector<Gtk::Label*>& labels)
{
    if (!widget.get_mapped())
        return;
    if (auto* button = dynamic_cast<Gtk::Button*>(&widget)) {
        buttons.push_back(button);
        return;
    }
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget))
        labels.push_back(label);
    for (Gtk::Widget* child = widget.get_first_child(); child; child = child->get_next_sibling())
        collectShown(*child, buttons, labels);
}

// Horizontal test only, since the bar lays its items out in one row. Touching edges count as
// apart: a at x 0 with width 40 and b at x 40 give 0 < 80 but not 40 < 40, so there is no overlap.
bool overlap(const graphene_rect_t& a, const graphene_rect_t& b)
{
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width;
}

// What a person sees of the bar on top: every button whole inside the window
// and apart from the others, and the title whole or not at all, clear of the
// buttons. The title's text, or "" when it is not shown.
std::string expectBarReadsWhole(Gtk::Window& window)
{
    // Stack-based search that stops at the first mapped header bar. Unmapped bars are passed over,
    // but their children are still searched.
    Gtk::Widget* bar = nullptr;
    std::vector<Gtk::Widget*> pending{&window};
    while (!pending.empty() && !bar) {
        Gtk::Widget* widget = pending.back();
        pending.pop_back();
        if (ADW_IS_HEADER_BAR(widget->gobj()) && widget->get_mapped())
            bar = widget;
        for (Gtk::Widget* child = widget->get_first_child(); child; child = child->get_next_sibling())
            pending.push_back(child);
    }
    if (!bar) {
        ADD_FAILURE() << "no bar is shown";
        return "";
    }
    std::vector<Gtk::Button*> buttons;
    std::vector<Gtk::Label*> labels;
    collectShown(*bar, buttons, labels);
    std::vector<graphene_rect_t> taken;
    for (Gtk::Button* button : buttons) {
        graphene_rect_t bounds;
        EXPECT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(button->gobj()), GTK_WIDGET(window.gobj()), &bounds));
        // Icon buttons have no label, so the tooltip names them in messages when there is one.
        const std::string name = button->get_tooltip_text().empty() ? button->get_label() : button->get_tooltip_text();
        EXPECT_GE(bounds.origin.x, 0.0f) << name;
        EXPECT_LE(bounds.origin.x + bounds.size.width, static_cast<float>(window.get_width())) << name;
        for (const graphene_rect_t& other : taken)
            EXPECT_FALSE(overlap(bounds, other)) << name << " lies over another button";
        taken.push_back(bounds);
    }
    // The decoration layout the test sets alone puts three window buttons into the bar.
    EXPECT_GE(buttons.size(), 3u) << "the window's buttons";
    std::string title;
    for (Gtk::Label* label : labels) {
        SCOPED_TRACE("title \"" + std::string(label->get_text()) + "\"");
        // No "..." in the text as laid out, and it fits the width the title has.
        EXPECT_FALSE(pango_layout_is_ellipsized(label->get_layout()->gobj())) << "the title is cut short";
        EXPECT_LE(label->get_layout()->get_pixel_logical_extents().get_width(), label->get_width())
            << "the title is cut";
        graphene_rect_t bounds;
        EXPECT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(label->gobj()), GTK_WIDGET(window.gobj()), &bounds));
        for (const graphene_rect_t& button : taken)
            EXPECT_FALSE(overlap(bounds, button)) << "the title lies under a button";
        // The last label found is returned. The check below holds the bar to at most one.
        title = label->get_text();
    }
    EXPECT_LE(labels.size(), 1u);
    return title;
}

class EventListScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The storyboard is built here from the three scenes the tests visit, plus the push segue
        // that row taps use to reach the details.
        storyboard = ui::Storyboard::create();
        addEventListScene(*storyboard);
        addEventDetailScene(*storyboard);
        addAddNewEventScene(*storyboard);
        storyboard->addSegue({scenes::eventList, "Detailsegue", ui::SegueKind::Push, scenes::eventDetail, "", ""});

        list = instantiate<EventViewController>(*storyboard, scenes::eventList);
        // 360 px wide, the phone width the layout tests check against.
        host = std::make_unique<ScreenHost>(list, 360, 740);
        settle();
    }

    // The host is dropped before the next test builds its own, so no window from this test is
    // left.
    void TearDown() override { host.reset(); }

    Titles shownTitles() const { return testing::shownTitles(*list); }

    // Titles in the order of the shared store, which sorting the screen must leave as it is.
    static Titles storeTitles()
    {
        Titles titles;
        for (const EventRef& event : eventList())
            titles.push_back(event->title);
        return titles;
    }

    // The reference cast throws std::bad_cast when the row's cell is no EventCell.
    EventCell& shownCell(std::int64_t row) const
    {
        return dynamic_cast<EventCell&>(*list->tableView->cellForRowAtIndexPath({0, row}));
    }

    // Opens choosing and picks a row. The order only changes at Done or the next rebuild.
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
        // Pushing the form and popping it without animation makes the list come back into view,
        // which rebuilds it from the store.
        list->performSegueWithIdentifier("toAddNewEvent");
        settle();
        host->navigation().popViewControllerAnimated(false);
        settle();
    }

    EventDetailViewController* shownDetails() const
    {
        return dynamic_cast<EventDetailViewController*>(host->navigation().topViewController());
    }

    // filterCategories runs parallel to categories. Only an exact name match admits a category, so
    // a name matching none admits nothing.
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
    // eventListLoaded shows the store was filled by this first load, with its eight sample events.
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
    // The attribute string is allocated, so it is freed with g_free through the unique_ptr. It
    // serializes the row's text attributes for the substring check.
    std::unique_ptr<char, decltype(&g_free)> attributes(pango_attr_list_to_string(label->get_attributes().gobj()),
                                                        g_free);
    EXPECT_THAT(attributes.get(), ::testing::HasSubstr("foreground #ffffffffffff"));
    EXPECT_EQ(ui::foregroundColor(list->newEventButton->button()), ui::Color::whiteColor());
    EXPECT_EQ(ui::foregroundColor(list->randomEventButton->button()), ui::Color::whiteColor());

    // The icon buttons of the bar: shown, named, their icons found.
    for (auto [button, name] : {std::pair{list->sortButton, "Sort"}, {list->filterButton, "Filter"},
                                {list->randomEventButton, "Random Event"}, {list->newEventButton, "New Event"}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(button->isHidden());
        std::unique_ptr<char, decltype(&g_free)> mismatch(
            gtk_test_accessible_check_property(GTK_ACCESSIBLE(button->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                               name),
            g_free);
        EXPECT_EQ(mismatch, nullptr) << mismatch.get();
        // The icon name must resolve in the icon theme of the button's own display, or the button
        // would draw no icon.
        EXPECT_TRUE(gtk_icon_theme_has_icon(gtk_icon_theme_get_for_display(button->button().get_display()->gobj()),
                                            button->button().get_icon_name().c_str()));
    }
    // Sort says what it is for, as it did when it was a word.
    std::unique_ptr<char, decltype(&g_free)> mismatch(
        gtk_test_accessible_check_property(GTK_ACCESSIBLE(list->sortButton->button().gobj()),
                                           GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Choose the order of the list"),
        g_free);
    EXPECT_EQ(mismatch, nullptr) << mismatch.get();
}

TEST_F(EventListScreenTest, FoodtrucksRowShowsItsEvent)
{
    // Under start-time order the first row is Foodtrucks. The end label carries its own leading "
    // to ".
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
    // The window may come out narrower than the 360 requested, never wider.
    const int width = host->window().get_width();
    EXPECT_LE(width, 360);
    for (std::int64_t row = 0; row < list->tableView->numberOfRowsInSection(0); ++row)
        EXPECT_LE(shownCell(row).rowWidget()->get_width(), width);
}

TEST_F(EventListScreenTest, EveryTextOfARowIsReadableInFullAtPhoneWidthWithLargeText)
{
    auto settings = Gtk::Settings::get_default();
    const int dpi = settings->property_gtk_xft_dpi();
    // Measured before the scale changes, as the baseline for the growth check below.
    const int heightAtNormalSize = shownCell(0).contentView()->get_height();
    // gtk-xft-dpi counts 1024ths of a dot per inch: 96 × 1024 × 1.5 = 147456.
    settings->property_gtk_xft_dpi() = 96 * 1024 * 3 / 2;  // text scale 1.5
    auto& listView = list->tableView->listView();
    ASSERT_TRUE(waitForFrame(listView));
    // The first row must grow by more than a quarter. A row 80 px tall before must be over 100 px
    // after.
    EXPECT_GT(shownCell(0).contentView()->get_height(), heightAtNormalSize * 5 / 4) << "the text is no larger";
    EXPECT_LE(host->window().get_width(), 360);

    // Down the list a half page at a time: GTK lays out the rows in view only.
    std::set<std::int64_t> checked;
    auto adjustment = listView.get_vadjustment();
    // At most 40 half-page steps. The loop ends early once every event's row has been checked.
    for (int step = 0; step < 40 && checked.size() < list->myEvents.size(); ++step) {
        for (ui::TableViewCell* cell : shownCells(*list->tableView)) {
            Gtk::Widget* row = cell->rowWidget();
            // Rows scrolled out of view may be kept but not shown. Only rows on screen have a
            // layout worth checking.
            if (!row || !row->get_child_visible())
                continue;
            EXPECT_LE(row->get_width(), listView.get_width());
            std::vector<Gtk::Label*> labels;
            collectLabels(*cell->contentView(), labels);
            // Seven labels per event cell: name, start, end, distance, type, people and address.
            EXPECT_EQ(labels.size(), 7u);
            for (Gtk::Label* label : labels)
                expectReadableInFull(*label, *row);
            // Keyed by row index, so a row seen in two steps counts once.
            checked.insert(list->tableView->indexPathForCell(*cell)->row);
        }
        // Half a page keeps some rows in view across steps. The adjustment stops at its end, so
        // overshooting leaves the view at the bottom.
        adjustment->set_value(adjustment->get_value() + adjustment->get_page_size() / 2);
        waitForFrame(listView);
    }
    EXPECT_EQ(checked.size(), list->myEvents.size());
    settings->property_gtk_xft_dpi() = dpi;
}

// GTK's own three window buttons take a third of a phone's bar: the list's
// title shows whole or not at all, and every button stays whole and apart.
TEST_F(EventListScreenTest, BarShowsItsTitleWholeOrNotAtAllBesideThreeWindowButtons)
{
    auto settings = Gtk::Settings::get_default();
    // Both settings are saved so the test can set them back once it is done.
    const Glib::ustring layout = settings->property_gtk_decoration_layout();
    const int dpi = settings->property_gtk_xft_dpi();
    // Puts minimize, maximize and close on the bar's right.
    settings->property_gtk_decoration_layout() = "icon:minimize,maximize,close";
    ASSERT_TRUE(waitForFrame(host->window()));
    {
        SCOPED_TRACE("360 px");
        const std::string title = expectBarReadsWhole(host->window());
        EXPECT_TRUE(title.empty() || title == "Events") << title;
    }
    settings->property_gtk_xft_dpi() = 96 * 1024 * 3 / 2;  // text scale 1.5
    ASSERT_TRUE(waitForFrame(host->window()));
    {
        SCOPED_TRACE("360 px, text scale 1.5");
        const std::string title = expectBarReadsWhole(host->window());
        EXPECT_TRUE(title.empty() || title == "Events") << title;
    }

    // The old window goes before the wide one is made. The 1.5 text scale is still in force here.
    host.reset();
    host = std::make_unique<ScreenHost>(list, 1280, 800);
    ASSERT_TRUE(waitForFrame(host->window()));
    {
        SCOPED_TRACE("1280 px, text scale 1.5");
        EXPECT_EQ(expectBarReadsWhole(host->window()), "Events");
    }
    settings->property_gtk_xft_dpi() = dpi;
    settings->property_gtk_decoration_layout() = layout;
}

TEST_F(EventListScreenTest, RowsAreNamedByWhatTheyShowAndPhotosOnlyDecorate)
{
    // The list is named as a whole, and each row is named by its texts joined with ", ".
    EXPECT_TRUE(namedAs(list->tableView->listView(), "Events"));
    EventCell& first = shownCell(0);
    // The end label's own " to 1:00 PM" follows "11:00 AM" with no comma, giving "11:00 AM to 1:00
    // PM".
    EXPECT_TRUE(namedAs(*first.rowWidget(), "Foodtrucks, 11:00 AM to 1:00 PM, 1.1 mi, Food, People: 137, "
                                            "Pellam Engineering Center, 475 Via Corlesa, Brisdale, CA 00000"));
    EXPECT_EQ(first.eventPhotoImage->get_accessible_role(), Gtk::Accessible::Role::PRESENTATION);

    // A row that comes to show another event is named after that one.
    chooseSort(1);
    tapDone();
    EXPECT_TRUE(namedAs(*shownCell(0).rowWidget(),
                        "Free Hugs, 2:20 PM to 3:00 PM, 0.2 mi, Other, People: 73, 459 Sorvine Dr, Brisdale, CA 00000"));
}

TEST_F(EventListScreenTest, DoneResortsTheShownListAndARebuildStartsFromTheStore)
{
    // Done sorts the list as it is currently shown. The type sort below therefore starts from the
    // distance order.
    chooseSort(1);
    tapDone();
    EXPECT_EQ(shownTitles(), byDistance);

    chooseSort(2);
    tapDone();
    EXPECT_EQ(shownTitles(), byTypeFromDistance);

    // A rebuild starts again from the store's order and applies the last choice, so type sorting
    // now gives the store-based order.
    visitAnotherScreenAndReturn();
    EXPECT_EQ(shownTitles(), byTypeFromStore);
    // Sorting on screen never reorders the shared store.
    EXPECT_THAT(storeTitles(), ElementsAre("Foodtrucks", "Concert", "Flashmob", "Tea Ceremony", "Fireworks",
                                           "Art Tour", "Free Hugs", "Swing Dancing"));
}

TEST_F(EventListScreenTest, SortButtonOpensChoosingAndDoneReturnsToBrowsing)
{
    auto& table = list->tableView->listView();
    tap(list->sortButton->button());
    settle();

    // While choosing, Sort and Filter are disabled and the table is dimmed to 0.1 and takes no
    // input. It stays sensitive, and New Event and Random Event stay usable.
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

TEST_F(EventListScreenTest, KeyboardChoiceInThePickerIsWhatDoneSortsBy)
{
    tap(list->sortButton->button());
    settle();
    // The picker's rows live in a Gtk::ListBox. Its move-cursor signal is what the Down key
    // drives.
    auto* picker = dynamic_cast<Gtk::ListBox*>(list->sortPicker->rowWidget(0, 0)->get_parent());
    ASSERT_NE(picker, nullptr);
    // The Down key, twice, on the picker's chosen row.
    for (int press = 0; press < 2; ++press)
        g_signal_emit_by_name(picker->gobj(), "move-cursor", GTK_MOVEMENT_DISPLAY_LINES, 1, FALSE, FALSE);
    settle();

    EXPECT_EQ(list->sortPicker->selectedRowInComponent(0), 2);
    // nextSort holds the choice until Done applies it.
    EXPECT_EQ(list->nextSort, 2);
    tapDone();
    EXPECT_EQ(shownTitles(), byTypeFromStore);
}

TEST_F(EventListScreenTest, FocusGoesIntoThePickerOnSortAndBackToSortOnDone)
{
    Gtk::Window& window = host->window();
    Gtk::Button& sort = list->sortButton->button();
    // Running it twice shows the focus goes to the picker and back to Sort on every round, not
    // only the first.
    for (std::int64_t chosen : {1, 2}) {
        SCOPED_TRACE(chosen);
        sort.grab_focus();
        tap(sort);
        settle();
        // Sort is disabled now; the focus went first to the picker's chosen row.
        EXPECT_EQ(window.get_focus(), list->sortPicker->rowWidget(list->nextSort, 0));

        // The dimmed table is no focus stop: Tab goes round without entering it.
        for (int press = 0; press < 12; ++press) {
            window.child_focus(Gtk::DirectionType::TAB_FORWARD);
            Gtk::Widget* focus = window.get_focus();
            ASSERT_NE(focus, nullptr);
            EXPECT_FALSE(focus->is_ancestor(list->tableView->listView())) << "Tab reached a row of the dimmed table";
        }

        tap(*list->sortPicker->rowWidget(chosen, 0));
        tapDone();
        // After Done the focus is back on Sort, where choosing began.
        EXPECT_EQ(window.get_focus(), &sort);
    }
}

TEST_F(EventListScreenTest, PickerChoiceWaitsForDoneOrTheNextRebuild)
{
    // The choice is only recorded. The shown order stays by start time.
    chooseSort(1);
    EXPECT_EQ(list->nextSort, 1);
    EXPECT_EQ(shownTitles(), byStartTime);

    visitAnotherScreenAndReturn();
    EXPECT_EQ(shownTitles(), byDistance);
}

TEST_F(EventListScreenTest, SecondListScreenLeavesTheStoreAsItIs)
{
    // The store's references before the two posts, compared one by one below.
    const std::vector<EventRef> sampleObjects = eventList();
    for (const char* title : {"Poetry Night", "Chess Club"}) {
        EventRef posted = makeEvent();
        posted->title = title;
        posted->type = "Other";
        posted->startTime = makeTime(12, 0);
        posted->endTime = makeTime(13, 0);
        // Each posted event's index is the position it takes in the store.
        posted->index = static_cast<std::int64_t>(eventList().size());
        eventList().push_back(posted);
    }

    auto second = instantiate<EventViewController>(*storyboard, scenes::eventList);
    // A second host at its default size, living for this test only.
    ScreenHost secondHost(second);
    settle();

    ASSERT_EQ(eventList().size(), 10u);
    // The store's first eight entries are still the same objects, in the same order.
    EXPECT_TRUE(std::equal(sampleObjects.begin(), sampleObjects.end(), eventList().begin()));
    EXPECT_EQ(second->myEvents.size(), 10u);
    // The second screen's first sample is a different object from the store's first, so the screen
    // works on objects of its own.
    EXPECT_NE(second->sampleEvents[0], eventList()[0]);
    EXPECT_EQ(second->tableView->numberOfRowsInSection(0), 10);
}

TEST_F(EventListScreenTest, RowTapOpensTheTappedEventAndDeselectsIt)
{
    // Row 2 under start-time order is Tea Ceremony.
    tap(shownCell(2));
    settle();

    ASSERT_NE(shownDetails(), nullptr);
    EXPECT_EQ(shownDetails()->detailEvent->title, "Tea Ceremony");
    EXPECT_EQ(shownDetails()->detailEvent, list->myEvents[2]);
    // The tapped row no longer shows as selected once the details are open.
    EXPECT_EQ(list->tableView->indexPathForSelectedRow(), std::nullopt);
    EXPECT_EQ(shownDetails()->eventNameLabel->get_text(), "Tea Ceremony");
    EXPECT_EQ(shownDetails()->eventTimeLabel->get_text(), "1:00 PM - 2:30 PM");
}

TEST_F(EventListScreenTest, OnlyDetailSegueHandsAnEventOver)
{
    // The segue is performed by code with a cell as sender rather than by a tap.
    list->performSegueWithIdentifier("Detailsegue", ui::Sender(static_cast<ui::TableViewCell*>(&shownCell(0))));
    settle();

    // The details screen keeps the empty event it was made with.
    ASSERT_NE(shownDetails(), nullptr);
    ASSERT_NE(shownDetails()->detailEvent, nullptr);
    EXPECT_EQ(shownDetails()->detailEvent->title, "");
    // The empty event is not in the store.
    EXPECT_EQ(std::find(eventList().begin(), eventList().end(), shownDetails()->detailEvent), eventList().end());
}

TEST_F(EventListScreenTest, RandomEventWithOneEventListedOpensIt)
{
    // Art Tour is the only Art event. The store lists it at index 5: Foodtrucks, Concert,
    // Flashmob, Tea Ceremony, Fireworks, Art Tour.
    admitOnly("Art");
    ASSERT_EQ(shownTitles(), Titles{"Art Tour"});

    tap(list->randomEventButton->button());
    settle();

    ASSERT_NE(shownDetails(), nullptr);
    EXPECT_EQ(shownDetails()->detailEvent, eventList()[5]);
    // The flag is cleared once the details are open, so a later row tap is an ordinary tap.
    EXPECT_FALSE(list->randomEventFlag);
    EXPECT_EQ(shownDetails()->eventNameLabel->get_text(), "Art Tour");
    EXPECT_EQ(shownDetails()->eventDistanceLabel->get_text(), "2.1 mi");

    // Back on the list, a plain row tap still hands over the tapped event.
    host->navigation().popViewControllerAnimated(false);
    settle();
    tap(shownCell(0));
    settle();
    ASSERT_NE(shownDetails(), nullptr);
    EXPECT_EQ(shownDetails()->detailEvent->title, "Art Tour");
}

TEST_F(EventListScreenTest, RandomEventWithNothingListedIsIgnored)
{
    // No category has this name, so the filter admits nothing.
    admitOnly("none of the seven");
    ASSERT_TRUE(shownTitles().empty());

    tap(list->randomEventButton->button());
    settle();

    EXPECT_FALSE(list->randomEventFlag);
    // Only the list is on the navigation stack, so no details screen was pushed.
    EXPECT_EQ(host->navigation().viewControllers().size(), 1u);
}

TEST_F(EventListScreenTest, PostedEventPopsTheFormAndShowsOnReturn)
{
    list->performSegueWithIdentifier("toAddNewEvent");
    settle();
    auto* form = dynamic_cast<AddNewEventController*>(host->navigation().topViewController());
    ASSERT_NE(form, nullptr);
    // The form reports back to this list.
    EXPECT_EQ(form->delegate.get(), list.get());

    EventRef posted = makeEvent();
    posted->title = "Poetry Night";
    posted->type = "Culture";
    posted->startTime = makeTime(10, 30);
    posted->endTime = makeTime(11, 30);
    // Added to the store as the form would, at the next index, before the delegate call.
    posted->index = static_cast<std::int64_t>(eventList().size());
    eventList().push_back(posted);
    // The delegate call pops the form. The rebuild on return puts the 10:30 event ahead of
    // Foodtrucks at 11:00.
    list->didPostEvent(*form, posted);
    settle();

    EXPECT_EQ(host->navigation().topViewController(), list.get());
    EXPECT_EQ(shownTitles().front(), "Poetry Night");
    EXPECT_EQ(shownCell(0).eventDistanceLabel->get_text(), "0.0 mi");
}

}  // namespace
}  // namespace vantelo::testing
