/*
 * Steps the directions screen's tip page for a swipe, wrapping between pages 0 and 2 at both ends.
 */
#include "map/TipPaging.h"

namespace vantelo {

std::int64_t tipPageAfterSwipe(std::int64_t page, platform::SwipeDirection direction)
{
    if (direction == platform::SwipeDirection::left)
        return page == 2 ? 0 : page + 1;
    if (direction == platform::SwipeDirection::right)
        return page == 0 ? 2 : page - 1;
    return page;
}

}  // namespace vantelo
