#pragma once

#include "events/model/TimeHelpers.h"
#include "platform/ClockStyle.h"
#include "platform/ui/SceneAdapter.h"

#include <gtkmm/box.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/togglebutton.h>

#include <string>

namespace vantelo::ui {

// A time-of-day picker built into a box of the scene: hour and minute spin
// buttons, and AM and PM buttons when the locale keeps a 12-hour clock. The
// user changes only the time of day: the date keeps the day it was given.
// Keyboard: Tab moves between the fields, arrow keys and Page Up/Down change
// a number (or type it), Space picks AM or PM.
class DatePicker : public SceneAdapter {
public:
    explicit DatePicker(Gtk::Box& container);

    Gtk::Box& widget() { return container_; }

    // makeTime(0, 0) until a date is set.
    Date date() const { return date_; }
    // From code: the value-changed action does not run. The date is kept as
    // given (seconds included) until the user changes the time.
    void setDate(const Date& date, bool animated = false);

    // An ICU locale id ("de_DE"); empty, as at first, for the user's locale.
    void setLocale(const std::string& localeId);
    const std::string& locale() const { return localeId_; }
    bool usesTwelveHourClock() const { return clock_.twelveHour; }

    // Names the fields for assistive technology after the picker ("Start
    // time" gives "Start time hour", "Start time minute"); "Hour" and
    // "Minute" by themselves until then.
    void setAccessibilityLabel(const std::string& label);

    // Runs when the user changes the time, with the picker as sender.
    sigc::signal<void(DatePicker&)>& signalValueChanged() { return valueChanged_; }

    // The fields a person uses.
    Gtk::SpinButton& hourField() { return *hour_; }
    Gtk::SpinButton& minuteField() { return *minute_; }
    Gtk::ToggleButton& amButton() { return *am_; }
    Gtk::ToggleButton& pmButton() { return *pm_; }

private:
    void applyClock();
    void showDate();
    bool writeHour();
    void userChanged();

    Gtk::Box& container_;
    Gtk::SpinButton* hour_ = nullptr;
    Gtk::SpinButton* minute_ = nullptr;
    Gtk::Box* marker_ = nullptr;
    Gtk::ToggleButton* am_ = nullptr;
    Gtk::ToggleButton* pm_ = nullptr;
    std::string localeId_;
    platform::ClockStyle clock_;
    Date date_;
    bool settingFromCode_ = false;
    sigc::signal<void(DatePicker&)> valueChanged_;
};

}  // namespace vantelo::ui
