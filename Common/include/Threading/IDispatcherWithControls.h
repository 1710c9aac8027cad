#pragma once

#include <memory>

namespace tavrin {
namespace threading {

// A dispatcher whose worker threads are started and stopped by its owner.
template <typename TDispatcher>
class IDispatcherWithControls {
public:
    virtual ~IDispatcherWithControls() = default;

    virtual std::shared_ptr<TDispatcher> GetDispatcher() = 0;
    virtual void Start() = 0;
    // Blocks until the loops of all worker threads have ended.
    virtual void WaitOnExit() = 0;
    // Asks the worker threads to finish; does not wait.
    virtual void Stop() = 0;
};

}  // namespace threading
}  // namespace tavrin
