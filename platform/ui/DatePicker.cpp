/*
 * Builds a time-of-day picker inside the given box: hour and minute spin buttons, a colon and an
 * AM/PM toggle pair. The locale's clock style sets the hour range, hour padding, marker labels and
 * marker position. showDate writes date_ into the fields, with settingFromCode_ raised so that
 * userChanged ignores those writes. Edits by the user rebuild date_ from the fields and emit
 * valueChanged_.
 */
#include "platform/ui/DatePicker.h"

#include "platform/ui/View.h"

#include <gtkmm/label.h>

#include <fmt/format.h>

namespace vantelo::ui {

namespace {

Gtk::SpinButton* makeField()
{
    // Wrapping lets 59 step on to 0. IF_VALID ignores typed values outside the range. A page step
    // moves 5.
    auto* field = Gtk::make_managed<Gtk::SpinButton>();
    field->set_orientation(Gtk::Orientation::VERTICAL);
    field->set_numeric(true);
    field->set_wrap(true);
    field->set_digits(0);
    field->set_increments(1, 5);
    field->set_width_chars(2);
    field->set_update_policy(Gtk::SpinButton::UpdatePolicy::IF_VALID);
    field->set_valign(Gtk::Align::CENTER);
    return field;
}

void writeNumber(Gtk::SpinButton& field, bool twoDigits)
{
    const int value = field.get_value_as_int();
    // With two digits, 7 is shown as "07".
    field.set_text(twoDigits ? fmt::format("{:02}", value) : fmt::format("{}", value));
}

}  // namespace

DatePicker::DatePicker(Gtk::Box& container) : container_(container), date_(makeTime(0, 0))
{
    container_.add_css_class("time-picker");
    container_.set_spacing(6);

    hour_ = makeField();
    minute_ = makeField();
    minute_->set_range(0, 59);
    // Connected before the default handler (false), and returning true, so GTK does not rewrite
    // the text with its own formatting.
    hour_->signal_output().connect(sigc::mem_fun(*this, &DatePicker::writeHour), false);
    minute_->signal_output().connect(
        [minute = minute_] {
            writeNumber(*minute, true);
            return true;
        },
        false);

    auto* separator = Gtk::make_managed<Gtk::Label>(":");
    separator->add_css_class("time-separator");
    // Hidden from assistive technology; the two fields carry their own labels.
    gtk_accessible_update_state(GTK_ACCESSIBLE(separator->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);

    marker_ = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    marker_->add_css_class("linked");
    marker_->set_valign(Gtk::Align::CENTER);
    am_ = Gtk::make_managed<Gtk::ToggleButton>();
    pm_ = Gtk::make_managed<Gtk::ToggleButton>();
    // Grouping makes the two toggles exclusive.
    pm_->set_group(*am_);
    marker_->append(*am_);
    marker_->append(*pm_);

    container_.append(*hour_);
    container_.append(*separator);
    container_.append(*minute_);
    container_.append(*marker_);

    hour_->signal_value_changed().connect(sigc::mem_fun(*this, &DatePicker::userChanged));
    minute_->signal_value_changed().connect(sigc::mem_fun(*this, &DatePicker::userChanged));
    // Switching between AM and PM toggles both buttons; PM's alone tells of it once.
    pm_->signal_toggled().connect(sigc::mem_fun(*this, &DatePicker::userChanged));

    // An empty label gives the fields "Hour" and "Minute".
    setAccessibilityLabel({});
    applyClock();
}

void DatePicker::setDate(const Date& date, bool animated)
{
    (void)animated;
    date_ = date;
    showDate();
}

void DatePicker::setLocale(const std::string& localeId)
{
    localeId_ = localeId;
    applyClock();
}

void DatePicker::setAccessibilityLabel(const std::string& label)
{
    ui::setAccessibilityLabel(*hour_, label.empty() ? "Hour" : label + " hour");
    ui::setAccessibilityLabel(*minute_, label.empty() ? "Minute" : label + " minute");
}

void DatePicker::applyClock()
{
    clock_ = platform::clockStyleOfLocale(localeId_);
    // set_range may clamp the current value and emit value-changed; a 24-hour 0 becomes 1 under
    // the 1 to 12 range. The flag keeps that clamp from counting as a user edit.
    settingFromCode_ = true;
    if (clock_.twelveHour)
        hour_->set_range(1, 12);
    else
        hour_->set_range(0, 23);
    settingFromCode_ = false;

    am_->set_label(clock_.amSymbol);
    pm_->set_label(clock_.pmSymbol);
    marker_->set_visible(clock_.twelveHour);
    if (clock_.markerFirst)
        container_.reorder_child_at_start(*marker_);
    else
        container_.reorder_child_after(*marker_, *minute_);
    showDate();
}

void DatePicker::showDate()
{
    const int hour = hourOf(date_);
    settingFromCode_ = true;
    if (clock_.twelveHour) {
        // Hour 0 shows as 12 AM, 12 as 12 PM, and 13 as 1 PM.
        hour_->set_value(hour % 12 == 0 ? 12 : hour % 12);
        (hour >= 12 ? pm_ : am_)->set_active(true);
    } else {
        hour_->set_value(hour);
    }
    minute_->set_value(minuteOf(date_));
    // A new clock may keep the hour's value but not its digits.
    writeHour();
    settingFromCode_ = false;
}

bool DatePicker::writeHour()
{
    writeNumber(*hour_, clock_.paddedHour);
    return true;
}

void DatePicker::userChanged()
{
    if (settingFromCode_)
        return;
    int hour = hour_->get_value_as_int();
    if (clock_.twelveHour)
        hour = hour % 12 + (pm_->get_active() ? 12 : 0);
    date_ = withTimeOfDay(date_, hour, minute_->get_value_as_int());
    valueChanged_.emit(*this);
}

}  // namespace vantelo::ui
