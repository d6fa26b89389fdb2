/*
 * Describes the comment row: its prototype pairs the reuse identifier and UI file with a factory,
 * and connectOutlets looks up its picture and label.
 */
#include "events/screens/commentCell.h"

#include "platform/ui/Builder.h"

namespace vantelo {

ui::CellPrototype commentCell::prototype()
{
    return {reuseIdentifier, "commentCell.ui", {}, [] { return std::make_unique<commentCell>(); }};
}

void commentCell::connectOutlets(const Glib::RefPtr<Gtk::Builder>& builder)
{
    picture = ui::getWidget<Gtk::Picture>(builder, "picture");
    comment = ui::getWidget<Gtk::Label>(builder, "comment");
}

}  // namespace vantelo
