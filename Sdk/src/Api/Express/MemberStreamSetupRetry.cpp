/*
 * Decides whether a failed stream setup is tried again and, if so, schedules the action on the
 * delayed dispatcher. The handle of the scheduled retry is kept under the mutex.
 */
#include "Api/Express/MemberStreamSetupRetry.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Threading/IDispatcherWithDelay.h"

#include <chrono>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

MemberStreamSetupRetry::MemberStreamSetupRetry(std::shared_ptr<threading::IDispatcherWithDelay> dispatcher)
    : dispatcher_(std::move(dispatcher)) {}

// Defined here because the header only forward-declares IDisposable, and unique_ptr needs the
// complete type to delete it.
MemberStreamSetupRetry::~MemberStreamSetupRetry() = default;

bool MemberStreamSetupRetry::TryRetry(const tavrin::common::RequestStatus& status,
                                      const std::shared_ptr<tavrin::common::OptionalAction>& action) {
    // The atomic increment gives each concurrent caller its own number: 0 and 1 may retry, 2 and
    // above may not.
    const uint32_t seen = failures_.fetch_add(1);
    if (status != tavrin::common::RequestStatus::kNotReady || seen >= kNotReadyRetries || !action ||
        !action->IsPresent()) {
        return false;
    }
    // Grows with the square: seen 0 gives 1000 ms, seen 1 gives 4000 ms.
    const std::chrono::milliseconds delay((seen + 1) * (seen + 1) * 1000);
    std::unique_ptr<disposable::IDisposable> retry = dispatcher_->DispatchInCancelable(
        delay, [action] { action->Perform(); }, __PRETTY_FUNCTION__);
    // The retry it replaces is cancelled outside the lock.
    std::unique_ptr<disposable::IDisposable> previous;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        previous = std::move(pendingRetry_);
        pendingRetry_ = std::move(retry);
    }
    return true;
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
