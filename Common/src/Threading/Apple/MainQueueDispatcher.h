#pragma once

#include "Common/Threading/IDispatcher.h"

namespace tavrin {
namespace threading {
namespace apple {

// Runs work on the application's main thread through the main queue: inline for Dispatch on the
// main thread, queued otherwise. Each instance is its own identity although all share the thread.
class MainQueueDispatcher : public IDispatcher {
public:
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override;
};

}  // namespace apple
}  // namespace threading
}  // namespace tavrin
