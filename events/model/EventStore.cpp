/*
 * Function-local statics hold the shared store, each built on its first call; every caller gets a
 * reference and edits it in place.
 */
#include "events/model/EventStore.h"

namespace vantelo {

std::vector<EventRef>& eventList()
{
    static std::vector<EventRef> list;
    return list;
}

bool& eventListLoaded()
{
    static bool loaded = false;
    return loaded;
}

EventRef& currentEvent()
{
    static EventRef event = makeEvent();
    return event;
}

}  // namespace vantelo
