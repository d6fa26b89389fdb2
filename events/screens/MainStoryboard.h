#pragma once

#include "platform/ui/Storyboard.h"

#include <memory>

namespace vantelo {

namespace scenes {
inline constexpr const char* eventList = "EventList";
}

// The event list scene with its cell prototype and its bar buttons.
void addEventListScene(ui::Storyboard& storyboard);

// The app's storyboard: every scene and segue; the event list comes first.
std::shared_ptr<ui::Storyboard> makeMainStoryboard();

}  // namespace vantelo
