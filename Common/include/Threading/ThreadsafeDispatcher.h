#pragma once

#include "Common/Threading/IDispatcher.h"

#include <memory>

namespace tavrin {
namespace threading {

// A dispatcher whose type states that its work runs serialised: construction refuses a dispatcher
// whose IsThreadSafe() is false. Adds no locking and no re-dispatching.
class ThreadsafeDispatcher : public virtual IDispatcher {
public:
    explicit ThreadsafeDispatcher(const std::shared_ptr<IDispatcher>& dispatcher);

    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;
    void Print(std::ostream* stream) const override;

protected:
    const std::shared_ptr<IDispatcher> innerDispatcher_;
};

}  // namespace threading
}  // namespace tavrin
