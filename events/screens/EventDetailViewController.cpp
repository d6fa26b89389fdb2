/*
 * Shows one event's details and its comments, newest first. The constructor starts with a new
 * event from makeEvent, so detailEvent always refers to an event. setDetailEvent replaces it only
 * with a non-empty reference, and a presenting screen must call it before viewDidLoad, which fills
 * the labels once. connectOutlets looks up the widgets and makes the place-buttons row follow its
 * two buttons' visibility. The table reads the comments from detailEvent each time it asks, and
 * prepareForSegue records detailEvent as currentEvent before it passes the event to the map or
 * directions screen.
 */
#include "events/screens/EventDetailViewController.h"

#include "events/model/EventStore.h"
#include "events/model/NumberText.h"
#include "events/model/TimeSpanText.h"
#include "events/screens/commentCell.h"
#include "map/screens/DirectionsDetails.h"
#include "map/screens/MapViewController.h"
#include "platform/Log.h"
#include "platform/ui/View.h"

namespace vantelo {

EventDetailViewController::EventDetailViewController() : detailEvent(makeEvent()) {}

void EventDetailViewController::setDetailEvent(EventRef event)
{
    if (event)
        detailEvent = std::move(event);
}

void EventDetailViewController::connectOutlets(ui::Scene& scene)
{
    eventNameLabel = scene.widget<Gtk::Label>("eventNameLabel");
    eventTimeLabel = scene.widget<Gtk::Label>("eventTimeLabel");
    eventDistanceLabel = scene.widget<Gtk::Label>("eventDistanceLabel");
    eventAddressLabel = scene.widget<Gtk::Label>("eventAddressLabel");
    eventDescriptionLabel = scene.widget<Gtk::Label>("eventDescriptionLabel");
    tableView = &scene.tableView("tableView");
    newEventButton = &scene.barButtonItem("newEventButton");

    // The row of the map and directions buttons takes room only while one of
    // them is shown: the screens they open show them once they exist.
    auto* placeButtons = scene.widget<Gtk::Widget>("placeButtons");
    auto* mapButton = scene.widget<Gtk::Widget>("mapButton");
    auto* directionsButton = scene.widget<Gtk::Widget>("directionsButton");
    // The lambda holds the raw widget pointers and runs on every visibility change of either
    // button, so the row hides only when both buttons are hidden.
    auto followButtons = [placeButtons, mapButton, directionsButton] {
        placeButtons->set_visible(mapButton->get_visible() || directionsButton->get_visible());
    };
    mapButton->property_visible().signal_changed().connect(followButtons);
    directionsButton->property_visible().signal_changed().connect(followButtons);
    // signal_changed fires only on later changes, so this call sets the row's starting state;
    // without it the row would keep the scene's own visibility until a button changed.
    followButtons();
}

void EventDetailViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    newEventButton->setTintColor(ui::Color::whiteColor());
    eventNameLabel->set_text(detailEvent->title);
    eventDistanceLabel->set_text(decimalText(detailEvent->distance) + " mi");
    eventTimeLabel->set_text(timeSpanText(detailEvent->startTime, detailEvent->endTime));
    eventAddressLabel->set_text(detailEvent->address);
    eventDescriptionLabel->set_text(detailEvent->description);
}

std::int64_t EventDetailViewController::numberOfRowsInSection(ui::TableView&, std::int64_t)
{
    return static_cast<std::int64_t>(detailEvent->comments.size());
}

ui::TableViewCell& EventDetailViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& indexPath)
{
    auto& cell = table.dequeueReusableCell<commentCell>(commentCell::reuseIdentifier, indexPath);
    platform::printLine(detailEvent->title);
    // Newest first: comments are appended, so row 0 is the last one.
    const auto& comments = detailEvent->comments;
    // For example, with 3 comments, row 0 reads index 2 and row 2 reads index 0; at() throws if
    // the table asks for a row past the comment count.
    const CommentRef& shown = comments.at(comments.size() - 1 - static_cast<std::size_t>(indexPath.row));
    ui::setImageNamed(*cell.picture, shown->photo);
    cell.comment->set_text(shown->text);
    return cell;
}

void EventDetailViewController::prepareForSegue(ui::Segue& segue, const ui::Sender& sender)
{
    (void)sender;
    // This is set before any identifier is checked, so every segue out, including those handled
    // below by nothing, leaves this event as currentEvent.
    currentEvent() = detailEvent;
    platform::printLine(currentEvent()->title);
    if (segue.hasIdentifier("DetailMapSegue")) {
        if (auto map = ui::handOverDestination<MapViewController>(segue)) {
            // The map gets a one-event list holding the same shared event, with route turned off.
            map->events = {detailEvent};
            map->route = false;
        }
        return;
    }
    if (segue.hasIdentifier("DirectionsSegue")) {
        // This passes the label's text, which viewDidLoad filled from detailEvent->address.
        if (auto directions = ui::handOverDestination<DirectionsDetails>(segue))
            directions->address = eventAddressLabel->get_text();
        return;
    }
    // Any other segue, the check-in's included, hands nothing more: the
    // check-in works on currentEvent.
}

}  // namespace vantelo
