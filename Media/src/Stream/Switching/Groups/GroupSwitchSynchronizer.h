/*
 * Declares the synchronizer that merges the payloads of two groups during a switch and reports
 * when the switch is done. Its from and to states are both null until the first switch is prepared
 * and both set afterwards, while the pending pointers are set only as long as a switch is
 * unfinished. A clearance moves from the received slot, written under the lock, to the accepted
 * slot, which the payload path uses without it.
 */
#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Observable/ISubject.h"
#include "Common/Observable/ObservableFactory.h"
#include "Media/Stream/Switching/Groups/GroupSwitchStateFactory.h"
#include "Media/Stream/Switching/Groups/IGroupSwitchSynchronizerFactory.h"
#include "Stream/Switching/Groups/IGroupSwitchState.h"
#include "Stream/Switching/Groups/IGroupSwitchSynchronizer.h"

#include <boost/optional.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

class GroupSwitchSynchronizer final : public IGroupSwitchSynchronizer {
public:
    GroupSwitchSynchronizer(IGroupSwitchSynchronizerFactory::GroupFailedFunction&& isGroupFailed,
                            const std::string& logPrefix,
                            const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                            const std::shared_ptr<const GroupSwitchStateFactory>& groupSwitchStateFactory,
                            const std::shared_ptr<logging::Logger>& logger);

    bool IsSwitchInProgress() const override { return pendingFromGroup_ != nullptr && pendingToGroup_ != nullptr; }
    std::shared_ptr<observable::IObservable<const GroupContextInternal*, std::exception>> GetSwitchCompletedObservable()
        const override {
        return switchCompletedSubject_;
    }
    // The result refers to a member and is valid only until the next call; a caller that needs the
    // payloads longer must copy them.
    const std::vector<std::shared_ptr<pipeline::Payload>>& ProcessPayload(
        const TimePoint& now, const GroupContextInternal& group,
        const std::shared_ptr<pipeline::Payload>& payload) override;
    // Keeps the addresses of both groups, which must stay valid until the switch completes or
    // another replaces it.
    void PreparePendingSwitch(const GroupContextInternal& from, const GroupContextInternal& to) override;
    void ClearForSwitch(const GroupContextInternal& group, const std::chrono::microseconds& switchDelay) override;

private:
    struct Clearance {
        const GroupContextInternal* group = nullptr;
        std::chrono::microseconds switchDelay{0};
    };

    void CheckAndProcessClearanceToSwitch(const TimePoint& now);
    void CompleteSwitchIfPossible();
    void LockClearance();
    void UnlockClearance() { clearanceLock_.store(false, std::memory_order_release); }

    const IGroupSwitchSynchronizerFactory::GroupFailedFunction isGroupFailed_;
    const std::string logPrefix_;
    const std::shared_ptr<const GroupSwitchStateFactory> groupSwitchStateFactory_;
    const std::shared_ptr<observable::ISubject<const GroupContextInternal*, std::exception>> switchCompletedSubject_;
    const std::shared_ptr<logging::Logger> logger_;
    std::vector<std::shared_ptr<pipeline::Payload>> outputPayloads_;
    // Kept after completion, so payloads of these two groups still pass through their states when
    // IsSwitchInProgress is false.
    std::shared_ptr<IGroupSwitchState> fromGroupSwitchState_;
    std::shared_ptr<IGroupSwitchState> toGroupSwitchState_;
    const GroupContextInternal* pendingFromGroup_ = nullptr;
    const GroupContextInternal* pendingToGroup_ = nullptr;
    boost::optional<Clearance> acceptedClearance_;
    // The only field besides the lock flag that ClearForSwitch touches; access it with
    // clearanceLock_ held.
    boost::optional<Clearance> receivedClearance_;
    std::atomic<bool> clearanceLock_{false};
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
