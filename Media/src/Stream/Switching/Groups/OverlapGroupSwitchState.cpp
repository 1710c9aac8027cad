/*
 * Decides on arrival whether an overlap group's payload is put out, and stores none.
 * PrepareSwitchTo moves the state once from kTo to kFrom and creates the next group's state.
 * AllowSwitch opens the output in the first mode and clears the group for leaving in the second,
 * where a delay becomes a budget of media time that ProducePayloads spends before allowing the
 * next state.
 */
#include "Stream/Switching/Groups/OverlapGroupSwitchState.h"

#include "Common/System/Checks.h"
#include "Stream/Switching/Groups/GroupContextInternal.h"

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

OverlapGroupSwitchState::OverlapGroupSwitchState(
    const boost::optional<std::shared_ptr<IGroupSwitchState>>& previous, const GroupContextInternal& group,
    const std::shared_ptr<const GroupSwitchStateFactory>& groupSwitchStateFactory)
    : groupSwitchStateFactory_(groupSwitchStateFactory), groupId_(group.groupId), groupType_(group.groupType) {
    // An insertion state cleared here stops producing, and its PrepareSwitchTo then allows this
    // state without waiting for a tail. For an overlap state the call does nothing.
    if (previous && *previous) {
        (*previous)->ClearAllCachedPayloads();
    }
}

void OverlapGroupSwitchState::Print(std::ostream* stream) const {
    *stream << "OverlapGroupSwitchState[GroupId=" << groupId_ << ", GroupType=" << groupType_ << ", Mode=" << mode_
            << ", SwitchAllowedFrom=" << switchAllowedFrom_ << ", SwitchAllowedTo=" << switchAllowedTo_
            << ", AmountOfPayloadsToContinuePassingThroughInFromMode="
            << amountOfPayloadsToContinuePassingThroughInFromMode_.count() << "us, SwitchDelay=" << switchDelay_.count()
            << "us]";
}

bool OverlapGroupSwitchState::HasMorePayloadsToProduce() const {
    switch (mode_) {
        case GroupSwitchStateMode::kTo:
            return true;
        case GroupSwitchStateMode::kFrom:
            // After the clearance, the group still counts as producing until its budget is spent;
            // without a delay it is finished at once.
            return !switchAllowedFrom_ || amountOfPayloadsToContinuePassingThroughInFromMode_.count() > 0;
    }
    return false;
}

void OverlapGroupSwitchState::ProducePayloads(const TimePoint& /*now*/,
                                              const boost::optional<std::shared_ptr<pipeline::Payload>>& payload,
                                              std::vector<std::shared_ptr<pipeline::Payload>>* output) {
    if (!payload) {
        return;
    }
    if (mode_ == GroupSwitchStateMode::kTo) {
        if (switchAllowedTo_) {
            output->push_back(*payload);
        }
        return;
    }
    if (mode_ != GroupSwitchStateMode::kFrom) {
        return;
    }
    if (!switchAllowedFrom_) {
        output->push_back(*payload);
        return;
    }
    // The budget is spent and the next group already allowed, so later payloads are dropped. This
    // also keeps AllowSwitch below from being called twice.
    if (amountOfPayloadsToContinuePassingThroughInFromMode_.count() < 1) {
        return;
    }
    // A payload without a set duration passes but uses none of the budget.
    const pipeline::Payload::Duration duration = (*payload)->GetDuration() == pipeline::Payload::kDurationNotSet
                                                     ? pipeline::Payload::Duration(0)
                                                     : (*payload)->GetDuration();
    const std::chrono::microseconds left = amountOfPayloadsToContinuePassingThroughInFromMode_ - duration;
    // The payload that crosses the limit is still put out whole. With a budget of 50 ms and
    // payloads of 20 ms, 30 and then 10 ms are left, and the third payload brings it to zero and
    // allows the next group.
    amountOfPayloadsToContinuePassingThroughInFromMode_ = left.count() > 0 ? left : std::chrono::microseconds(0);
    output->push_back(*payload);
    if (amountOfPayloadsToContinuePassingThroughInFromMode_.count() == 0) {
        // The full original delay is passed on, not the spent budget; an insertion state takes it
        // as the media time to keep cached.
        toGroupSwitchState_->AllowSwitch(switchDelay_, false);
    }
}

std::shared_ptr<IGroupSwitchState> OverlapGroupSwitchState::PrepareSwitchTo(const GroupContextInternal& group) {
    TAVRIN_CHECK(mode_ == GroupSwitchStateMode::kTo, *this << ": Can only switch state once");
    // Set before the factory call, so that the next state is built against a state already being
    // left. shared_from_this needs this object to be owned by a shared pointer.
    mode_ = GroupSwitchStateMode::kFrom;
    toGroupSwitchState_ = groupSwitchStateFactory_->CreateGroupSwitchState(group, shared_from_this());
    return toGroupSwitchState_;
}

void OverlapGroupSwitchState::AllowSwitch(const std::chrono::microseconds& switchDelay, bool fromGroupFailed) {
    if (mode_ == GroupSwitchStateMode::kTo) {
        TAVRIN_CHECK(!switchAllowedTo_, *this << ": Can call AllowSwitch only once");
        switchAllowedTo_ = true;
        return;
    }
    if (mode_ != GroupSwitchStateMode::kFrom) {
        return;
    }
    TAVRIN_CHECK(!switchAllowedFrom_, *this << ": Can call AllowSwitch only once");
    switchAllowedFrom_ = true;
    // A failed group may deliver nothing more to spend a budget on, so the next group is allowed
    // at once, whatever the delay.
    if (fromGroupFailed || switchDelay.count() < 1) {
        switchDelay_ = std::chrono::microseconds(0);
        toGroupSwitchState_->AllowSwitch(std::chrono::microseconds(0), false);
        return;
    }
    amountOfPayloadsToContinuePassingThroughInFromMode_ = switchDelay;
    switchDelay_ = switchDelay;
}

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
