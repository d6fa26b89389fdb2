// Filtering and sorting the event list against its floor: copying the same
// event pointers and stable-sorting them with the same order.

#include "events/model/EventFilter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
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
        std::vector<EventRef> events = filterEvents(store, filter);
        sortEvents(events, mode);
        shown = events.size();
        benchmark::DoNotOptimize(events.data());
    }
    state.counters["shown"] = static_cast<double>(shown);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void CopyAndStableSortFloor(benchmark::State& state)
{
    const std::vector<EventRef> store = generatedEvents(static_cast<std::size_t>(state.range(0)));
    const EventOrder order = orderForSortMode(state.range(1));
    for (auto _ : state) {
        std::vector<EventRef> events = store;
        std::stable_sort(events.begin(), events.end(), order);
        benchmark::DoNotOptimize(events.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sizesAndModes(benchmark::internal::Benchmark* benchmark)
{
    for (std::int64_t mode : {0, 2})
        for (std::int64_t size : {1'000, 10'000, 100'000})
            benchmark->Args({size, mode});
    benchmark->ArgNames({"events", "mode"})->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(FilterAndSort)->Apply(sizesAndModes);
BENCHMARK(CopyAndStableSortFloor)->Apply(sizesAndModes);

BENCHMARK_MAIN();
