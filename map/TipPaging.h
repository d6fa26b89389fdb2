#pragma once

#include "platform/SwipeDirection.h"

#include <cstdint>

namespace vantelo {

// The directions screen shows each travel mode's tips on three pages, 0 to
// 2. The wrap values are fixed: they do not follow the length of a list.
inline constexpr std::int64_t tipPageCount = 3;

// The page after a swipe: a left swipe steps forward (2 wraps to 0), a right
// swipe steps back (0 wraps to 2); any other direction keeps the page.
std::int64_t tipPageAfterSwipe(std::int64_t page, platform::SwipeDirection direction);

}  // namespace vantelo
