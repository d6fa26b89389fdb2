#pragma once

#include "events/model/Event.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vantelo {

// The list filter: a time-of-day window, a maximum distance in miles and one
// flag per category (in the order of `categories`).
struct EventFilterValues {
    std::optional<Date> startTime;
    std::optional<Date> endTime;
    std::optional<double> distance;
    std::vector<bool> categories;
};

// The flag of the event's category. A type outside the seven names, or a flag
// list too short for it, counts as disabled.
bool isCategoryEnabled(const Event& event, const std::vector<bool>& categories);

// Distance, category, start, end, in that order; the first failing test
// decides. An absent filter time or event time fails its test.
bool passesFilter(const Event& event, const EventFilterValues& filter);

// The events of `store` that pass, in store order (the same objects).
std::vector<EventRef> filterEvents(const std::vector<EventRef>& store,
                                   const EventFilterValues& filter);

// filterEvents, then sortEvents by the mode, in one walk over the store: each
// passing event's sort key is taken while the filter reads the event.
std::vector<EventRef> filterAndSortEvents(const std::vector<EventRef>& store,
                                          const EventFilterValues& filter, std::int64_t sortMode);

// Strict orders: true when a goes before b.
bool startTimeOrder(const EventRef& a, const EventRef& b);  // absent or NaN start goes last
bool distanceOrder(const EventRef& a, const EventRef& b);   // NaN goes last
bool typeOrder(const EventRef& a, const EventRef& b);  // by character code

using EventOrder = bool (*)(const EventRef&, const EventRef&);
// 0 start time, 1 distance, 2 type; any other mode has no order (nullptr).
EventOrder orderForSortMode(std::int64_t sortMode);

// In place, ascending; equal keys keep their relative order. Insertion sort
// below 20 events; otherwise, for the three orders above, a stable sort of
// keys taken out of the events once (radix for start times and distances,
// counting by category for types), and a stable merge sort for any other.
void sortEvents(std::vector<EventRef>& events, EventOrder order);
// Sorts by the mode's order; leaves the list as it is for any other mode.
void sortEvents(std::vector<EventRef>& events, std::int64_t sortMode);
// A literal mode such as 0 would otherwise also match the order overload.
inline void sortEvents(std::vector<EventRef>& events, int sortMode)
{
    sortEvents(events, static_cast<std::int64_t>(sortMode));
}

}  // namespace vantelo
