#pragma once

#include "events/model/Event.h"

namespace vantelo {

// A screen that shows one event handed to it before its view loads: the
// details screen, reached from the list, a map marker or a check-in.
class DetailEventDestination {
public:
    virtual ~DetailEventDestination() = default;
    virtual void setDetailEvent(EventRef event) = 0;
};

}  // namespace vantelo
