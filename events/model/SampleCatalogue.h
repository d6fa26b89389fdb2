#pragma once

#include "events/model/Event.h"

#include <array>

namespace vantelo {

using SampleEvents = std::array<EventRef, 8>;

// Eight new, empty events: a list screen's own sample objects before filling.
SampleEvents makeSampleEvents();

// Sets the eight sample events' values on the given objects, in index order,
// each with a fresh list of new comments.
void fillSampleCatalogue(const SampleEvents& events);

// On the first call of the run, the events become eventList() and
// eventListLoaded() turns true; afterwards the store is left as it is.
void placeSampleCatalogue(const SampleEvents& events);

}  // namespace vantelo
