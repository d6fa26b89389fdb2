/*
 * Checks timeSpanText: with both times present it joins the two formatted times with " - " in the
 * given order, with one present it gives that time alone, and with neither it gives an empty
 * string.
 */
#include "events/model/TimeSpanText.h"

#include <gtest/gtest.h>

#include <optional>

namespace vantelo {
namespace {

TEST(TimeSpanText, BothTimesOrWhicheverIsThere)
{
    struct Case {
        std::optional<Date> start;
        std::optional<Date> end;
        const char* text;
    };
    const Case cases[] = {
        {makeTime(11, 0), makeTime(13, 0), "11:00 AM - 1:00 PM"},
        {makeTime(0, 0), makeTime(23, 59), "12:00 AM - 11:59 PM"},
        // The pattern's own order, even for a span that ends before it starts.
        {makeTime(21, 5), makeTime(9, 30), "9:05 PM - 9:30 AM"},
        {makeTime(11, 0), std::nullopt, "11:00 AM"},
        {std::nullopt, makeTime(13, 0), "1:00 PM"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Failures carry the expected text, since the cases have no other name.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(timeSpanText(c.start, c.end), c.text);
    }
}

}  // namespace
}  // namespace vantelo
