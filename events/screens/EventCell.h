#pragma once

#include "platform/ui/TableView.h"

#include <gtkmm/label.h>
#include <gtkmm/picture.h>

#include <string>

namespace vantelo {

// A row of the event list. It holds no logic: the list screen fills it.
class EventCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "My Event Cell";

    Gtk::Label* eventNameLabel = nullptr;
    Gtk::Label* eventTimeLabel = nullptr;
    Gtk::Label* eventEndTimeLabel = nullptr;
    Gtk::Label* eventDistanceLabel = nullptr;
    Gtk::Label* eventTypeLabel = nullptr;
    Gtk::Label* eventNumPeopleLabel = nullptr;
    Gtk::Label* eventAddressLabel = nullptr;
    Gtk::Picture* eventPhotoImage = nullptr;

    static ui::CellPrototype prototype();

    // What the row shows, in one phrase per item: the title, the time span
    // ("11:00 AM to 1:00 PM"), distance, category, people and address.
    std::string accessibilityLabel() const override;

protected:
    void connectOutlets(const Glib::RefPtr<Gtk::Builder>& builder) override;
};

}  // namespace vantelo
