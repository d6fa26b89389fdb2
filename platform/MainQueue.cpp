#include "platform/MainQueue.h"

#include <glib.h>

namespace vantelo::platform {

MainQueue& MainQueue::main()
{
    static MainQueue* const queue = new MainQueue;
    return *queue;
}

MainQueue::~MainQueue()
{
    std::lock_guard lock(mutex_);
    if (idleSource_) {
        g_source_destroy(idleSource_);
        g_source_unref(idleSource_);
        idleSource_ = nullptr;
    }
}

void MainQueue::async(Block block)
{
    // An empty block would throw when run, from inside a GLib idle callback.
    if (!block)
        return;
    std::lock_guard lock(mutex_);
    blocks_.push_back(std::move(block));
    if (attached_)
        scheduleIdleLocked();
}

bool MainQueue::runOne()
{
    Block block;
    {
        std::lock_guard lock(mutex_);
        if (blocks_.empty())
            return false;
        // Pop first: the block may post more blocks or drain the queue itself.
        block = std::move(blocks_.front());
        blocks_.pop_front();
    }
    block();
    return true;
}

std::size_t MainQueue::drain()
{
    std::size_t ran = 0;
    while (runOne())
        ++ran;
    return ran;
}

std::size_t MainQueue::pending() const
{
    std::lock_guard lock(mutex_);
    return blocks_.size();
}

void MainQueue::attachToMainContext()
{
    std::lock_guard lock(mutex_);
    attached_ = true;
    if (!blocks_.empty())
        scheduleIdleLocked();
}

void MainQueue::scheduleIdleLocked()
{
    if (idleSource_)
        return;
    // Attaching is safe from any thread and wakes the main context if it is
    // waiting. The source itself is kept, not an id, so that a queue that goes
    // away can take its source off the context.
    idleSource_ = g_idle_source_new();
    g_source_set_callback(idleSource_, &MainQueue::dispatchIdle, this, nullptr);
    g_source_attach(idleSource_, g_main_context_default());
}

int MainQueue::dispatchIdle(void* data)
{
    auto* queue = static_cast<MainQueue*>(data);
    queue->runOne();
    std::lock_guard lock(queue->mutex_);
    if (!queue->blocks_.empty())
        return G_SOURCE_CONTINUE;
    // A post from now on attaches a new source. GLib holds its own reference
    // to this one until it has removed it.
    g_source_unref(queue->idleSource_);
    queue->idleSource_ = nullptr;
    return G_SOURCE_REMOVE;
}

}  // namespace vantelo::platform
