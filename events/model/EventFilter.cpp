#include "events/model/EventFilter.h"

#include <algorithm>
#include <cstddef>

namespace vantelo {

namespace {

constexpr std::size_t noCategory = categories.size();

std::size_t categoryIndex(const std::string& type)
{
    for (std::size_t index = 0; index < categories.size(); ++index) {
        if (type == categories[index])
            return index;
    }
    return noCategory;
}

// Insertion sorts keep equal keys in order by moving an event forward only
// past events it goes strictly before.
constexpr std::size_t insertionSortLimit = 20;

void insertionSort(std::vector<EventRef>& events, EventOrder order)
{
    for (std::size_t next = 1; next < events.size(); ++next) {
        EventRef moving = std::move(events[next]);
        std::size_t slot = next;
        while (slot > 0 && order(moving, events[slot - 1])) {
            events[slot] = std::move(events[slot - 1]);
            --slot;
        }
        events[slot] = std::move(moving);
    }
}

}  // namespace

bool isCategoryEnabled(const Event& event, const std::vector<bool>& flags)
{
    const std::size_t index = categoryIndex(event.type);
    return index < flags.size() && flags[index];
}

bool passesFilter(const Event& event, const EventFilterValues& filter)
{
    if (!filter.distance || !(event.distance <= *filter.distance))
        return false;
    if (!isCategoryEnabled(event, filter.categories))
        return false;
    if (!filter.startTime || !event.startTime || !(*filter.startTime <= *event.startTime))
        return false;
    if (!filter.endTime || !event.endTime || !(*filter.endTime >= *event.endTime))
        return false;
    return true;
}

std::vector<EventRef> filterEvents(const std::vector<EventRef>& store,
                                   const EventFilterValues& filter)
{
    std::vector<EventRef> passing;
    passing.reserve(store.size());
    for (const EventRef& event : store) {
        if (event && passesFilter(*event, filter))
            passing.push_back(event);
    }
    return passing;
}

bool startTimeOrder(const EventRef& a, const EventRef& b)
{
    // Absent start times go after every present one and tie with each other,
    // which keeps this a strict weak ordering.
    if (!a->startTime)
        return false;
    if (!b->startTime)
        return true;
    return *a->startTime < *b->startTime;
}

bool distanceOrder(const EventRef& a, const EventRef& b) { return a->distance < b->distance; }

bool typeOrder(const EventRef& a, const EventRef& b) { return a->type < b->type; }

EventOrder orderForSortMode(std::int64_t sortMode)
{
    switch (sortMode) {
    case 0:
        return startTimeOrder;
    case 1:
        return distanceOrder;
    case 2:
        return typeOrder;
    default:
        return nullptr;
    }
}

void sortEvents(std::vector<EventRef>& events, EventOrder order)
{
    if (!order || events.size() < 2)
        return;
    if (events.size() < insertionSortLimit)
        insertionSort(events, order);
    else
        std::stable_sort(events.begin(), events.end(), order);
}

void sortEvents(std::vector<EventRef>& events, std::int64_t sortMode)
{
    sortEvents(events, orderForSortMode(sortMode));
}

}  // namespace vantelo
