#pragma once

#include "events/model/TimeHelpers.h"
#include "platform/Coordinate.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantelo {

// One comment or check-in of an event. Shared by reference.
struct comment {
    std::string photo;  // bundle image name or full path of a saved PNG
    std::string text;
};
using CommentRef = std::shared_ptr<comment>;

// One event. Shared by reference: the store, the screens and the map markers
// all hold the same object, so a change through one is seen by all.
struct Event {
    std::string title;
    std::optional<Date> startTime;
    std::optional<Date> endTime;
    double distance = 0.0;  // miles
    std::string type;       // one of `categories`
    std::string address;
    std::int64_t people = 0;
    std::string description;
    std::string photolink;  // bundle image name or full path of a saved PNG
    std::vector<CommentRef> comments;  // oldest first
    std::int64_t index = 0;            // position in eventList()
    std::optional<platform::Coordinate> coordinates;
};
using EventRef = std::shared_ptr<Event>;

inline EventRef makeEvent() { return std::make_shared<Event>(); }
inline CommentRef makeComment() { return std::make_shared<comment>(); }

// The seven categories, in the order that filter flags, filter switch tags and
// the new-event category picker follow.
inline constexpr std::array<std::string_view, 7> categories = {
    "Art", "Culture", "Dance", "Food", "Music", "Other", "Show"};

}  // namespace vantelo
