#include "platform/ui/Slider.h"

#include <gtkmm/adjustment.h>

#include <algorithm>

namespace vantelo::ui {

Slider::Slider(Gtk::Scale& scale) : scale_(scale)
{
    // GtkScale rounds a dragged value to its displayed digits; the slider we
    // stand in for keeps whatever the finger gives.
    scale_.set_round_digits(-1);
    scale_.get_adjustment()->signal_value_changed().connect(sigc::mem_fun(*this, &Slider::adjustmentChanged));
}

float Slider::value() const { return static_cast<float>(scale_.get_adjustment()->get_value()); }

float Slider::minimumValue() const { return static_cast<float>(scale_.get_adjustment()->get_lower()); }

float Slider::maximumValue() const { return static_cast<float>(scale_.get_adjustment()->get_upper()); }

void Slider::setValue(float value, bool animated)
{
    (void)animated;
    const float held = std::clamp(value, minimumValue(), std::max(minimumValue(), maximumValue()));
    settingFromCode_ = true;
    // The adjustment holds a double; it holds the float exactly, so value()
    // gives back what was set.
    scale_.get_adjustment()->set_value(static_cast<double>(held));
    settingFromCode_ = false;
}

void Slider::setMinimumValue(float minimum)
{
    setRange(minimum, std::max(static_cast<double>(minimum), scale_.get_adjustment()->get_upper()));
}

void Slider::setMaximumValue(float maximum)
{
    setRange(std::min(static_cast<double>(maximum), scale_.get_adjustment()->get_lower()), maximum);
}

void Slider::setRange(double minimum, double maximum)
{
    const float held = value();
    settingFromCode_ = true;
    scale_.set_range(minimum, maximum);
    settingFromCode_ = false;
    setValue(held);
}

void Slider::adjustmentChanged()
{
    if (!settingFromCode_)
        valueChanged_.emit(*this);
}

}  // namespace vantelo::ui
