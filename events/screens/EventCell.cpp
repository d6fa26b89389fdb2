/*
 * Describes one event row built from EventCell.ui: prototype supplies the reuse identifier, the
 * layout file and a factory for new cells, connectOutlets binds the labels and the photo from the
 * builder, and accessibilityLabel joins the visible texts for screen readers.
 */
#include "events/screens/EventCell.h"

#include "platform/ui/Builder.h"

namespace vantelo {

ui::CellPrototype EventCell::prototype()
{
    return {reuseIdentifier, "EventCell.ui", {}, [] { return std::make_unique<EventCell>(); }};
}

std::string EventCell::accessibilityLabel() const
{
    // The end label carries its own " to ", so start and end read as one span.
    const std::string timeSpan =
        std::string(eventTimeLabel->get_text()) + std::string(eventEndTimeLabel->get_text());
    std::string label;
    for (const std::string& part :
         {std::string(eventNameLabel->get_text()), timeSpan, std::string(eventDistanceLabel->get_text()),
          std::string(eventTypeLabel->get_text()), std::string(eventNumPeopleLabel->get_text()),
          std::string(eventAddressLabel->get_text())}) {
        // Parts that are empty or only spaces are skipped; the others are trimmed of leading and
        // trailing spaces, so " Food " joins as "Food".
        const auto first = part.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        if (!label.empty())
            label += ", ";
        // find_last_not_of cannot fail here because a non-space was already found, so the length
        // is at least 1.
        label.append(part, first, part.find_last_not_of(' ') - first + 1);
    }
    return label;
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
