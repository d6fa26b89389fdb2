#pragma once

#include <glib.h>

#include <functional>
#include <memory>
#include <utility>

namespace vantelo::platform {

// A time-out or idle callback on the main context that is removed with its
// owner, so that it never runs on an owner that has gone. The callback runs
// once.
class SourceHandle {
public:
    SourceHandle() = default;
    SourceHandle(const SourceHandle&) = delete;
    SourceHandle& operator=(const SourceHandle&) = delete;
    SourceHandle(SourceHandle&& other) noexcept : source_(std::exchange(other.source_, nullptr)) {}
    SourceHandle& operator=(SourceHandle&& other) noexcept
    {
        if (this != &other) {
            cancel();
            source_ = std::exchange(other.source_, nullptr);
        }
        return *this;
    }
    ~SourceHandle() { cancel(); }

    static SourceHandle timeout(unsigned milliseconds, std::function<void()> callback)
    {
        return attach(g_timeout_source_new(milliseconds), std::move(callback));
    }
    // A higher priority (G_PRIORITY_HIGH) runs before input and drawing.
    static SourceHandle idle(std::function<void()> callback, int priority = G_PRIORITY_DEFAULT_IDLE)
    {
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, priority);
        return attach(source, std::move(callback));
    }

    // Whether the callback is still to run.
    bool pending() const { return source_ && !g_source_is_destroyed(source_); }

    void cancel()
    {
        if (GSource* source = std::exchange(source_, nullptr)) {
            g_source_destroy(source);
            g_source_unref(source);
        }
    }

private:
    static SourceHandle attach(GSource* source, std::function<void()> callback)
    {
        auto* held = new std::function<void()>(std::move(callback));
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                // Run a copy: the callback may drop the handle that owns the source.
                auto call = *static_cast<std::function<void()>*>(data);
                call();
                return G_SOURCE_REMOVE;
            },
            held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
        g_source_attach(source, g_main_context_default());
        SourceHandle handle;
        handle.source_ = source;
        return handle;
    }

    GSource* source_ = nullptr;
};

}  // namespace vantelo::platform
