/*
 * Lists the store's events that pass the filter, in the chosen order. myEvents is this screen's
 * own filtered and sorted copy of eventList(). viewDidLoad sets up the sample catalogue and a
 * default filter, and each viewWillAppear rebuilds myEvents and posts the table reload to the main
 * queue. The sort picker only records nextSort; Done re-sorts the list as shown. The random button
 * sets randomEventFlag and performs DetailSegue, so prepareForSegue picks a random event instead
 * of the tapped cell. The filter goes out on FilterSegue and comes back through the
 * saveSettingView unwind.
 */
#include "events/screens/EventViewController.h"

#include "events/model/EventStore.h"
#include "events/model/NumberText.h"
#include "events/model/TimeHelpers.h"
#include "events/screens/AddNewEventController.h"
#include "events/screens/EventCell.h"
#include "events/screens/EventDetailViewController.h"
#include "events/screens/FilterViewController.h"
#include "map/screens/MapViewController.h"
#include "platform/MainQueue.h"
#include "platform/ui/NavigationController.h"

#include <random>

namespace vantelo {

namespace {

// An absent date gives empty text.
std::string timeText(const std::optional<Date>& date) { return date ? formatTime(*date) : std::string(); }

// A uniform random integer below the bound (which is above zero).
std::size_t uniformBelow(std::size_t bound)
{
    // The engine is static, so it is seeded from random_device once, on the first call, and every
    // later call shares it.
    static std::mt19937_64 engine{std::random_device{}()};
    // The range is inclusive at both ends; for example, a bound of 8 gives 0 to 7.
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(engine);
}

}  // namespace

EventViewController::EventViewController() : sampleEvents(makeSampleEvents())
{
    // The unwind actions are registered by selector name in the constructor, so they exist before
    // any filter screen unwinds to this one.
    addUnwindAction("saveSettingView:", [this](ui::Segue& segue) { saveSettingView(segue); });
    addUnwindAction("cancelSettingView:", [this](ui::Segue& segue) { cancelSettingView(segue); });
}

void EventViewController::connectOutlets(ui::Scene& scene)
{
    sortPicker = &scene.pickerView("sortPicker");
    tableView = &scene.tableView("tableView");
    sortButton = &scene.barButtonItem("sortButton");
    filterButton = &scene.barButtonItem("filterButton");
    doneSortButton = scene.widget<Gtk::Button>("doneSortButton");
    newEventButton = &scene.barButtonItem("newEventButton");
    randomEventButton = &scene.barButtonItem("randomEventButton");

    sortButton->signalClicked().connect(sigc::mem_fun(*this, &EventViewController::sortButtonPressed));
    doneSortButton->signal_clicked().connect(sigc::mem_fun(*this, &EventViewController::doneSortButtonPressed));
    // The Sender carries the bar item's underlying button. prepareForSegue does not use this
    // sender to choose the event; randomEventFlag marks the random pick.
    Gtk::Widget* randomButton = &randomEventButton->button();
    randomEventButton->signalClicked().connect(
        [this, randomButton] { selectRandEvent(ui::Sender(randomButton)); });
}

void EventViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    sortPicker->setDelegate(this);
    sortPicker->setDataSource(this);
    ui::setHidden(sortPicker->widget(), false);
    sortPickerData = {"Time", "Distance", "Type"};
    sortPicker->setAccessibilityLabel("Sort order");
    ui::setHidden(*doneSortButton, true);
    newEventButton->setTintColor(ui::Color::whiteColor());
    randomEventButton->setTintColor(ui::Color::whiteColor());

    // This passes the eight sample events on; as the sampleEvents note says, they become the store
    // only on the run's first load of a list screen.
    fillSampleCatalogue(sampleEvents);
    placeSampleCatalogue(sampleEvents);

    // The first list is the whole store sorted by start time, with no filter. The filter fields
    // are set afterwards, and viewWillAppear applies them.
    myEvents = eventList();
    sortEvents(myEvents, startTimeOrder);

    // The default filter spans the whole day from 00:00 to 23:59, allows 10 miles, and turns every
    // category flag on.
    filterStartTime = makeTime(0, 0);
    filterEndTime = makeTime(23, 59);
    filterDistance = 10.0;
    // Each flag's index is its category's index.
    filterCategories.assign(categories.size(), true);
}

void EventViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    reloadEventList();
}

EventFilterValues EventViewController::filterValues() const
{
    return {filterStartTime, filterEndTime, filterDistance, filterCategories};
}

void EventViewController::reloadEventList()
{
    // nextSort is the picker's last selected row, even when Done was never pressed.
    myEvents = filterAndSortEvents(eventList(), filterValues(), nextSort);
    postTableReload();
}

void EventViewController::postTableReload()
{
    // The block holds a shared pointer so the controller lives until the queued reload runs.
    // shared_from_this requires this controller to be owned by a shared_ptr.
    auto self = std::static_pointer_cast<EventViewController>(shared_from_this());
    platform::dispatchMainAsync([self] { self->tableView->reloadData(); });
}

std::int64_t EventViewController::numberOfRowsInSection(ui::TableView&, std::int64_t)
{
    return static_cast<std::int64_t>(myEvents.size());
}

ui::TableViewCell& EventViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto& cell = table.dequeueReusableCell<EventCell>(EventCell::reuseIdentifier, indexPath);
    // at() throws if the table asks for a row the list no longer has.
    const EventRef& event = myEvents.at(static_cast<std::size_t>(indexPath.row));
    cell.eventNameLabel->set_text(event->title);
    cell.eventTimeLabel->set_text(timeText(event->startTime));
    // The end label always starts with " to ". For example, 11:00 AM and 1:00 PM give "11:00 AM"
    // and " to 1:00 PM".
    cell.eventEndTimeLabel->set_text(" to " + timeText(event->endTime));
    cell.eventDistanceLabel->set_text(decimalText(event->distance) + " mi");
    cell.eventTypeLabel->set_text(event->type);
    cell.eventNumPeopleLabel->set_text("People: " + std::to_string(event->people));
    cell.eventAddressLabel->set_text(event->address);
    ui::setImageNamed(*cell.eventPhotoImage, event->photolink);
    return cell;
}

std::int64_t EventViewController::numberOfComponentsInPickerView(ui::PickerView&) { return 1; }

std::int64_t EventViewController::numberOfRowsInComponent(ui::PickerView&, std::int64_t)
{
    return static_cast<std::int64_t>(sortPickerData.size());
}

std::optional<ui::AttributedString> EventViewController::attributedTitleForRow(ui::PickerView&, std::int64_t row,
                                                                               std::int64_t)
{
    // Rows outside the three titles get no title.
    if (row < 0 || row >= static_cast<std::int64_t>(sortPickerData.size()))
        return std::nullopt;
    return ui::AttributedString{sortPickerData[static_cast<std::size_t>(row)], ui::Color::whiteColor()};
}

void EventViewController::didSelectRow(ui::PickerView&, std::int64_t row, std::int64_t)
{
    // This only records the choice; the list changes on Done or on the next reload.
    nextSort = row;
}

void EventViewController::sortButtonPressed()
{
    // Sort disables itself while it may hold the keyboard focus, which would
    // then go nowhere: the focus moves first to the picker's chosen row.
    ui::setHidden(sortPicker->widget(), false);
    sortPicker->becomeFirstResponder();
    sortButton->setEnabled(false);
    filterButton->setEnabled(false);
    // The list is dimmed to 0.1 and blocked from input while the picker is open, so no row can be
    // opened with a sort still pending.
    ui::setAlpha(tableView->listView(), 0.1);
    ui::setUserInteractionEnabled(tableView->listView(), false);
    ui::setHidden(sortPicker->widget(), false);
    sortPicker->setShowsSelectionIndicator(true);
    ui::setHidden(*doneSortButton, false);
}

void EventViewController::doneSortButtonPressed()
{
    // The list as shown is re-sorted, not filtered again: ties keep the shown order.
    sortEvents(myEvents, nextSort);
    // The reload is posted to the main queue, not run in this call.
    postTableReload();
    ui::setHidden(*doneSortButton, true);
    ui::setHidden(sortPicker->widget(), true);
    sortPicker->setShowsSelectionIndicator(false);
    ui::setAlpha(tableView->listView(), 1.0);
    ui::setUserInteractionEnabled(tableView->listView(), true);
    sortButton->setEnabled(true);
    filterButton->setEnabled(true);
    // Done has gone with the picker: the keyboard goes back to where it came from.
    sortButton->button().grab_focus();
}

void EventViewController::selectRandEvent(const ui::Sender& sender)
{
    // With nothing listed there is nothing to pick: the tap is ignored.
    if (myEvents.empty())
        return;
    // The flag is set before the segue because prepareForSegue runs inside
    // performSegueWithIdentifier. If no segue happens, clearing it stops a later cell tap from
    // being taken as a random pick.
    randomEventFlag = true;
    if (!performSegueWithIdentifier("DetailSegue", sender))
        randomEventFlag = false;
}

void EventViewController::prepareForSegue(ui::Segue& segue, const ui::Sender& sender)
{
    if (segue.hasIdentifier("FilterSegue")) {
        if (auto filter = ui::handOverDestination<FilterViewController>(segue)) {
            filter->startTime = filterStartTime;
            filter->endTime = filterEndTime;
            filter->distance = filterDistance;
            filter->categories = filterCategories;
        }
        return;
    }
    if (segue.hasIdentifier("toAddNewEvent")) {
        if (auto form = ui::handOverDestination<AddNewEventController>(segue))
            form->delegate = std::static_pointer_cast<EventViewController>(shared_from_this());
        return;
    }
    if (segue.hasIdentifier("EventsMapSegue")) {
        if (auto map = ui::handOverDestination<MapViewController>(segue)) {
            // The map gets the list exactly as filtered and sorted here.
            map->events = myEvents;
            map->route = false;
        }
        return;
    }
    if (!segue.hasIdentifier("DetailSegue"))
        return;
    auto destination = ui::handOverDestination<EventDetailViewController>(segue);
    // In the random case the flag is cleared on every path, even when no detail screen was handed
    // over.
    if (randomEventFlag) {
        if (!myEvents.empty() && destination)
            destination->setDetailEvent(myEvents[uniformBelow(myEvents.size())]);
        randomEventFlag = false;
        return;
    }
    // Otherwise the sender must be a table cell; any other sender leaves the detail screen with
    // its new empty event.
    auto* cell = ui::senderAs<ui::TableViewCell>(sender);
    if (!cell)
        return;
    if (auto indexPath = tableView->indexPathForCell(*cell)) {
        const auto row = static_cast<std::size_t>(indexPath->row);
        if (destination && row < myEvents.size())
            destination->setDetailEvent(myEvents[row]);
        // The row is deselected after the handover, whether or not an event was passed.
        tableView->deselectRowAtIndexPath(*indexPath, true);
    }
}

void EventViewController::saveSettingView(ui::Segue& segue)
{
    // An unwind from any source other than the filter screen changes nothing.
    auto filter = segue.sourceAs<FilterViewController>();
    if (!filter)
        return;
    // All four values are copied before one rebuild, so the list applies them together.
    filterDistance = filter->distance;
    filterCategories = filter->categories;
    filterStartTime = filter->startTime;
    filterEndTime = filter->endTime;
    reloadEventList();
}

void EventViewController::cancelSettingView(ui::Segue& segue) { (void)segue; }

void EventViewController::didPostEvent(AddNewEventController& controller, const EventRef& event)
{
    (void)event;
    // The event argument is not used here; the list is rebuilt from the store by reloadEventList
    // when it appears again.
    if (ui::NavigationController* navigation = controller.navigationController())
        navigation->popViewControllerAnimated(true);
}

}  // namespace vantelo
