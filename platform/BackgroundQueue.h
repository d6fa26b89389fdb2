#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vantelo::platform {

// A serial queue off the main thread: one worker thread runs the posted
// blocks one at a time, in posting order. It is where waiting happens
// (network replies); a block hands its outcome back with dispatchMainAsync.
//
// Blocks must not touch widgets or main-thread state, and should move
// anything that has to be released on the main thread into the block they
// post there.
class BackgroundQueue {
public:
    using Block = std::function<void()>;

    // `name` names the worker thread (up to 15 characters show in tools).
    explicit BackgroundQueue(std::string name);
    // Waits for the running block to end; blocks not yet started are dropped.
    ~BackgroundQueue();
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    // Safe from any thread. An empty block is dropped.
    void async(Block block);

private:
    void work();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Block> blocks_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace vantelo::platform
