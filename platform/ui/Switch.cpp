#include "platform/ui/Switch.h"

namespace vantelo::ui {

Switch::Switch(Gtk::Switch& control) : control_(control)
{
    // A tap or the keyboard turns the switch through "active" as well, after
    // the toggle animation; code that sets it is told apart by the flag.
    control_.property_active().signal_changed().connect(sigc::mem_fun(*this, &Switch::activeChanged));
}

void Switch::activeChanged()
{
    if (!settingFromCode_)
        valueChanged_.emit(*this);
}

void Switch::setOn(bool on, bool animated)
{
    (void)animated;
    settingFromCode_ = true;
    control_.set_active(on);
    settingFromCode_ = false;
}

}  // namespace vantelo::ui
