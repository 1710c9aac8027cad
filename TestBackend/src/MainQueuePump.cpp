#include "MainQueuePump.h"

#include "Common/Threading/Apple/MainQueue.h"

#include <future>

namespace tavrin {
namespace testbackend {

MainQueuePump::MainQueuePump() {
    std::promise<void> bound;
    auto isBound = bound.get_future();
    thread_ = std::thread([&bound] {
        auto& queue = threading::apple::MainQueue::Instance();
        queue.BindToCallingThread();
        bound.set_value();
        queue.Run();
    });
    isBound.wait();
}

MainQueuePump::~MainQueuePump() {
    // Queued rather than called, so that a stop cannot reach the queue before it runs.
    threading::apple::MainQueue::Instance().Submit([] { threading::apple::MainQueue::Instance().Stop(); });
    thread_.join();
}

}  // namespace testbackend
}  // namespace tavrin
