#pragma once

#include "platform/ui/SceneAdapter.h"
#include "platform/ui/View.h"

#include <gtkmm/button.h>

#include <optional>

namespace vantelo::ui {

// A button of a scene's navigation bar (the scene file's "leftBarItems" and
// "rightBarItems" boxes hold them).
class BarButtonItem : public SceneAdapter {
public:
    explicit BarButtonItem(Gtk::Button& button) : button_(button) {}

    Gtk::Button& button() { return button_; }
    Glib::SignalProxy<void()> signalClicked() { return button_.signal_clicked(); }

    void setEnabled(bool enabled) { button_.set_sensitive(enabled); }
    bool isEnabled() const { return button_.get_sensitive(); }
    void setHidden(bool hidden) { ui::setHidden(button_, hidden); }
    bool isHidden() const { return ui::isHidden(button_); }
    void setTintColor(const Color& color) { setForegroundColor(button_, color); }
    std::optional<Color> tintColor() const { return foregroundColor(button_); }

private:
    Gtk::Button& button_;
};

}  // namespace vantelo::ui
