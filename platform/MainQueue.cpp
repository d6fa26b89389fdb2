#include "platform/MainQueue.h"

#include <glib.h>

namespace vantelo::platform {

MainQueue& MainQueue::main()
{
    static MainQueue queue;
    return queue;
}

void MainQueue::async(Block block)
{
    // An empty block would throw when run, from inside a GLib idle callback.
    if (!block)
        return;
    blocks_.push_back(std::move(block));
    if (attached_)
        scheduleIdle();
}

bool MainQueue::runOne()
{
    if (blocks_.empty())
        return false;
    // Pop first: the block may post more blocks or drain the queue itself.
    Block block = std::move(blocks_.front());
    blocks_.pop_front();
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

void MainQueue::attachToMainContext()
{
    attached_ = true;
    if (!blocks_.empty())
        scheduleIdle();
}

void MainQueue::scheduleIdle()
{
    if (idleSource_ != 0)
        return;
    idleSource_ = g_idle_add(
        [](gpointer data) -> gboolean {
            auto* queue = static_cast<MainQueue*>(data);
            queue->runOne();
            if (queue->blocks_.empty()) {
                queue->idleSource_ = 0;
                return G_SOURCE_REMOVE;
            }
            return G_SOURCE_CONTINUE;
        },
        this);
}

}  // namespace vantelo::platform
