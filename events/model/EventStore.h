#pragma once

#include "events/model/Event.h"

#include <vector>

namespace vantelo {

// The event store of the run, shared by every screen. Each global is created
// on first use; nothing is persisted.

// The catalogue: every event the list can show. Only grows; never reordered.
std::vector<EventRef>& eventList();
// True once the sample events have been placed in eventList().
bool& eventListLoaded();
// The event in focus: set by the details screen before it hands over.
EventRef& currentEvent();

}  // namespace vantelo
