#include "events/model/TimeHelpers.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace vantelo {

namespace {

std::unique_ptr<icu::Calendar> deviceCalendar()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    if (U_FAILURE(status))
        return nullptr;
    return calendar;
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

int fieldOf(const Date& date, UCalendarDateFields field)
{
    auto calendar = deviceCalendar();
    if (!calendar)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(date.millis, status);
    const int value = calendar->get(field, status);
    return U_SUCCESS(status) ? value : 0;
}

}  // namespace

Date makeTime(std::int64_t hour, std::int64_t minute)
{
    auto calendar = deviceCalendar();
    if (!calendar)
        return {};
    // With every other field cleared the calendar falls back to its default
    // day, the same on every call: all times of day share one reference day.
    calendar->clear();
    calendar->set(UCAL_HOUR_OF_DAY, static_cast<int32_t>(hour));
    calendar->set(UCAL_MINUTE, static_cast<int32_t>(minute));
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = calendar->getTime(status);
    return U_SUCCESS(status) ? Date{millis} : Date{};
}

std::string formatTime(const Date& date)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString(u"h:mm a"), icu::Locale::getDefault(),
                                    status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    formatter.format(date.millis, text);
    return toUtf8(text);
}

std::string shortTimeText(const Date& date)
{
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort));
    if (!formatter)
        return {};
    icu::UnicodeString text;
    formatter->format(date.millis, text);
    return toUtf8(text);
}

int hourOf(const Date& date) { return fieldOf(date, UCAL_HOUR_OF_DAY); }
int minuteOf(const Date& date) { return fieldOf(date, UCAL_MINUTE); }

Date withTimeOfDay(const Date& day, int hour, int minute)
{
    auto calendar = deviceCalendar();
    if (!calendar)
        return day;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(day.millis, status);
    calendar->set(UCAL_HOUR_OF_DAY, hour);
    calendar->set(UCAL_MINUTE, minute);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    const UDate millis = calendar->getTime(status);
    return U_SUCCESS(status) ? Date{millis} : day;
}

}  // namespace vantelo
