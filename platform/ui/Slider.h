#pragma once

#include "platform/ui/SceneAdapter.h"

#include <gtkmm/scale.h>

namespace vantelo::ui {

// A horizontal slider of a scene whose value is a single-precision float.
// The range comes from the scale's adjustment in the scene file (or the
// setters); the value always lies within it. The slider is continuous: a drag
// gives any value of the range, arrow keys step by the adjustment's step and
// Page Up/Down by its page, Home and End go to the ends.
class Slider : public SceneAdapter {
public:
    explicit Slider(Gtk::Scale& scale);

    Gtk::Scale& widget() { return scale_; }

    // The value, narrowed to single precision.
    float value() const;
    // Takes the value clamped to the range: one outside it is held, and shown,
    // at the nearest end. From code: the value-changed action does not run.
    void setValue(float value, bool animated = false);

    float minimumValue() const;
    float maximumValue() const;
    // A new end clamps the value into the new range.
    void setMinimumValue(float minimum);
    void setMaximumValue(float maximum);

    // Runs when the user moves the slider (pointer or keys), with the slider
    // as sender, once per change of value.
    sigc::signal<void(Slider&)>& signalValueChanged() { return valueChanged_; }

private:
    void adjustmentChanged();
    void setRange(double minimum, double maximum);

    Gtk::Scale& scale_;
    bool settingFromCode_ = false;
    sigc::signal<void(Slider&)> valueChanged_;
};

}  // namespace vantelo::ui
