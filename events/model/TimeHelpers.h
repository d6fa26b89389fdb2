#pragma once

#include <cstdint>
#include <string>

namespace vantelo {

// An instant, in milliseconds since the Unix epoch (ICU's UDate). Times of day
// are instants on one fixed reference day in the device's time zone, so
// comparing two of them compares their times of day.
struct Date {
    double millis = 0.0;
};

// The time of day hour:minute on the reference day (current calendar and time zone).
Date makeTime(std::int64_t hour, std::int64_t minute);

// "h:mm a" in the current locale, e.g. "11:00 AM".
std::string formatTime(const Date& date);

// The locale's short time style without a date, as the pickers' labels show it
// (en_US: "11:00\u202FAM", de_DE: "11:00").
std::string shortTimeText(const Date& date);

// Hour (0-23) and minute of a date in the device's time zone.
int hourOf(const Date& date);
int minuteOf(const Date& date);
// The same day as `day`, at hour:minute. Time pickers change only the time of
// day, never the day, so the filter window keeps working.
Date withTimeOfDay(const Date& day, int hour, int minute);

// Inline: the list filter compares two dates per event.
inline bool operator<(const Date& a, const Date& b) { return a.millis < b.millis; }
inline bool operator<=(const Date& a, const Date& b) { return &a == &b || a.millis <= b.millis; }
inline bool operator>=(const Date& a, const Date& b) { return &a == &b || a.millis >= b.millis; }
inline bool operator==(const Date& a, const Date& b) { return &a == &b || a.millis == b.millis; }
inline bool operator>(const Date& a, const Date& b) { return a.millis > b.millis; }

}  // namespace vantelo
