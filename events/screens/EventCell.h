#pragma once

#include "platform/ui/TableView.h"

#include <gtkmm/label.h>
#include <gtkmm/picture.h>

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

protected:
    void connectOutlets(const Glib::RefPtr<Gtk::Builder>& builder) override;
};

}  // namespace vantelo
