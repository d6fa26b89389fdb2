#include "events/model/TimeHelpers.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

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

enum class FormatterKind { HourMinuteMarker, ShortTime };

// Making an ICU formatter costs far more than formatting with one, and a list
// formats two times per row it fills. Each thread keeps one formatter per
// kind and locale (ICU formatters are not safe to share between threads);
// the time zone is checked on every use, so results are those of a new
// formatter.
icu::DateFormat* reusedFormatter(FormatterKind kind)
{
    struct Entry {
        FormatterKind kind;
        icu::Locale locale;
        std::unique_ptr<icu::DateFormat> formatter;
    };
    thread_local std::vector<Entry> formatters;

    const icu::Locale& locale = icu::Locale::getDefault();
    auto found = std::find_if(formatters.begin(), formatters.end(),
                              [&](const Entry& entry) { return entry.kind == kind && entry.locale == locale; });
    if (found == formatters.end()) {
        std::unique_ptr<icu::DateFormat> formatter;
        if (kind == FormatterKind::HourMinuteMarker) {
            UErrorCode status = U_ZERO_ERROR;
            formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"h:mm a"), locale, status);
            if (U_FAILURE(status))
                return nullptr;
        } else {
            formatter.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
            if (!formatter)
                return nullptr;
        }
        formatters.push_back({kind, locale, std::move(formatter)});
        found = std::prev(formatters.end());
    }
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    if (zone && found->formatter->getTimeZone() != *zone)
        found->formatter->adoptTimeZone(zone.release());
    return found->formatter.get();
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
    icu::DateFormat* formatter = reusedFormatter(FormatterKind::HourMinuteMarker);
    if (!formatter)
        return {};
    icu::UnicodeString text;
    formatter->format(date.millis, text);
    return toUtf8(text);
}

std::string shortTimeText(const Date& date)
{
    icu::DateFormat* formatter = reusedFormatter(FormatterKind::ShortTime);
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
