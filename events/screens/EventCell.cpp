#include "events/screens/EventCell.h"

#include "platform/ui/Builder.h"

namespace vantelo {

ui::CellPrototype EventCell::prototype()
{
    return {reuseIdentifier, "EventCell.ui", {}, [] { return std::make_unique<EventCell>(); }};
}

void EventCell::connectOutlets(const Glib::RefPtr<Gtk::Builder>& builder)
{
    eventNameLabel = ui::getWidget<Gtk::Label>(builder, "eventNameLabel");
    eventTimeLabel = ui::getWidget<Gtk::Label>(builder, "eventTimeLabel");
    eventEndTimeLabel = ui::getWidget<Gtk::Label>(builder, "eventEndTimeLabel");
    eventDistanceLabel = ui::getWidget<Gtk::Label>(builder, "eventDistanceLabel");
    eventTypeLabel = ui::getWidget<Gtk::Label>(builder, "eventTypeLabel");
    eventNumPeopleLabel = ui::getWidget<Gtk::Label>(builder, "eventNumPeopleLabel");
    eventAddressLabel = ui::getWidget<Gtk::Label>(builder, "eventAddressLabel");
    eventPhotoImage = ui::getWidget<Gtk::Picture>(builder, "eventPhotoImage");
}

}  // namespace vantelo
