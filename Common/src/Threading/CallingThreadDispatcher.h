#pragma once

#include "Common/Threading/IDispatcher.h"

namespace tavrin {
namespace threading {

// Runs work at once on whatever thread hands it over, for Dispatch and Post alike; exceptions
// from the work reach the caller. One instance serves the process.
class CallingThreadDispatcher : public IDispatcher {
public:
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return nullptr; }
    const void* GetUnderlyingDispatcherId() const override { return nullptr; }
    void Print(std::ostream* stream) const override;
};

}  // namespace threading
}  // namespace tavrin
