/*
 * Carries out a switch between two groups while payloads keep flowing. PreparePendingSwitch sets
 * up a from state and a to state, ClearForSwitch leaves a clearance in a one-entry mailbox, and
 * the next ProcessPayload call for one of the two groups picks it up. Once a clearance is accepted
 * and the from state has nothing left to produce, the switch completes and the subject announces
 * the new group. Only the mailbox is guarded by the lock here; calls of the other methods must be
 * serialised by the caller.
 */
#include "Stream/Switching/Groups/GroupSwitchSynchronizer.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Stream/Switching/Groups/GroupContextInternal.h"

#include <ctime>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

GroupSwitchSynchronizer::GroupSwitchSynchronizer(
    IGroupSwitchSynchronizerFactory::GroupFailedFunction&& isGroupFailed, const std::string& logPrefix,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const GroupSwitchStateFactory>& groupSwitchStateFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : isGroupFailed_(std::move(isGroupFailed)),
      logPrefix_(logPrefix),
      groupSwitchStateFactory_(groupSwitchStateFactory),
      switchCompletedSubject_(observableFactory->CreateSubject<const GroupContextInternal*, std::exception>()),
      logger_(logger) {}

// Spin lock: the acquire exchange pairs with the release store in UnlockClearance, so the mailbox
// contents written by the last holder are visible. The lock is not recursive; a thread that takes
// it twice waits forever.
void GroupSwitchSynchronizer::LockClearance() {
    bool first = true;
    while (clearanceLock_.exchange(true, std::memory_order_acquire)) {
        // The first failed attempt is retried at once; from the second on, the thread sleeps for
        // at least 1000 ns between attempts, leaving the processor to the holder.
        if (!first) {
            const timespec pause{0, 1000};
            nanosleep(&pause, nullptr);
        }
        first = false;
    }
}

void GroupSwitchSynchronizer::ClearForSwitch(const GroupContextInternal& group,
                                             const std::chrono::microseconds& switchDelay) {
    LockClearance();
    // Overwrites a clearance that has not been picked up yet, so the latest one wins. The address
    // of the group is kept, so the group must outlive the clearance.
    receivedClearance_ = Clearance{&group, switchDelay};
    UnlockClearance();
}

const std::vector<std::shared_ptr<pipeline::Payload>>& GroupSwitchSynchronizer::ProcessPayload(
    const TimePoint& now, const GroupContextInternal& group, const std::shared_ptr<pipeline::Payload>& payload) {
    // The vector is reused, so this call invalidates what the previous call returned.
    outputPayloads_.clear();
    if (fromGroupSwitchState_ != nullptr && fromGroupSwitchState_->GetGroupId() == group.groupId) {
        // Looked up before producing, so a waiting clearance already applies to this payload.
        CheckAndProcessClearanceToSwitch(now);
        fromGroupSwitchState_->ProducePayloads(now, payload, &outputPayloads_);
        CompleteSwitchIfPossible();
    } else if (toGroupSwitchState_ != nullptr && toGroupSwitchState_->GetGroupId() == group.groupId) {
        CheckAndProcessClearanceToSwitch(now);
        // The from state is not null here, because PreparePendingSwitch sets both states together.
        // Its remaining payloads are appended first, so they precede those of the group switched
        // to; boost::none means that no new payload came in for it.
        if (fromGroupSwitchState_->HasMorePayloadsToProduce()) {
            fromGroupSwitchState_->ProducePayloads(now, boost::none, &outputPayloads_);
        }
        toGroupSwitchState_->ProducePayloads(now, payload, &outputPayloads_);
        CompleteSwitchIfPossible();
    } else {
        // The payload's group has no role in the latest switch, or no switch was ever prepared. It
        // passes unchanged, after any payloads the from state still had to give.
        if (fromGroupSwitchState_ != nullptr && fromGroupSwitchState_->HasMorePayloadsToProduce()) {
            fromGroupSwitchState_->ProducePayloads(now, boost::none, &outputPayloads_);
        }
        outputPayloads_.push_back(payload);
    }
    return outputPayloads_;
}

void GroupSwitchSynchronizer::CheckAndProcessClearanceToSwitch(const TimePoint& now) {
    if (fromGroupSwitchState_ == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, logPrefix_ << ": Likely an internal programming error: This method should never "
                                                 "be called without a pending switch");
        return;
    }
    // One clearance at most is accepted per switch. The states outlive a completed switch, so this
    // is also reached with nothing pending; a clearance arriving then stays in the mailbox until
    // another switch is prepared.
    if (acceptedClearance_ || pendingFromGroup_ == nullptr || pendingToGroup_ == nullptr) {
        return;
    }
    LockClearance();
    // Copied out and emptied under the lock, which is released before the logging and the
    // callbacks below, so a thread in ClearForSwitch waits only for the copy.
    const boost::optional<Clearance> clearance = receivedClearance_;
    receivedClearance_ = boost::none;
    UnlockClearance();
    if (!clearance) {
        return;
    }
    // The mailbox is already empty, so a mismatch discards the clearance for good. With a switch
    // from 2 to 3 pending, a clearance for group 1 is dropped and the switch goes on waiting for
    // one for group 2.
    if (clearance->group->groupId != fromGroupSwitchState_->GetGroupId()) {
        TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Received clearance to switch from group with id ["
                                  << clearance->group->groupId << "] with switch delay ["
                                  << clearance->switchDelay.count()
                                  << "us]. We are currently waiting for clearance to switch from group with id ["
                                  << fromGroupSwitchState_->GetGroupId() << "]. Will ignore this clearance event.";
        return;
    }
    // Whether the group has failed is judged at the moment of acceptance and passed on once.
    const bool failed = isGroupFailed_(now, *pendingFromGroup_);
    fromGroupSwitchState_->AllowSwitch(clearance->switchDelay, failed);
    TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Received clearance to switch from group [" << *fromGroupSwitchState_
                              << "] (failed [" << failed << "]) to group [" << *toGroupSwitchState_
                              << "]. Switch delay [" << clearance->switchDelay.count() << "us]";
    acceptedClearance_ = clearance;
}

void GroupSwitchSynchronizer::CompleteSwitchIfPossible() {
    // Both conditions are needed: without a clearance the switch stays pending even if the from
    // state is drained, and with one it waits until the from state is drained.
    if (!acceptedClearance_ || fromGroupSwitchState_->HasMorePayloadsToProduce()) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Completed switch from group [" << *fromGroupSwitchState_
                              << "] to group [" << *toGroupSwitchState_ << "]";
    // The pending fields are cleared before the notification, so a subscriber called from OnNext
    // sees no switch in progress and can prepare the next one. The states stay, as the to state is
    // the starting point of that next switch.
    const GroupContextInternal* completed = pendingToGroup_;
    pendingFromGroup_ = nullptr;
    pendingToGroup_ = nullptr;
    acceptedClearance_ = boost::none;
    switchCompletedSubject_->OnNext(completed);
}

void GroupSwitchSynchronizer::PreparePendingSwitch(const GroupContextInternal& from, const GroupContextInternal& to) {
    if (toGroupSwitchState_ != nullptr) {
        // Switches must chain: after 1 to 2, a switch from 2 to 3 is accepted, but one from 1 to 3
        // fails the check.
        TAVRIN_CHECK(toGroupSwitchState_->GetGroupId() == from.groupId,
                     "Programming error: Expected from-group with id ["
                         << toGroupSwitchState_->GetGroupId() << "], but received instead [" << from.groupId << "]");
        // The new state is made before either member changes, so an exception from PrepareSwitchTo
        // leaves the earlier pair intact.
        std::shared_ptr<IGroupSwitchState> next = toGroupSwitchState_->PrepareSwitchTo(to);
        fromGroupSwitchState_ = std::move(toGroupSwitchState_);
        toGroupSwitchState_ = std::move(next);
    } else {
        std::shared_ptr<IGroupSwitchState> initial = groupSwitchStateFactory_->CreateInitialGroupSwitchState(from);
        toGroupSwitchState_ = initial->PrepareSwitchTo(to);
        fromGroupSwitchState_ = std::move(initial);
    }
    pendingFromGroup_ = &from;
    pendingToGroup_ = &to;
    // A clearance accepted for an unfinished switch belongs to the group left then; the new switch
    // waits for the clearance of its own from-group.
    acceptedClearance_ = boost::none;
    TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Preparing to switch from group [" << *fromGroupSwitchState_
                              << "] to group [" << *toGroupSwitchState_ << "].";
}

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
