#pragma once

#include <thread>

namespace tavrin {
namespace testbackend {

// Runs the process's main queue on a thread of its own, for a program whose main thread waits
// elsewhere: the legs' factories read the application state through that queue, and would otherwise
// wait out its time limit. Stops and joins on destruction.
class MainQueuePump {
public:
    // Binds the main queue to the new thread before returning.
    MainQueuePump();
    ~MainQueuePump();
    MainQueuePump(const MainQueuePump&) = delete;
    MainQueuePump& operator=(const MainQueuePump&) = delete;

private:
    std::thread thread_;
};

}  // namespace testbackend
}  // namespace tavrin
