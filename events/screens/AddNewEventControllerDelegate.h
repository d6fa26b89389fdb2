#pragma once

#include "events/model/Event.h"

namespace vantelo {

class AddNewEventController;

// Told by the new-event form once it has appended a posted event to the
// store. Any type may take this role; the event list does.
class AddNewEventControllerDelegate {
public:
    virtual ~AddNewEventControllerDelegate() = default;
    virtual void didPostEvent(AddNewEventController& controller, const EventRef& event) = 0;
};

}  // namespace vantelo
