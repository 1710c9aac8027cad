#include "Api/Room/MemberUpdateWithRetry.h"

#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

std::unique_ptr<disposable::IDisposable> MemberUpdateWithRetry::CommitChanges(
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<tavrin::room::Member>& member, const tavrin::room::Member::CommitCallback& callback,
    const RetryScheduler& retryScheduler) {
    TAVRIN_CHECK(callback && retryScheduler, "A member update with retry needs a callback and a retry scheduler");
    const auto active = std::make_shared<std::atomic<bool>>(true);
    CommitChanges(active, 0, member, callback, retryScheduler);
    return disposableFactory->CreateAllDisposable([active] { active->store(false); });
}

void MemberUpdateWithRetry::CommitChanges(const std::shared_ptr<std::atomic<bool>>& active, unsigned long attempt,
                                          const std::shared_ptr<tavrin::room::Member>& member,
                                          const tavrin::room::Member::CommitCallback& callback,
                                          const RetryScheduler& retryScheduler) {
    if (!active->load()) {
        return;
    }
    member->CommitChanges([active, attempt, member, callback, retryScheduler](
                              const tavrin::common::RequestStatus& status, const std::string& message) {
        if (!active->load()) {
            return;
        }
        if (status != tavrin::common::RequestStatus::kConflict || attempt > kMaxRetriedAttempt) {
            callback(status, message);
            return;
        }
        member->Reload();
        // Reports the conflict unless the retry runs first.
        auto conflictReport =
            std::make_shared<system::ScopeExit>([callback, status, message] { callback(status, message); });
        const std::function<void()> retry = [active, attempt, member, callback, retryScheduler, conflictReport] {
            conflictReport->Dismiss();
            CommitChanges(active, attempt + 1, member, callback, retryScheduler);
        };
        retryScheduler(retry);
        conflictReport.reset();
    });
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
