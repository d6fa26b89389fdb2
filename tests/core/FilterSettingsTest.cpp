/*
 * Tests the filter screen's rules that need no GTK: the values of a first load, how absent values
 * handed in are filled from them, how a tapped category changes its flag, and which inline time
 * pickers a tap on a row opens or closes. Each test runs a table of cases, labelled for failures
 * with SCOPED_TRACE.
 */
#include "events/model/FilterSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vantelo {
namespace {

using Flags = std::vector<bool>;

TEST(FilterSettings, FirstLoadFilterAdmitsTheWholeDayWithinTenMiles)
{
    const EventFilterValues filter = firstLoadFilterValues();
    EXPECT_EQ(filter.startTime, makeTime(0, 0));
    EXPECT_EQ(filter.endTime, makeTime(23, 59));
    EXPECT_EQ(filter.distance, 10.0);
    EXPECT_EQ(filter.categories, Flags(7, true));
}

// Only absent values are replaced: a distance of 0.0 and seven flags all off are kept. A short
// flag list is padded with true up to seven entries and a long one is cut to seven.
TEST(FilterSettings, MissingHandedInValuesComeFromTheFirstLoadFilter)
{
    const Date oneOClock = makeTime(13, 0);
    const Date halfPastTwo = makeTime(14, 30);
    struct Case {
        const char* name;
        EventFilterValues handedIn;
        EventFilterValues shown;
    };
    const Case cases[] = {
        {"complete", {oneOClock, halfPastTwo, 2.5, Flags{false, true, false, true, false, true, false}},
         {oneOClock, halfPastTwo, 2.5, Flags{false, true, false, true, false, true, false}}},
        {"nothing", {}, {makeTime(0, 0), makeTime(23, 59), 10.0, Flags(7, true)}},
        {"no times", {std::nullopt, std::nullopt, 0.0, Flags(7, false)},
         {makeTime(0, 0), makeTime(23, 59), 0.0, Flags(7, false)}},
        {"no distance", {oneOClock, halfPastTwo, std::nullopt, Flags(7, true)},
         {oneOClock, halfPastTwo, 10.0, Flags(7, true)}},
        {"short flags", {oneOClock, halfPastTwo, 1.0, Flags{false, false}},
         {oneOClock, halfPastTwo, 1.0, Flags{false, false, true, true, true, true, true}}},
        {"long flags", {oneOClock, halfPastTwo, 1.0, Flags{false, false, false, false, false, false, false, true}},
         {oneOClock, halfPastTwo, 1.0, Flags(7, false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EventFilterValues shown = withFirstLoadFallbacks(c.handedIn);
        EXPECT_EQ(shown.startTime, c.shown.startTime);
        EXPECT_EQ(shown.endTime, c.shown.endTime);
        EXPECT_EQ(shown.distance, c.shown.distance);
        EXPECT_EQ(shown.categories, c.shown.categories);
    }
}

// A flag changes only in a list of exactly seven with a tag from 0 to 6; the result still reports
// a change when the flag already had that value, and lists of three, none or eight entries stay as
// they were.
TEST(FilterSettings, OnlyTheTaggedCategoryOfACompleteListChanges)
{
    struct Case {
        Flags before;
        std::int64_t tag;
        bool on;
        bool changed;
        Flags after;
    };
    const Flags all(7, true);
    const Case cases[] = {
        {all, 0, false, true, {false, true, true, true, true, true, true}},
        {all, 6, false, true, {true, true, true, true, true, true, false}},
        {Flags(7, false), 3, true, true, {false, false, false, true, false, false, false}},
        {all, 2, true, true, all},
        {all, -1, false, false, all},
        {all, 7, false, false, all},
        {all, 1000, false, false, all},
        {Flags{true, true, true}, 1, false, false, Flags{true, true, true}},
        {Flags{}, 0, true, false, Flags{}},
        {Flags(8, true), 7, false, false, Flags(8, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tag " << c.tag << " of " << c.before.size());
        Flags flags = c.before;
        EXPECT_EQ(setCategoryFlag(flags, c.tag, c.on), c.changed);
        EXPECT_EQ(flags, c.after);
    }
}

// The toggles are listed in the order applied: a tap on the start row toggles the start picker and
// then closes an open end picker, and the end row does the same the other way round. A picker's
// own row closes that picker, and any other row closes whichever pickers are open.
TEST(FilterSettings, ATapOpensAtMostOnePicker)
{
    using enum InlinePicker;
    using Toggles = std::vector<InlinePicker>;
    struct Case {
        std::int64_t section;
        std::int64_t row;
        bool startHidden;
        bool endHidden;
        Toggles toggles;
    };
    const Case cases[] = {
        {0, 0, true, true, {start}},        // opens the start picker
        {0, 0, false, true, {start}},       // a second tap closes it
        {0, 0, true, false, {start, end}},  // opens it and closes the end picker
        {0, 2, true, true, {end}},
        {0, 2, true, false, {end}},
        {0, 2, false, true, {end, start}},
        {0, 1, false, true, {start}},  // a picker's own row closes it too
        {0, 4, true, false, {end}},
        {1, 0, false, true, {start}},  // the distance row
        {1, 0, true, true, {}},
        {2, 0, false, false, {start, end}},  // a category row
        {2, 2, true, true, {}},              // row 2 of another section is no time row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.section << "." << c.row << " start hidden " << c.startHidden
                                          << ", end hidden " << c.endHidden);
        EXPECT_EQ(pickerTogglesForTap(c.section, c.row, c.startHidden, c.endHidden), c.toggles);
    }

    // The new-event form keeps its time rows in section 1.
    const Case inSectionOne[] = {
        {1, 0, true, false, {start, end}},
        {1, 2, false, true, {end, start}},
        {1, 1, false, true, {start}},
        {0, 0, true, true, {}},  // the title row
        {0, 2, false, true, {start}},
    };
    for (const Case& c : inSectionOne) {
        SCOPED_TRACE(::testing::Message() << "time section 1, " << c.section << "." << c.row);
        // The fifth argument names the section of the time rows; the first table leaves it out and
        // uses section 0.
        EXPECT_EQ(pickerTogglesForTap(c.section, c.row, c.startHidden, c.endHidden, 1), c.toggles);
    }
}

}  // namespace
}  // namespace vantelo
