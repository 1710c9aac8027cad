#pragma once

#include "Sdk/Room/Member.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

// A member commit retried up to three times on conflict: after each conflict the member is reloaded and
// the scheduler decides whether and when to run the retry (re-applying the caller's changes first). A
// retry the scheduler drops reports the conflict. Disposing the returned disposable abandons the update:
// no further commit is sent and the callback is not called for later results.
class MemberUpdateWithRetry {
public:
    using RetryScheduler = std::function<void(const std::function<void()>&)>;

    static constexpr unsigned long kMaxRetriedAttempt = 2;

    // The first commit is sent at once; the callback and the scheduler must be set.
    static std::unique_ptr<disposable::IDisposable> CommitChanges(
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<tavrin::room::Member>& member, const tavrin::room::Member::CommitCallback& callback,
        const RetryScheduler& retryScheduler);
    // One attempt; does nothing once the update was abandoned.
    static void CommitChanges(const std::shared_ptr<std::atomic<bool>>& active, unsigned long attempt,
                              const std::shared_ptr<tavrin::room::Member>& member,
                              const tavrin::room::Member::CommitCallback& callback,
                              const RetryScheduler& retryScheduler);
};

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
