#pragma once

#include "events/model/Event.h"

namespace vantelo {

namespace ui {
class ViewController;
}

// Told by the new-event form once it has appended a posted event to the
// store. The form passes itself as the controller.
class AddNewEventControllerDelegate {
public:
    virtual ~AddNewEventControllerDelegate() = default;
    virtual void didPostEvent(ui::ViewController& controller, const EventRef& event) = 0;
};

}  // namespace vantelo
