#include "events/model/EventFilter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace vantelo {

namespace {

constexpr std::size_t noCategory = categories.size();

template <std::size_t index>
std::size_t ifCategory(const std::string& type)
{
    // A constant name: the compiler compares its few bytes inline.
    return std::string_view(type) == categories[index] ? index : noCategory;
}

// The seven names start with seven different letters, so the first letter
// picks the one name to compare with; the filter asks this once per event.
std::size_t categoryIndex(const std::string& type)
{
    switch (type.empty() ? '\0' : type.front()) {
    case 'A': return ifCategory<0>(type);
    case 'C': return ifCategory<1>(type);
    case 'D': return ifCategory<2>(type);
    case 'F': return ifCategory<3>(type);
    case 'M': return ifCategory<4>(type);
    case 'O': return ifCategory<5>(type);
    case 'S': return ifCategory<6>(type);
    default: return noCategory;
    }
}

// Walking a long list, the events a few places ahead are fetched while this
// one is read: each is a cache miss of its own. The filter and the sort keys
// read an event from its start to its type, and the list's copy its count of
// holders, which sits just before it.
constexpr std::size_t prefetchAhead = 12;
inline void prefetchEvent(const Event* event)
{
    const auto start = reinterpret_cast<std::uintptr_t>(event) - 16;
    const auto end = reinterpret_cast<std::uintptr_t>(&event->type + 1);
    for (std::uintptr_t line = start; line < end + 63; line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(std::min(line, end - 1)));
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

bool hasStartTime(const Event& event)
{
    return event.startTime && !std::isnan(event.startTime->millis);
}

// Lists of 20 or more events are sorted by keys taken out of the events once:
// comparing events through their pointers costs a cache miss per comparison,
// which made sorting 100,000 events several times slower than sorting their
// keys. Each key is an unsigned integer that orders exactly as the order does,
// with equal keys for events that tie, so a stable sort of the keys gives the
// very list that a stable sort with the order gives.

constexpr std::uint64_t lastKey = std::numeric_limits<std::uint64_t>::max();

// The IEEE bits, turned so that unsigned order is numeric order: -0 ties with
// +0, and NaN (which the orders put last) comes after +infinity.
std::uint64_t orderedBits(double value)
{
    if (std::isnan(value))
        return lastKey;
    if (value == 0.0)
        value = 0.0;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    constexpr std::uint64_t sign = std::uint64_t{1} << 63;
    return (bits & sign) ? ~bits : bits | sign;
}

std::uint64_t startTimeKey(const Event& event)
{
    return hasStartTime(event) ? orderedBits(event.startTime->millis) : lastKey;
}

std::uint64_t distanceKey(const Event& event) { return orderedBits(event.distance); }

// Moves the events into a new order: the old position of each, in the new
// order, is `positionOf` of the entries.
template <typename Entry, typename PositionOf>
void permute(std::vector<EventRef>& events, const std::vector<Entry>& entries, PositionOf positionOf)
{
    std::vector<EventRef> sorted;
    sorted.reserve(events.size());
    for (const Entry& entry : entries)
        sorted.push_back(std::move(events[positionOf(entry)]));
    events.swap(sorted);
}

// A stable least-significant-digit radix sort, byte by byte, of the bytes
// `firstDigit` up to (not including) `endDigit`. Bytes in which all entries
// agree are skipped.
template <typename Entry, typename DigitOf>
void radixSortEntries(std::vector<Entry>& entries, int firstDigit, int endDigit, DigitOf digitOf)
{
    using Counts = std::array<std::uint32_t, 256>;
    std::vector<Counts> counts(static_cast<std::size_t>(endDigit - firstDigit));
    for (const Entry& entry : entries) {
        for (int digit = firstDigit; digit < endDigit; ++digit)
            ++counts[static_cast<std::size_t>(digit - firstDigit)][digitOf(entry, digit)];
    }
    std::vector<Entry> buffer;
    for (int digit = firstDigit; digit < endDigit; ++digit) {
        Counts& count = counts[static_cast<std::size_t>(digit - firstDigit)];
        if (std::find(count.begin(), count.end(), entries.size()) != count.end())
            continue;
        std::uint32_t next = 0;
        for (std::uint32_t& slot : count)
            next += std::exchange(slot, next);
        buffer.resize(entries.size());
        for (const Entry& entry : entries)
            buffer[count[digitOf(entry, digit)]++] = entry;
        entries.swap(buffer);
    }
}

// Types sort by bucket: each of the seven names is a bucket, and so is each
// gap around them (the names are in text order), for the types that are none
// of them. Only within a gap do texts need comparing.
static_assert(std::is_sorted(categories.begin(), categories.end()));

std::uint64_t typeBucket(const std::string& type)
{
    if (const std::size_t index = categoryIndex(type); index != noCategory)
        return 2 * index + 1;
    const auto namesBefore = std::lower_bound(categories.begin(), categories.end(), type);
    return 2 * static_cast<std::uint64_t>(namesBefore - categories.begin());
}

enum class SortKey { startTime, distance, type };
// Positions in the key sort are 32 bits.
constexpr std::size_t maxKeySorted = std::numeric_limits<std::uint32_t>::max();

std::optional<SortKey> sortKeyOf(EventOrder order)
{
    if (order == startTimeOrder)
        return SortKey::startTime;
    if (order == distanceOrder)
        return SortKey::distance;
    if (order == typeOrder)
        return SortKey::type;
    return std::nullopt;
}

// Calls `use` with the key function of the kind, a type of its own each, so
// that the loops taking keys are made once per kind with the key inline.
template <typename Use>
decltype(auto) withKeyOf(SortKey kind, Use use)
{
    switch (kind) {
    case SortKey::startTime:
        return use([](const Event& event) { return startTimeKey(event); });
    case SortKey::distance:
        return use([](const Event& event) { return distanceKey(event); });
    case SortKey::type:
        break;
    }
    return use([](const Event& event) { return typeBucket(event.type); });
}

// Sorts the events by their keys (one per event, in the same order).
void sortByKeys(std::vector<EventRef>& events, std::vector<std::uint64_t>& keys, SortKey kind)
{
    const std::size_t size = events.size();
    // Even buckets are the gaps of unnamed types: only two or more need texts compared.
    const bool unnamedTypes =
        kind == SortKey::type &&
        std::count_if(keys.begin(), keys.end(), [](std::uint64_t key) { return key % 2 == 0; }) > 1;
    const auto [lowest, highest] = std::minmax_element(keys.begin(), keys.end());
    if (*lowest == *highest && !unnamedTypes)
        return;
    // Only the bits in which the keys differ count: the minutes of one day, a
    // few distances or the category buckets need far fewer than 64.
    const std::uint64_t base = *lowest;
    std::uint64_t differing = 0;
    for (std::uint64_t& key : keys) {
        key -= base;
        differing |= key;
    }
    const int shift = differing ? std::countr_zero(differing) : 0;
    const int width = static_cast<int>(std::bit_width(differing >> shift));
    const int digits = (width + 7) / 8;

    if (width <= 32) {
        // The key above the old position, in one word: ties keep their order.
        for (std::size_t i = 0; i < size; ++i)
            keys[i] = (keys[i] >> shift) << 32 | i;
        radixSortEntries(keys, 4, 4 + digits, [](std::uint64_t entry, int digit) {
            return static_cast<std::uint8_t>(entry >> (8 * digit));
        });
        permute(events, keys, [](std::uint64_t entry) { return static_cast<std::uint32_t>(entry); });
    } else {
        struct Entry {
            std::uint64_t key;
            std::uint32_t position;
        };
        std::vector<Entry> entries(size);
        for (std::size_t i = 0; i < size; ++i)
            entries[i] = {keys[i] >> shift, static_cast<std::uint32_t>(i)};
        keys = {};
        radixSortEntries(entries, 0, digits, [](const Entry& entry, int digit) {
            return static_cast<std::uint8_t>(entry.key >> (8 * digit));
        });
        permute(events, entries, [](const Entry& entry) { return entry.position; });
    }

    if (!unnamedTypes)
        return;
    // Types outside the seven now stand in runs between the named buckets,
    // ordered by gap; a stable sort of each run by text finishes them.
    const auto unnamed = [](const EventRef& event) { return categoryIndex(event->type) == noCategory; };
    for (auto run = std::find_if(events.begin(), events.end(), unnamed); run != events.end();) {
        const auto end = std::find_if_not(run, events.end(), unnamed);
        std::stable_sort(run, end, typeOrder);
        run = std::find_if(end, events.end(), unnamed);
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
    return filterAndSortEvents(store, filter, -1);
}

std::vector<EventRef> filterAndSortEvents(const std::vector<EventRef>& store,
                                          const EventFilterValues& filter, std::int64_t sortMode)
{
    const EventOrder order = orderForSortMode(sortMode);
    const std::optional<SortKey> kind = sortKeyOf(order);
    std::vector<EventRef> passing;
    passing.reserve(store.size());
    std::vector<std::uint64_t> keys;
    // Each passing event's key is taken while the event is at hand; later it
    // would be another cache miss.
    const auto filterInto = [&](auto keyOf) {
        const std::size_t size = store.size();
        for (std::size_t i = 0; i < size; ++i) {
            if (i + prefetchAhead < size)
                prefetchEvent(store[i + prefetchAhead].get());
            const EventRef& event = store[i];
            if (!event || !passesFilter(*event, filter))
                continue;
            passing.push_back(event);
            if constexpr (!std::is_same_v<decltype(keyOf), std::nullptr_t>)
                keys.push_back(keyOf(*event));
        }
    };
    if (kind) {
        keys.reserve(store.size());
        withKeyOf(*kind, filterInto);
    } else {
        filterInto(nullptr);
    }
    if (!order || passing.size() < 2)
        return passing;
    if (passing.size() < insertionSortLimit || passing.size() > maxKeySorted)
        sortEvents(passing, order);
    else
        sortByKeys(passing, keys, *kind);
    return passing;
}

bool startTimeOrder(const EventRef& a, const EventRef& b)
{
    // Absent start times (and times that are not a number) go after every
    // other one and tie with each other, which keeps this a strict weak
    // ordering.
    if (!hasStartTime(*a))
        return false;
    if (!hasStartTime(*b))
        return true;
    return *a->startTime < *b->startTime;
}

bool distanceOrder(const EventRef& a, const EventRef& b)
{
    // A distance that is not a number goes last, for a strict weak ordering.
    return a->distance < b->distance || (!std::isnan(a->distance) && std::isnan(b->distance));
}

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
    const std::optional<SortKey> kind = sortKeyOf(order);
    if (events.size() < insertionSortLimit) {
        insertionSort(events, order);
    } else if (!kind || events.size() > maxKeySorted) {
        std::stable_sort(events.begin(), events.end(), order);
    } else {
        const std::size_t size = events.size();
        std::vector<std::uint64_t> keys(size);
        withKeyOf(*kind, [&](auto keyOf) {
            for (std::size_t i = 0; i < size; ++i) {
                if (i + prefetchAhead < size)
                    prefetchEvent(events[i + prefetchAhead].get());
                keys[i] = keyOf(*events[i]);
            }
        });
        sortByKeys(events, keys, *kind);
    }
}

void sortEvents(std::vector<EventRef>& events, std::int64_t sortMode)
{
    sortEvents(events, orderForSortMode(sortMode));
}

}  // namespace vantelo
