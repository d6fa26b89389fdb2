#pragma once

#include "events/model/Event.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <gtkmm/label.h>

#include <cstdint>

namespace vantelo {

// The details of one event with its comments, newest first. The presenting
// screen hands the event over in its prepare step ("DetailSegue" from the
// list, "SeeEventDetails" from a map marker, "backToDetails" from a check-in);
// every segue out makes it the app's currentEvent first.
class EventDetailViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    EventDetailViewController();

    // The event shown: the very object of the store or of the map marker, so
    // that new comments, people and coordinates show everywhere. A new empty
    // event until a presenting screen sets it, before the view loads.
    EventRef detailEvent;
    // An absent event keeps the one the screen has.
    void setDetailEvent(EventRef event);

    // Outlets: absent until the scene loads.
    Gtk::Label* eventNameLabel = nullptr;
    Gtk::Label* eventTimeLabel = nullptr;
    Gtk::Label* eventDistanceLabel = nullptr;
    // Its text is what "DirectionsSegue" hands on.
    Gtk::Label* eventAddressLabel = nullptr;
    Gtk::Label* eventDescriptionLabel = nullptr;
    ui::TableView* tableView = nullptr;
    // The check-in button.
    ui::BarButtonItem* newEventButton = nullptr;

    // Fills the labels, once: the screen never switches to another event.
    void viewDidLoad() override;
    void prepareForSegue(ui::Segue& segue, const ui::Sender& sender) override;

    // The comments, read from detailEvent each time the table asks.
    std::int64_t numberOfRowsInSection(ui::TableView& table, std::int64_t section) override;
    ui::TableViewCell& cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

protected:
    void connectOutlets(ui::Scene& scene) override;
};

}  // namespace vantelo
