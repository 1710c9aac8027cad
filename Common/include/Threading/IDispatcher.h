#pragma once

#include "Common/System/IPrintable.h"

#include <functional>

namespace tavrin {
namespace threading {

// Runs work on a chosen thread or serial context. `Dispatch` runs the work inside the call when the
// caller is already in the dispatcher's context (as each implementation allows) and queues it
// otherwise; `Post` always queues. The description points to static text naming the work.
class IDispatcher : public virtual system::IPrintable {
public:
    ~IDispatcher() override = default;

    virtual void Dispatch(std::function<void()>&& work, const char* description) = 0;
    virtual void Post(std::function<void()>&& work, const char* description) = 0;
    virtual bool RunningInThisThread() const = 0;
    // True when work given to this dispatcher never runs concurrently with other work given to it.
    virtual bool IsThreadSafe() const = 0;
    // Identity of the serial context that runs the work; only compared, never dereferenced.
    virtual const void* GetDispatcherId() const = 0;
    // Identity of the underlying loop or thread (shared by strands of one I/O service).
    virtual const void* GetUnderlyingDispatcherId() const = 0;
};

}  // namespace threading
}  // namespace tavrin
