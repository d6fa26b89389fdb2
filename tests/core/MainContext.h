#pragma once

#include "platform/MainQueue.h"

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

// Runs the main loop as the app does, with the main queue attached to it,
// until the condition holds; false when it still does not after the limit.
inline bool runMainLoopUntil(const std::function<bool()>& done,
                             std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    platform::MainQueue::main().attachToMainContext();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Only to look at the clock now and then: posts wake the loop themselves.
    const guint tick = g_timeout_add(50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
    return done();
}

}  // namespace vantelo::testing
