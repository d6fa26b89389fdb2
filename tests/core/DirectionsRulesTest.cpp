// The directions screen's GTK-free rules: which way a stroke went, and the
// page of tips after a swipe.
#include "map/TipPaging.h"
#include "platform/SwipeDirection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace vantelo {
namespace {

using platform::SwipeDirection;

// Page 2 stepping left wraps to 0 and page 0 stepping right wraps to 2, so these cases take the
// pages 0 to 2; up and down leave the page as it was.
TEST(TipPaging, LeftStepsForwardAndRightStepsBackWrappingAtTheFixedEnds)
{
    struct Case {
        std::int64_t page;
        SwipeDirection direction;
        std::int64_t after;
    };
    const std::vector<Case> cases = {
        {0, SwipeDirection::left, 1},  {1, SwipeDirection::left, 2},  {2, SwipeDirection::left, 0},
        {0, SwipeDirection::right, 2}, {2, SwipeDirection::right, 1}, {1, SwipeDirection::right, 0},
        {0, SwipeDirection::up, 0},    {2, SwipeDirection::down, 2},  {1, SwipeDirection::up, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tipPageAfterSwipe(c.page, c.direction), c.after)
            << "page " << c.page << ", direction " << static_cast<int>(c.direction);
}

// For each start page and each horizontal direction, three swipes must keep every page within 0 to
// tipPageCount - 1 and end on the start page, which a step of one page with wrap-around over three
// pages gives.
TEST(TipPaging, ThreeSwipesEitherWayComeBackToTheStart)
{
    for (SwipeDirection direction : {SwipeDirection::left, SwipeDirection::right}) {
        for (std::int64_t start = 0; start < tipPageCount; ++start) {
            std::int64_t page = start;
            for (int i = 0; i < 3; ++i) {
                page = tipPageAfterSwipe(page, direction);
                EXPECT_GE(page, 0);
                EXPECT_LT(page, tipPageCount);
            }
            EXPECT_EQ(page, start);
        }
    }
}

TEST(SwipeDirection, TakesTheMainAxisOfAQuickStraightStroke)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double dx, dy;
        std::optional<SwipeDirection> expected;
    };
    // With 100.0 as the threshold, -100 along x passes and -99 does not, so the bound is
    // inclusive; a stroke counts while its main axis is at least twice the other, as -400 against
    // 200 passes and against 201 fails; no motion, NaN and infinity give no direction.
    const std::vector<Case> cases = {
        {-400, 0, SwipeDirection::left},
        {400, 0, SwipeDirection::right},
        {0, -400, SwipeDirection::up},
        {0, 400, SwipeDirection::down},
        {-400, 200, SwipeDirection::left},   // twice as far along as across: still a swipe
        {-400, 201, std::nullopt},           // diagonal
        {300, -300, std::nullopt},
        {-99, 0, std::nullopt},              // too short (or too slow)
        {-100, 0, SwipeDirection::left},     // exactly the least
        {0, 0, std::nullopt},
        {nan, 0, std::nullopt},
        {-inf, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
        EXPECT_EQ(platform::swipeDirectionOfMotion(c.dx, c.dy, 100.0), c.expected);
    }
    // The platform's numbers.
    EXPECT_EQ(static_cast<int>(SwipeDirection::right), 1);
    // Right and left must keep the values 1 and 2, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(SwipeDirection::left), 2);
}

}  // namespace
}  // namespace vantelo
