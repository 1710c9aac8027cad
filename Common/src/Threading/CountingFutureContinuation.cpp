#include "Common/Threading/CountingFutureContinuation.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace threading {

CountingFutureContinuation::CountingFutureContinuation(std::shared_ptr<std::atomic<uint64_t>> count,
                                                       std::weak_ptr<IFutureContinuation> target)
    : count_(std::move(count)), target_(std::move(target)) {}

void CountingFutureContinuation::Invoke() {
    // Decrements only from a positive count, so a surplus invocation cannot wrap the counter and
    // fire the target a second time.
    uint64_t count = count_->load();
    do {
        TAVRIN_CHECK(count != 0,
                     "Programming error: count was not initialized correctly, attempting to decrement count 0");
    } while (!count_->compare_exchange_weak(count, count - 1));
    if (count != 1) {
        return;
    }
    if (const std::shared_ptr<IFutureContinuation> target = target_.lock()) {
        target->Invoke();
    }
}

}  // namespace threading
}  // namespace tavrin
