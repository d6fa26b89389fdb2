#pragma once

#include <cstddef>
#include <deque>
#include <functional>

namespace vantelo::platform {

// The application's main queue: blocks posted here run later on the main
// thread, one at a time, in posting order. The app drains it from a GLib idle
// source; tests drain it directly.
class MainQueue {
public:
    using Block = std::function<void()>;

    static MainQueue& main();

    void async(Block block);

    // Runs the oldest block. False when the queue was empty.
    bool runOne();
    // Runs blocks until none is left, including blocks posted while draining.
    std::size_t drain();
    std::size_t pending() const { return blocks_.size(); }

    // Lets GLib's default main context run the queue: one block per idle
    // dispatch, so input and drawing interleave with long queues.
    void attachToMainContext();

private:
    void scheduleIdle();

    std::deque<Block> blocks_;
    bool attached_ = false;
    unsigned idleSource_ = 0;
};

// dispatch_async on the main queue.
inline void dispatchMainAsync(MainQueue::Block block) { MainQueue::main().async(std::move(block)); }

}  // namespace vantelo::platform
