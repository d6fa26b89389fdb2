#pragma once

#include "platform/ui/TableView.h"

#include <gtkmm/label.h>
#include <gtkmm/picture.h>

namespace vantelo {

// A row of the details screen's comments. It holds no logic: the details
// screen fills it.
class commentCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "commentCell";

    Gtk::Picture* picture = nullptr;
    Gtk::Label* comment = nullptr;

    static ui::CellPrototype prototype();

protected:
    void connectOutlets(const Glib::RefPtr<Gtk::Builder>& builder) override;
};

}  // namespace vantelo
