// Filtering and sorting the event list (modes 0 start time, 1 distance,
// 2 type), as the list does it when it is rebuilt and when Done re-sorts it,
// against its floor: the store's event pointers sorted by keys taken out of
// the events once, with no filter.

#include "events/model/EventFilter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vantelo;

// A campus-like mix: food and music are common, shows rare; most events lie
// within the default 10 miles.
std::vector<EventRef> generatedEvents(std::size_t count)
{
    std::mt19937 random(20240611);
    std::discrete_distribution<int> type({9, 12, 8, 20, 18, 15, 4});
    std::uniform_int_distribution<int> startSlot(8 * 12, 22 * 12);  // 5-minute steps
    std::uniform_int_distribution<int> length(6, 36);
    std::gamma_distribution<double> distance(2.0, 1.6);

    std::vector<EventRef> events;
    events.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        EventRef event = makeEvent();
        event->title = "Event " + std::to_string(i);
        const int start = startSlot(random);
        const int end = std::min(start + length(random), 24 * 12 - 1);
        event->startTime = makeTime(start / 12, (start % 12) * 5);
        event->endTime = makeTime(end / 12, (end % 12) * 5);
        event->distance = std::round(distance(random) * 10.0) / 10.0;
        event->type = std::string(categories[static_cast<std::size_t>(type(random))]);
        event->index = static_cast<std::int64_t>(i);
        events.push_back(std::move(event));
    }
    return events;
}

EventFilterValues defaultFilter()
{
    return {makeTime(0, 0), makeTime(23, 59), 10.0, std::vector<bool>(7, true)};
}

void FilterAndSort(benchmark::State& state)
{
    const std::vector<EventRef> store = generatedEvents(static_cast<std::size_t>(state.range(0)));
    const std::int64_t mode = state.range(1);
    const EventFilterValues filter = defaultFilter();
    std::size_t shown = 0;
    for (auto _ : state) {
        std::vector<EventRef> events = filterAndSortEvents(store, filter, mode);
        shown = events.size();
        benchmark::DoNotOptimize(events.data());
    }
    state.counters["shown"] = static_cast<double>(shown);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Done: the shown list (here a fresh copy of it each time) sorted again.
void SortShownList(benchmark::State& state)
{
    const std::vector<EventRef> store = generatedEvents(static_cast<std::size_t>(state.range(0)));
    const std::vector<EventRef> shown = filterEvents(store, defaultFilter());
    const std::int64_t mode = state.range(1);
    for (auto _ : state) {
        std::vector<EventRef> events = shown;
        sortEvents(events, mode);
        benchmark::DoNotOptimize(events.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Reading events in turn, the next ones are fetched ahead: each is a cache
// miss of its own. The keys lie in an event's first 104 bytes; its count of
// holders just before it.
constexpr std::size_t ahead = 12;
void prefetch(const std::vector<EventRef>& events, std::size_t i)
{
    if (i + ahead < events.size()) {
        const auto start = reinterpret_cast<std::uintptr_t>(events[i + ahead].get());
        for (std::uintptr_t offset : {0, 64, 103})
            __builtin_prefetch(reinterpret_cast<const void*>(start + offset));
    }
}

void prefetchCount(const Event* event)
{
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(event) - 16), 1);
}

// The floor: the least that producing a sorted list of the store's events
// takes, without the filter. Each event's key is read once into a plain array
// (the order-preserving bits of the start time or distance, or the category
// index), the keys are radix sorted byte by byte (a counting sort for the
// seven categories), and the same event pointers are permuted by the result.
std::uint64_t orderedBits(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits >> 63) ? ~bits : bits | (std::uint64_t{1} << 63);
}

std::uint8_t categoryOf(const std::string& type)
{
    std::uint8_t index = 0;
    while (index < categories.size() && categories[index] != type)
        ++index;
    return index;
}

struct KeyedPosition {
    std::uint64_t key;
    std::uint32_t position;
};

void radixSortKeys(std::vector<KeyedPosition>& entries, std::vector<KeyedPosition>& buffer)
{
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (const KeyedPosition& entry : entries)
        for (std::size_t digit = 0; digit < 8; ++digit)
            ++counts[digit][(entry.key >> (8 * digit)) & 0xFF];
    for (std::size_t digit = 0; digit < 8; ++digit) {
        auto& count = counts[digit];
        if (std::find(count.begin(), count.end(), entries.size()) != count.end())
            continue;  // every key has the same byte here
        std::uint32_t next = 0;
        for (std::uint32_t& slot : count)
            next += std::exchange(slot, next);
        for (const KeyedPosition& entry : entries)
            buffer[count[(entry.key >> (8 * digit)) & 0xFF]++] = entry;
        entries.swap(buffer);
    }
}

void KeySortFloor(benchmark::State& state)
{
    const std::vector<EventRef> store = generatedEvents(static_cast<std::size_t>(state.range(0)));
    const std::int64_t mode = state.range(1);
    const std::size_t size = store.size();
    for (auto _ : state) {
        std::vector<std::uint32_t> positions(size);
        if (mode == 2) {
            std::vector<std::uint8_t> keys(size);
            std::array<std::uint32_t, categories.size() + 1> next{};
            for (std::size_t i = 0; i < size; ++i) {
                prefetch(store, i);
                ++next[keys[i] = categoryOf(store[i]->type)];
            }
            std::uint32_t start = 0;
            for (std::uint32_t& slot : next)
                start += std::exchange(slot, start);
            for (std::size_t i = 0; i < size; ++i)
                positions[next[keys[i]]++] = static_cast<std::uint32_t>(i);
        } else {
            std::vector<KeyedPosition> entries(size), buffer(size);
            for (std::size_t i = 0; i < size; ++i) {
                prefetch(store, i);
                const Event& event = *store[i];
                entries[i] = {orderedBits(mode == 0 ? event.startTime->millis : event.distance),
                              static_cast<std::uint32_t>(i)};
            }
            radixSortKeys(entries, buffer);
            for (std::size_t i = 0; i < size; ++i)
                positions[i] = entries[i].position;
        }
        std::vector<EventRef> events;
        events.reserve(size);
        for (std::size_t i = 0; i < size; ++i) {
            if (i + ahead < size)
                prefetchCount(store[positions[i + ahead]].get());
            events.push_back(store[positions[i]]);
        }
        benchmark::DoNotOptimize(events.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sizesAndModes(benchmark::internal::Benchmark* benchmark)
{
    for (std::int64_t mode : {0, 1, 2})
        for (std::int64_t size : {1'000, 10'000, 100'000})
            benchmark->Args({size, mode});
    benchmark->ArgNames({"events", "mode"})->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(FilterAndSort)->Apply(sizesAndModes);
BENCHMARK(SortShownList)->Apply(sizesAndModes);
BENCHMARK(KeySortFloor)->Apply(sizesAndModes);

BENCHMARK_MAIN();
