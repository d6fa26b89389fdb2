#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace vantelo::testing {

// Iterates the default main context until the condition holds; false when
// the time ran out first.
inline bool iterateUntil(const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(1000);
    }
    return true;
}

}  // namespace vantelo::testing
