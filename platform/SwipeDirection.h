#pragma once

#include <cstdint>
#include <optional>

namespace vantelo::platform {

// Which way a finger moved across the screen, with the platform's numbers.
enum class SwipeDirection : std::uint32_t {
    right = 1,
    left = 2,
    up = 4,
    down = 8,
};

// The direction of a finger's motion by dx, dy (screen axes: y grows
// downward), when the motion is a swipe: at least `minimum` along its main
// axis and at least twice as far along it as across it. Nothing for a short
// or a diagonal motion. Works for distances and for speeds alike.
std::optional<SwipeDirection> swipeDirectionOfMotion(double dx, double dy, double minimum);

}  // namespace vantelo::platform
