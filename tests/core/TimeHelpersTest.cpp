/*
 * Tests the time-of-day helpers and the number text writers: ordering and equality of the Date
 * values that makeTime builds, reading and replacing the hour and minute, formatting under ICU's
 * default locale and time zone, formatting from several threads at once, and number text that
 * ignores the C locale. DefaultLocale and DefaultZone are scope guards that change ICU's
 * process-wide defaults for one block and restore the earlier ones when destroyed, so every
 * expectation that depends on a default must sit inside the guard's scope. The number tests switch
 * the C library's LC_NUMERIC themselves and set it back to "C" at the end.
 */
#include "events/model/NumberText.h"
#include "events/model/TimeHelpers.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vantelo {
namespace {

// Sets ICU's default locale for one test and puts the previous one back.
class DefaultLocale {
public:
    // previous_ is copied before setDefault runs, so the destructor can restore exactly what was
    // in force.
    explicit DefaultLocale(const char* name) : previous_(icu::Locale::getDefault())
    {
        UErrorCode status = U_ZERO_ERROR;
        // The status is not checked, so a locale that cannot be set shows up only through the
        // test's own expectations.
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    ~DefaultLocale()
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previous_, status);
    }

private:
    icu::Locale previous_;
};

// Sets ICU's default time zone for one test and puts the previous one back.
class DefaultZone {
public:
    // createDefault gives a copy that previous_ owns, and adoptDefault takes ownership of the
    // newly created zone.
    explicit DefaultZone(const char* id) : previous_(icu::TimeZone::createDefault())
    {
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(id));
    }
    // release() hands the saved zone to ICU, which adopts it, so the unique_ptr must not delete it
    // as well.
    ~DefaultZone() { icu::TimeZone::adoptDefault(previous_.release()); }

private:
    std::unique_ptr<icu::TimeZone> previous_;
};

TEST(TimeHelpers, ComparesTimesOfDay)
{
    EXPECT_TRUE(makeTime(11, 0) < makeTime(13, 0));
    EXPECT_FALSE(makeTime(13, 0) < makeTime(11, 0));
    // Strict less-than is false for equal instants, while <= and >= below are true for them.
    EXPECT_FALSE(makeTime(13, 0) < makeTime(13, 0));
    // Different objects holding the same instant count as equal.
    EXPECT_TRUE(makeTime(13, 0) <= makeTime(13, 0));
    EXPECT_TRUE(makeTime(13, 0) >= makeTime(13, 0));
    EXPECT_TRUE(makeTime(13, 0) == makeTime(13, 0));
    EXPECT_FALSE(makeTime(13, 0) <= makeTime(12, 59));
    EXPECT_FALSE(makeTime(12, 59) >= makeTime(13, 0));
    EXPECT_TRUE(makeTime(13, 1) > makeTime(13, 0));

    // One object compared with itself, beside the separately built equal objects above.
    const Date same = makeTime(9, 30);
    EXPECT_TRUE(same <= same);
    EXPECT_TRUE(same >= same);
    EXPECT_FALSE(same < same);
}

// Walks all 1440 minutes of the day and checks that each is strictly later than the one before,
// later than midnight, and earlier than 23:59.
TEST(TimeHelpers, MidnightIsTheEarliestAndOneMinuteBeforeTheLatest)
{
    const Date earliest = makeTime(0, 0);
    const Date latest = makeTime(23, 59);
    Date previous = earliest;
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute = 0; minute < 60; ++minute) {
            // Midnight is skipped because earliest < earliest would fail.
            if (hour == 0 && minute == 0)
                continue;
            const Date time = makeTime(hour, minute);
            ASSERT_TRUE(earliest < time) << hour << ":" << minute;
            ASSERT_TRUE(previous < time) << hour << ":" << minute;
            // 23:59 is latest itself, so it is left out of the strict check.
            if (hour != 23 || minute != 59) {
                ASSERT_TRUE(time < latest) << hour << ":" << minute;
            }
            previous = time;
        }
    }
    // One fixed reference day: a whole day spans 23 h 59 min.
    EXPECT_EQ(latest.millis - earliest.millis, (23 * 60 + 59) * 60 * 1000.0);
}

TEST(TimeHelpers, ReadsAndChangesTheTimeOfDayOnTheSameDay)
{
    const Date time = makeTime(22, 13);
    EXPECT_EQ(hourOf(time), 22);
    EXPECT_EQ(minuteOf(time), 13);
    // withTimeOfDay keeps the day and replaces only the hour and minute, so 8:00 turned into 22:13
    // equals a freshly made 22:13.
    EXPECT_TRUE(withTimeOfDay(makeTime(8, 0), 22, 13) == time);
    // Moving 23:59 to 0:00 goes back to the start of the same day instead of rolling forward to
    // the next one.
    EXPECT_TRUE(withTimeOfDay(makeTime(23, 59), 0, 0) == makeTime(0, 0));
}

// formatTime's pattern gives an unpadded 12-hour value, a plain space and AM or PM, so midnight
// reads 12:00 AM and 12:05 is already PM.
TEST(TimeHelpers, FormatsWithTheHourMinuteAndMarkerPattern)
{
    const DefaultLocale english("en_US");
    const struct {
        int hour, minute;
        const char* text;
    } cases[] = {
        {11, 0, "11:00 AM"}, {20, 0, "8:00 PM"}, {0, 0, "12:00 AM"},
        {23, 59, "11:59 PM"}, {12, 5, "12:05 PM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTime(makeTime(c.hour, c.minute)), c.text);
}

TEST(TimeHelpers, ShortTimeTextFollowsTheLocale)
{
    {
        const DefaultLocale english("en_US");
        // The en_US short style puts U+202F, a narrow no-break space, before the marker, not an
        // ASCII space.
        EXPECT_EQ(shortTimeText(makeTime(22, 13)), "10:13\u202FPM");
        EXPECT_EQ(shortTimeText(makeTime(11, 0)), "11:00\u202FAM");
    }
    {
        const DefaultLocale german("de_DE");
        // de_DE uses a 24-hour clock with a leading zero, so 8:05 becomes 08:05.
        EXPECT_EQ(shortTimeText(makeTime(22, 13)), "22:13");
        EXPECT_EQ(shortTimeText(makeTime(8, 5)), "08:05");
    }
}

// formatTime keeps its own hour, minute and marker pattern in every locale (Berlin still reads
// 8:00 PM), while shortTimeText follows the locale. The last case repeats the first, so nothing
// left over from the earlier locales or zones may change the output.
TEST(TimeHelpers, FormatsInTheLocaleAndTimeZoneOfTheMoment)
{
    // The same instant reads 2:00 PM in New York, three hours later, and 20:00 in Berlin, nine
    // hours later.
    const Date eleven = makeTime(11, 0);  // in the tests' zone, America/Los_Angeles
    const struct {
        const char* locale;
        const char* zone;
        const char* time;
        const char* shortTime;
    } cases[] = {
        {"en_US", nullptr, "11:00 AM", "11:00\u202FAM"},
        {"en_US", "America/New_York", "2:00 PM", "2:00\u202FPM"},
        {"ko_KR", nullptr, "11:00 \uC624\uC804", "\uC624\uC804 11:00"},
        {"de_DE", "Europe/Berlin", "8:00 PM", "20:00"},
        {"en_US", nullptr, "11:00 AM", "11:00\u202FAM"},
    };
    for (const auto& c : cases) {
        const DefaultLocale locale(c.locale);
        // With no zone, no guard is made and the tests' own zone stays in force. The zone guard is
        // destroyed before the locale guard, in reverse order of creation.
        std::unique_ptr<DefaultZone> zone(c.zone ? new DefaultZone(c.zone) : nullptr);
        EXPECT_EQ(formatTime(eleven), c.time) << c.locale << " " << (c.zone ? c.zone : "");
        EXPECT_EQ(shortTimeText(eleven), c.shortTime) << c.locale << " " << (c.zone ? c.zone : "");
    }
}

TEST(TimeHelpers, FormatsOnSeveralThreadsAtOnce)
{
    const DefaultLocale english("en_US");
    std::vector<std::string> expected;
    std::vector<Date> times;
    for (int hour = 0; hour < 24; ++hour) {
        times.push_back(makeTime(hour, 30));
        // The 12-hour value maps 0 and 12 to 12: hour 0 gives "12:30 AM" and hour 13 gives "1:30
        // PM".
        expected.push_back(std::to_string(hour % 12 == 0 ? 12 : hour % 12) + ":30 " + (hour < 12 ? "AM" : "PM"));
    }
    // One counter per thread, so no thread writes where another does.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < wrong.size(); ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < 2000; ++i) {
                // The t * 7 offset starts each thread at a different hour; thread 3 begins at hour
                // 21 and wraps around through the 24 times.
                const std::size_t hour = (i + t * 7) % times.size();
                if (formatTime(times[hour]) != expected[hour])
                    ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// decimalText writes at most 15 significant digits and adds ".0" when the result has no point or
// exponent. At that precision 0.1 + 0.2 reads 0.3, one third shows fifteen threes, and large or
// small values take printf's two-digit exponent form.
TEST(NumberText, WritesFifteenSignificantDigitsWithAPoint)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.1, "1.1"},
        {10, "10.0"},
        {0, "0.0"},
        {5.3, "5.3"},
        {0.2, "0.2"},
        {0.1 + 0.2, "0.3"},
        {1e20, "1e+20"},
        {1e-7, "1e-07"},
        {-2.5, "-2.5"},
        {-3, "-3.0"},
        {123456789.0, "123456789.0"},
        {1.0 / 3.0, "0.333333333333333"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimalText(c.value), c.text) << c.value;
    // NaN, like infinity, gets no ".0" suffix.
    EXPECT_EQ(decimalText(std::nan("")), "nan");
}

// setlocale changes the C locale for the whole process, so it is set back to "C" at the end.
TEST(NumberText, IgnoresALocaleWithADecimalComma)
{
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is needed (scripts/install-deps.sh generates it)";
    char probe[16];
    // The probe shows that printf-style formatting now writes a comma, so the checks below would
    // catch any writer that depends on the C locale.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the locale is in force

    EXPECT_EQ(decimalText(1.1), "1.1");
    EXPECT_EQ(decimalText(10), "10.0");
    EXPECT_EQ(decimalText(2.5e-9), "2.5e-09");
    // A float prints at its own precision: 3.46f reads 3.46, not the digits of its double
    // widening.
    EXPECT_EQ(floatText(3.46f), "3.46");
    EXPECT_EQ(floatText(1.0e7f), "1e+07");
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
}  // namespace vantelo
