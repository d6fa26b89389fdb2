/*
 * Classifies a motion vector as a swipe direction by comparing its longer axis with its shorter
 * one.
 */
#include "platform/SwipeDirection.h"

#include <cmath>

namespace vantelo::platform {

std::optional<SwipeDirection> swipeDirectionOfMotion(double dx, double dy, double minimum)
{
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return std::nullopt;
    const double along = std::fmax(std::fabs(dx), std::fabs(dy));
    const double across = std::fmin(std::fabs(dx), std::fabs(dy));
    // For example, dx 30 and dy -10 give along 30 and across 10; since 30 ≥ 20, it is a swipe to
    // the right.
    if (along < minimum || along == 0.0 || along < 2.0 * across)
        return std::nullopt;
    if (std::fabs(dx) >= std::fabs(dy))
        return dx < 0 ? SwipeDirection::left : SwipeDirection::right;
    return dy < 0 ? SwipeDirection::up : SwipeDirection::down;
}

}  // namespace vantelo::platform
