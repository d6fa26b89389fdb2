#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

typedef struct _GSource GSource;

namespace vantelo::platform {

// The application's main queue: blocks posted here run later on the main
// thread, one at a time, in posting order. The app drains it from a GLib idle
// source; tests drain it directly.
//
// Any thread may post; only the main thread runs blocks (runOne, drain and the
// idle source). A post from another thread wakes the main context.
class MainQueue {
public:
    using Block = std::function<void()>;

    // The process's queue. It is never destroyed, so that a worker thread
    // that finishes during exit still has somewhere to post.
    static MainQueue& main();

    MainQueue() = default;
    ~MainQueue();
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    void async(Block block);

    // Runs the oldest block. False when the queue was empty.
    bool runOne();
    // Runs blocks until none is left, including blocks posted while draining.
    std::size_t drain();
    std::size_t pending() const;

    // Lets GLib's default main context run the queue: one block per idle
    // dispatch, so input and drawing interleave with long queues.
    void attachToMainContext();

private:
    // With mutex_ held.
    void scheduleIdleLocked();
    // The idle source's callback; takes mutex_ itself.
    static int dispatchIdle(void* data);

    mutable std::mutex mutex_;
    std::deque<Block> blocks_;
    bool attached_ = false;
    GSource* idleSource_ = nullptr;  // our reference while it is attached
};

// dispatch_async on the main queue.
inline void dispatchMainAsync(MainQueue::Block block) { MainQueue::main().async(std::move(block)); }

}  // namespace vantelo::platform
