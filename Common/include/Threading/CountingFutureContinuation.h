#pragma once

#include "Common/Threading/IFutureContinuation.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace threading {

// One of a set that shares a counter: the invocation that brings the counter to zero invokes the
// target, on its own thread.
class CountingFutureContinuation : public IFutureContinuation {
public:
    CountingFutureContinuation(std::shared_ptr<std::atomic<uint64_t>> count, std::weak_ptr<IFutureContinuation> target);

    void Invoke() override;

private:
    const std::shared_ptr<std::atomic<uint64_t>> count_;
    const std::weak_ptr<IFutureContinuation> target_;
};

}  // namespace threading
}  // namespace tavrin
