/*
 * Runs posted blocks on one worker thread that the constructor starts. async appends to blocks_
 * under the mutex and wakes the worker, which pops one block and runs it with the lock released.
 * The destructor sets stopping_, takes the pending blocks and joins.
 */
#include "platform/BackgroundQueue.h"

#include <pthread.h>

namespace vantelo::platform {

BackgroundQueue::BackgroundQueue(std::string name)
    : name_(std::move(name))
{
    worker_ = std::thread([this] { work(); });
}

BackgroundQueue::~BackgroundQueue()
{
    std::deque<Block> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(blocks_);
    }
    wake_.notify_one();
    worker_.join();
}

void BackgroundQueue::async(Block block)
{
    if (!block)
        return;
    {
        std::lock_guard lock(mutex_);
        blocks_.push_back(std::move(block));
    }
    wake_.notify_one();
}

void BackgroundQueue::work()
{
    // Thread names are capped at 15 bytes plus the terminator; a longer one makes the call fail.
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    for (;;) {
        Block block;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !blocks_.empty(); });
            if (stopping_)
                return;
            block = std::move(blocks_.front());
            blocks_.pop_front();
        }
        // Runs outside the lock, so async can post meanwhile, even from within the block.
        block();
    }
}

}  // namespace vantelo::platform
