/*
 * Tests the event model's filter and sort rules, free of any screen. filterEvents and passesFilter
 * decide which events pass the distance limit, the time window and the category flags; sortEvents
 * orders a list by the comparison orderForSortMode gives for a mode, and filterAndSortEvents must
 * match filtering then sorting. Helpers build the eight sample events, the filter of the first
 * load and single events with chosen times, type and distance. Most checks compare titles; some
 * compare the EventRef handles themselves, so both order and object identity count. The sort tests
 * cover stability, absent and NaN keys, and agreement with std::stable_sort on random lists.
 */
#include "events/model/EventFilter.h"
#include "events/model/SampleCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vantelo {
namespace {

// Each slot of the array holds a new event from makeEvent before fillSampleCatalogue is called on
// it; the vector returned keeps those same handles in catalogue order.
std::vector<EventRef> sampleList()
{
    SampleEvents events;
    for (EventRef& event : events)
        event = makeEvent();
    fillSampleCatalogue(events);
    return {events.begin(), events.end()};
}

// Midnight to 23:59, within 10.0 miles, all seven category flags on: the same values
// FilterSettingsTest expects from firstLoadFilterValues.
EventFilterValues firstLoadFilter()
{
    return {makeTime(0, 0), makeTime(23, 59), 10.0, std::vector<bool>(7, true)};
}

std::vector<std::string> titles(const std::vector<EventRef>& events)
{
    std::vector<std::string> result;
    for (const EventRef& event : events)
        result.push_back(event->title);
    return result;
}

// The defaults, type "Art" and distance 1.0, let the event pass the first-load filter unless a
// test changes a field.
EventRef timedEvent(const std::string& title, Date start, Date end, const std::string& type = "Art",
                    double distance = 1.0)
{
    EventRef event = makeEvent();
    event->title = title;
    event->startTime = start;
    event->endTime = end;
    event->type = type;
    event->distance = distance;
    return event;
}

using Titles = std::vector<std::string>;

// Comparing the handles rather than titles means filtering must hand back the store's own events
// in store order.
TEST(EventFilter, FirstLoadFilterPassesEverySampleAsTheSameObjects)
{
    const std::vector<EventRef> store = sampleList();
    const std::vector<EventRef> shown = filterEvents(store, firstLoadFilter());
    EXPECT_EQ(shown, store);
}

// Mode 0 orders by start time, 1 by distance, 2 by type; modes 3 and -1 have no order and leave
// the filtered list in store order, the order the category test further down shows with two events
// left out.
TEST(EventFilter, SortModesOrderTheSamplesWithTiesInStoreOrder)
{
    const struct {
        std::int64_t mode;
        Titles expected;
    } cases[] = {
        {0, {"Foodtrucks", "Flashmob", "Tea Ceremony", "Free Hugs", "Swing Dancing", "Art Tour",
             "Concert", "Fireworks"}},
        {1, {"Free Hugs", "Flashmob", "Foodtrucks", "Tea Ceremony", "Art Tour", "Swing Dancing",
             "Fireworks", "Concert"}},
        {2, {"Art Tour", "Tea Ceremony", "Swing Dancing", "Foodtrucks", "Concert", "Flashmob",
             "Free Hugs", "Fireworks"}},
        {3, {"Foodtrucks", "Concert", "Flashmob", "Tea Ceremony", "Fireworks", "Art Tour",
             "Free Hugs", "Swing Dancing"}},
        {-1, {"Foodtrucks", "Concert", "Flashmob", "Tea Ceremony", "Fireworks", "Art Tour",
              "Free Hugs", "Swing Dancing"}},
    };
    const std::vector<EventRef> store = sampleList();
    for (const auto& c : cases) {
        std::vector<EventRef> shown = filterEvents(store, firstLoadFilter());
        sortEvents(shown, c.mode);
        EXPECT_EQ(titles(shown), c.expected) << "mode " << c.mode;
        // The combined call must give the same handles in the same order as the two steps apart.
        EXPECT_EQ(filterAndSortEvents(store, firstLoadFilter(), c.mode), shown) << "mode " << c.mode;
    }
}

// Flashmob and Free Hugs share a type; after a distance sort Free Hugs comes first and keeps that
// place through the type sort, while a type sort of store order puts Flashmob first at index 5.
TEST(EventFilter, TypeSortOfAListShownByDistanceKeepsItsOrderForTies)
{
    const std::vector<EventRef> store = sampleList();
    std::vector<EventRef> shown = filterEvents(store, firstLoadFilter());
    sortEvents(shown, 1);
    sortEvents(shown, 2);
    EXPECT_EQ(titles(shown), (Titles{"Art Tour", "Tea Ceremony", "Swing Dancing", "Foodtrucks",
                                     "Concert", "Free Hugs", "Flashmob", "Fireworks"}));

    shown = filterEvents(store, firstLoadFilter());
    sortEvents(shown, 2);
    EXPECT_EQ(shown[5]->title, "Flashmob");
    EXPECT_EQ(shown[6]->title, "Free Hugs");
}

// The limit is inclusive: 1.1 passes and the next double above it, from std::nextafter, fails.
// Without a limit, or with NaN as the limit, no sample passes.
TEST(EventFilter, DistanceAtTheMaximumPassesAndAboveFails)
{
    EventFilterValues filter = firstLoadFilter();
    filter.distance = 1.1;
    const std::vector<EventRef> store = sampleList();
    EXPECT_EQ(titles(filterEvents(store, filter)), (Titles{"Foodtrucks", "Flashmob", "Free Hugs"}));

    const EventRef atMaximum = timedEvent("At", makeTime(12, 0), makeTime(13, 0), "Art", 1.1);
    const EventRef above =
        timedEvent("Above", makeTime(12, 0), makeTime(13, 0), "Art", std::nextafter(1.1, 2.0));
    EXPECT_TRUE(passesFilter(*atMaximum, filter));
    EXPECT_FALSE(passesFilter(*above, filter));

    filter.distance.reset();
    EXPECT_TRUE(filterEvents(store, filter).empty());

    filter.distance = std::nan("");
    EXPECT_TRUE(filterEvents(store, filter).empty());
}

// An event passes only when it starts no earlier than 13:00 and ends no later than 14:30; one
// minute over at either end fails, and so does an event that only overlaps the window.
TEST(EventFilter, AnEventPassesOnlyWhollyInsideTheWindow)
{
    EventFilterValues filter = firstLoadFilter();
    filter.startTime = makeTime(13, 0);
    filter.endTime = makeTime(14, 30);
    EXPECT_EQ(titles(filterEvents(sampleList(), filter)), (Titles{"Flashmob", "Tea Ceremony"}));

    const struct {
        Date start, end;
        bool passes;
    } cases[] = {
        {makeTime(13, 0), makeTime(14, 30), true},
        {makeTime(13, 15), makeTime(14, 0), true},
        {makeTime(12, 59), makeTime(14, 0), false},
        {makeTime(13, 30), makeTime(14, 31), false},
        {makeTime(12, 0), makeTime(15, 0), false},
        {makeTime(14, 20), makeTime(15, 0), false},
    };
    for (const auto& c : cases) {
        const EventRef event = timedEvent("e", c.start, c.end);
        EXPECT_EQ(passesFilter(*event, filter), c.passes)
            << formatTime(c.start) << " - " << formatTime(c.end);
    }
}

// Only the two events of type "Other" drop out, and the rest keep store order; with flag 0 alone
// on, only the "Art" event is left.
TEST(EventFilter, CategoryFlagsLeaveOutTheirEvents)
{
    EventFilterValues filter = firstLoadFilter();
    filter.categories[5] = false;  // "Other"
    const Titles shown = titles(filterEvents(sampleList(), filter));
    EXPECT_EQ(shown, (Titles{"Foodtrucks", "Concert", "Tea Ceremony", "Fireworks", "Art Tour",
                             "Swing Dancing"}));

    filter.categories.assign(7, false);
    filter.categories[0] = true;
    EXPECT_EQ(titles(filterEvents(sampleList(), filter)), (Titles{"Art Tour"}));
}

// The type must equal a category name exactly: a different case, a trailing space or an unknown
// name fails even with every flag on.
TEST(EventFilter, UnknownTypesAndShortFlagListsFailTheCategoryTest)
{
    const std::vector<bool> allOn(7, true);
    for (const char* type : {"", "art", "Art ", "Sports", "Others", "Showtime"}) {
        const EventRef event = timedEvent("e", makeTime(12, 0), makeTime(13, 0), type);
        EXPECT_FALSE(isCategoryEnabled(*event, allOn)) << '"' << type << '"';
        EXPECT_FALSE(passesFilter(*event, firstLoadFilter())) << '"' << type << '"';
    }
    // The explicit length keeps the NUL byte, so this type is four characters long and does not
    // equal "Art".
    const EventRef nul = timedEvent("e", makeTime(12, 0), makeTime(13, 0), std::string("Art\0", 4));
    EXPECT_FALSE(isCategoryEnabled(*nul, allOn));

    const EventRef art = timedEvent("e", makeTime(12, 0), makeTime(13, 0), "Art");
    const EventRef show = timedEvent("e", makeTime(12, 0), makeTime(13, 0), "Show");
    // A flag list shorter than seven still serves the types whose index it covers: "Art" at index
    // 0 passes with three flags, "Show" needs index 6 and passes only with the full list and its
    // last flag on.
    EXPECT_TRUE(isCategoryEnabled(*art, {true, false, false}));
    EXPECT_FALSE(isCategoryEnabled(*show, {true, true, true}));
    EXPECT_FALSE(isCategoryEnabled(*show, {}));
    EXPECT_TRUE(isCategoryEnabled(*show, {false, false, false, false, false, false, true}));
}

// An event without a start or an end fails, a filter without a start or an end fails every event,
// and a null entry in the list is dropped rather than passed.
TEST(EventFilter, AbsentTimesFailTheTimeTests)
{
    const EventRef noStart = timedEvent("e", makeTime(12, 0), makeTime(13, 0));
    noStart->startTime.reset();
    const EventRef noEnd = timedEvent("e", makeTime(12, 0), makeTime(13, 0));
    noEnd->endTime.reset();
    const EventRef complete = timedEvent("e", makeTime(12, 0), makeTime(13, 0));

    EXPECT_FALSE(passesFilter(*noStart, firstLoadFilter()));
    EXPECT_FALSE(passesFilter(*noEnd, firstLoadFilter()));
    EXPECT_TRUE(passesFilter(*complete, firstLoadFilter()));

    EventFilterValues noFilterStart = firstLoadFilter();
    noFilterStart.startTime.reset();
    EventFilterValues noFilterEnd = firstLoadFilter();
    noFilterEnd.endTime.reset();
    EXPECT_FALSE(passesFilter(*complete, noFilterStart));
    EXPECT_FALSE(passesFilter(*complete, noFilterEnd));
    EXPECT_TRUE(filterEvents({noStart, noEnd, nullptr}, firstLoadFilter()).empty());
}

// Short lists take the insertion sort, long ones the merge sort: both keep
// equal keys in their earlier order and put absent start times last.
TEST(EventSort, EqualKeysKeepTheirOrderAtEverySize)
{
    // The sizes run from empty through 19, 20 and 21 up to 500, so both sorts the comment above
    // names get lists of their size.
    for (std::size_t size : {0u, 1u, 2u, 5u, 19u, 20u, 21u, 64u, 500u}) {
        SCOPED_TRACE(size);
        std::vector<EventRef> events;
        for (std::size_t i = 0; i < size; ++i) {
            // Three start hours, four types and five distances give many ties; every seventh event
            // from index 3 has no start time, and index records the input position for the
            // stability check.
            EventRef event = timedEvent(std::to_string(i), makeTime(static_cast<int>(i % 3), 0),
                                        makeTime(23, 0),
                                        std::string(categories[(size - i) % 4]),
                                        static_cast<double>(i % 5));
            if (i % 7 == 3)
                event->startTime.reset();
            event->index = static_cast<std::int64_t>(i);
            events.push_back(event);
        }

        for (std::int64_t mode : {0, 1, 2}) {
            std::vector<EventRef> sorted = events;
            sortEvents(sorted, mode);
            const EventOrder order = orderForSortMode(mode);
            ASSERT_EQ(sorted.size(), size);
            // No event may order before its predecessor, and where neither orders before the other
            // the earlier input index must come first, which is what a stable sort keeps.
            for (std::size_t i = 1; i < sorted.size(); ++i) {
                ASSERT_FALSE(order(sorted[i], sorted[i - 1])) << "mode " << mode << " at " << i;
                if (!order(sorted[i - 1], sorted[i])) {
                    ASSERT_LT(sorted[i - 1]->index, sorted[i]->index) << "mode " << mode;
                }
            }
            // A list longer than three holds index 3, which has no start time, so the start-time
            // sort must end with such an event.
            if (mode == 0 && size > 3) {
                EXPECT_FALSE(sorted.back()->startTime);
            }
        }
    }
}

// An absent start time orders after any time and ties with another absent one, so the sort keeps
// none1 before none2 as given.
TEST(EventSort, AbsentStartTimesGoLast)
{
    const EventRef early = timedEvent("early", makeTime(8, 0), makeTime(9, 0));
    const EventRef late = timedEvent("late", makeTime(20, 0), makeTime(21, 0));
    const EventRef none1 = timedEvent("none1", makeTime(8, 0), makeTime(9, 0));
    none1->startTime.reset();
    const EventRef none2 = timedEvent("none2", makeTime(8, 0), makeTime(9, 0));
    none2->startTime.reset();

    EXPECT_TRUE(startTimeOrder(early, none1));
    EXPECT_FALSE(startTimeOrder(none1, early));
    EXPECT_FALSE(startTimeOrder(none1, none2));
    EXPECT_FALSE(startTimeOrder(none2, none1));

    std::vector<EventRef> events = {none1, late, none2, early};
    sortEvents(events, 0);
    EXPECT_EQ(titles(events), (Titles{"early", "late", "none1", "none2"}));
}

// NaN distances order after infinity and tie with each other whatever their sign, and -0.0 ties
// with 0.0; a NaN start time orders after a real time and ties with an absent one.
TEST(EventSort, NotANumberGoesLastAndTiesInEveryOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto at = [](double distance) {
        return timedEvent("e", makeTime(1, 0), makeTime(2, 0), "Art", distance);
    };
    EXPECT_TRUE(distanceOrder(at(inf), at(nan)));
    EXPECT_TRUE(distanceOrder(at(-inf), at(-nan)));
    EXPECT_FALSE(distanceOrder(at(nan), at(inf)));
    EXPECT_FALSE(distanceOrder(at(nan), at(-nan)));
    EXPECT_FALSE(distanceOrder(at(-0.0), at(0.0)));
    EXPECT_FALSE(distanceOrder(at(0.0), at(-0.0)));

    const EventRef timed = at(1.0);
    const EventRef notANumber = at(1.0);
    notANumber->startTime = Date{nan};
    const EventRef absent = at(1.0);
    absent->startTime.reset();
    EXPECT_TRUE(startTimeOrder(timed, notANumber));
    EXPECT_FALSE(startTimeOrder(notANumber, timed));
    EXPECT_FALSE(startTimeOrder(notANumber, absent));
    EXPECT_FALSE(startTimeOrder(absent, notANumber));
}

// The sort of long lists works on keys taken out of the events; it must give
// the same objects in the same order as a stable sort with the order itself,
// ties, absent times, infinities, NaN and unknown types included, whether it
// sorts a list or the events passing the filter.
TEST(EventSort, KeySortGivesWhatAStableSortWithTheOrderGives)
{
    // Signed zeros, the smallest denormals, a huge value, both infinities and both NaN signs,
    // drawn in for some events.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double specialDistances[] = {0.0, -0.0, 0.1, 1.1, 10.0, -1.0, 5e-324, -5e-324,
                                       1e300, inf, -inf, nan, -nan};
    // Category names beside near misses: empty, one letter, a longer name, a trailing space, lower
    // case, bytes above ASCII and an embedded NUL.
    const std::string types[] = {"Art", "Culture", "Dance", "Food", "Music", "Other", "Show",
                                 "", "A", "Arts", "Ba", "Other ", "Sports", "Z", "art",
                                 "\xC3\x84", std::string("Art\0", 4)};
    // A fixed seed makes every run draw the same lists, so a failure repeats with the same size
    // and round.
    std::mt19937 random(7);
    const auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    const auto chance = [&random](double p) { return std::bernoulli_distribution(p)(random); };

    for (std::size_t size : {2u, 5u, 18u, 19u, 20u, 21u, 22u, 40u, 257u, 3000u}) {
        for (int round = 0; round < 40; ++round) {
            // Narrow keys (a few values, many ties) or wide ones (any double).
            const bool wide = round % 2 == 1;
            std::vector<EventRef> events;
            for (std::size_t i = 0; i < size; ++i) {
                EventRef event = makeEvent();
                event->index = static_cast<std::int64_t>(i);
                // Wide rounds draw times and distances over a large range, so ties are rare;
                // narrow rounds allow six start times and four distances, so ties are common.
                if (wide) {
                    event->startTime = Date{std::uniform_real_distribution<double>(-1e14, 1e14)(random)};
                    event->distance = std::uniform_real_distribution<double>(-1e6, 1e6)(random);
                } else {
                    event->startTime = makeTime(static_cast<std::int64_t>(pick(3)) + 10,
                                                static_cast<std::int64_t>(pick(2)) * 30);
                    event->distance = static_cast<double>(pick(4)) / 10.0;
                }
                // About a tenth of events lose their start time, a few others get NaN or an
                // infinity as start, and some take a distance from the special list.
                if (chance(0.1))
                    event->startTime.reset();
                else if (chance(0.05))
                    event->startTime = Date{chance(0.5) ? nan : (chance(0.5) ? inf : -inf)};
                if (chance(0.15))
                    event->distance = specialDistances[pick(std::size(specialDistances))];
                event->type = chance(0.7) ? std::string(categories[pick(categories.size())])
                                          : types[pick(std::size(types))];
                event->endTime = makeTime(23, 0);
                events.push_back(std::move(event));
            }
            // Every event with a start time and a distance that are numbers
            // passes, or those of some categories only.
            EventFilterValues filter{Date{-inf}, Date{inf}, inf, std::vector<bool>(7, true)};
            // In rounds 2 and 3 of every four, categories 1 and 4 are off, so the filter also
            // leaves out events by type.
            if (round % 4 >= 2)
                filter.categories = {true, false, true, true, false, true, true};
            const std::vector<EventRef> passing = filterEvents(events, filter);

            // The reference is std::stable_sort with the mode's own order; ASSERT_EQ on the handle
            // vectors requires the same objects in the same order, for the whole list and for the
            // events passing the filter.
            for (std::int64_t mode : {0, 1, 2}) {
                const EventOrder order = orderForSortMode(mode);
                std::vector<EventRef> expected = events;
                std::stable_sort(expected.begin(), expected.end(), order);
                std::vector<EventRef> sorted = events;
                sortEvents(sorted, mode);
                ASSERT_EQ(sorted, expected) << "size " << size << ", round " << round << ", mode " << mode;

                expected = passing;
                std::stable_sort(expected.begin(), expected.end(), order);
                ASSERT_EQ(filterAndSortEvents(events, filter, mode), expected)
                    << "size " << size << ", round " << round << ", mode " << mode;
            }
        }
    }
}

// Types compare byte by byte: upper case before lower case, a prefix before the longer name and
// bytes above ASCII after "Z"; mode 3 has no order at all.
TEST(EventSort, TypeOrderComparesByCharacterCode)
{
    const auto typed = [](const std::string& type) {
        return timedEvent("e", makeTime(1, 0), makeTime(2, 0), type);
    };
    EXPECT_TRUE(typeOrder(typed("Art"), typed("Culture")));
    EXPECT_TRUE(typeOrder(typed("Show"), typed("art")));    // upper case first
    EXPECT_TRUE(typeOrder(typed("Art"), typed("Arts")));    // the shorter first
    EXPECT_TRUE(typeOrder(typed("Z"), typed("\u00C4")));   // bytes above ASCII last
    EXPECT_FALSE(typeOrder(typed("Other"), typed("Other")));
    EXPECT_EQ(orderForSortMode(3), nullptr);
}

}  // namespace
}  // namespace vantelo
