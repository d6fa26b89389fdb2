#pragma once

#include "platform/ui/SceneAdapter.h"

#include <gtkmm/switch.h>

#include <cstdint>

namespace vantelo::ui {

// An on/off switch of a scene with an integer tag, so that several switches
// can share one action that tells them apart by the sender's tag.
class Switch : public SceneAdapter {
public:
    explicit Switch(Gtk::Switch& control);

    Gtk::Switch& widget() { return control_; }

    bool isOn() const { return control_.get_active(); }
    // From code: the value-changed action does not run.
    void setOn(bool on, bool animated = false);

    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }

    // Runs when the user turns the switch, with the switch as sender.
    sigc::signal<void(Switch&)>& signalValueChanged() { return valueChanged_; }

private:
    void activeChanged();

    Gtk::Switch& control_;
    std::int64_t tag_ = 0;
    bool settingFromCode_ = false;
    sigc::signal<void(Switch&)> valueChanged_;
};

}  // namespace vantelo::ui
