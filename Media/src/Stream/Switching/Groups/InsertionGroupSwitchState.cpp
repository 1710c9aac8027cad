/*
 * Runs an insertion group through two modes: it starts in kTo, and PrepareSwitchTo moves it to
 * kFrom for good. AllowSwitch serves both, first opening the output and setting the delay, later
 * clearing the group for leaving. ProducePayloads measures the cached media time against that
 * delay, and AllowToGroupSwitch hands over to the next group's state, which exists only after
 * PrepareSwitchTo.
 */
#include "Stream/Switching/Groups/InsertionGroupSwitchState.h"

#include "Common/System/Checks.h"
#include "Stream/Switching/Groups/GroupContextInternal.h"

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

InsertionGroupSwitchState::InsertionGroupSwitchState(
    const GroupContextInternal& group, const std::shared_ptr<const GroupSwitchStateFactory>& groupSwitchStateFactory)
    : groupSwitchStateFactory_(groupSwitchStateFactory), groupId_(group.groupId), groupType_(group.groupType) {}

void InsertionGroupSwitchState::Print(std::ostream* stream) const {
    *stream << "InsertionGroupSwitchState[GroupId=" << groupId_ << ", GroupType=" << groupType_ << ", Mode=" << mode_
            << ", SwitchAllowedFrom=" << switchAllowedFrom_ << ", SwitchAllowedTo=" << switchAllowedTo_
            << ", Delay=" << delay_.count() << "us, MostRecentCachedPayloadProducedInToMode=";
    if (mostRecentCachedPayloadProducedInToMode_) {
        *stream << "@" << mostRecentCachedPayloadProducedInToMode_->time_since_epoch().count() << "us";
    } else {
        *stream << "N/A";
    }
    *stream << ", AllowPayloadsPassingThroughInFromMode=" << allowPayloadsPassingThroughInFromMode_
            << ", CacheSize=" << payloadCache_.GetSize().count() << "us, IsCacheEmpty=" << payloadCache_.IsEmpty()
            << "]";
}

// While leaving, both conditions must be met before this turns false: the clearance has come and
// the cache is empty.
bool InsertionGroupSwitchState::HasMorePayloadsToProduce() const {
    switch (mode_) {
        case GroupSwitchStateMode::kTo:
            return true;
        case GroupSwitchStateMode::kFrom:
            return !switchAllowedFrom_ || !payloadCache_.IsEmpty();
    }
    return false;
}

// Several paths reach this, some repeatedly, while the next state's AllowSwitch fails its check on
// a second call in kTo; hence the flag. An insertion group inherits this group's delay, an overlap
// group gets zero.
void InsertionGroupSwitchState::AllowToGroupSwitch() {
    if (toGroupAllowed_) {
        return;
    }
    toGroupAllowed_ = true;
    toGroupSwitchState_->AllowSwitch(
        toGroupSwitchState_->GetGroupType() == GroupType::kInsertion ? delay_ : std::chrono::microseconds(0), false);
}

void InsertionGroupSwitchState::ProducePayloads(const TimePoint& now,
                                                const boost::optional<std::shared_ptr<pipeline::Payload>>& payload,
                                                std::vector<std::shared_ptr<pipeline::Payload>>* output) {
    if (!allowPayloadsPassingThroughInFromMode_ && mode_ == GroupSwitchStateMode::kFrom) {
        return;
    }
    if (payload) {
        // With a delay, a new payload has to queue behind those still held back, or it would
        // overtake them.
        if (switchAllowedFrom_ && delay_.count() < 1) {
            output->push_back(*payload);
            return;
        }
        payloadCache_.Insert(*payload);
    }
    if (mode_ == GroupSwitchStateMode::kTo) {
        if (!switchAllowedTo_) {
            return;
        }
        while (!payloadCache_.IsEmpty()) {
            // With a delay of 300 ms and 500 ms cached, the oldest payloads go out until at most
            // 300 ms remain. A zero delay empties the cache.
            if (delay_.count() != 0 && delay_ >= payloadCache_.GetSize()) {
                break;
            }
            output->push_back(payloadCache_.TakeOldest());
            mostRecentCachedPayloadProducedInToMode_ = now;
        }
        return;
    }
    if (mode_ != GroupSwitchStateMode::kFrom) {
        return;
    }
    // A group left before it released anything starts its clock here, so its tail gets one full
    // delay from now.
    if (!mostRecentCachedPayloadProducedInToMode_) {
        mostRecentCachedPayloadProducedInToMode_ = now;
    }
    if (payloadCache_.IsEmpty()) {
        AllowToGroupSwitch();
        return;
    }
    // The time of the last release in kTo is not moved while leaving, so the tail has a fixed
    // deadline. With a 300 ms delay, 100 ms after that release 200 ms remain, and payloads go out
    // until the cache spans no more than that; at 300 ms the rest is flushed.
    const std::chrono::microseconds remaining = *mostRecentCachedPayloadProducedInToMode_ + delay_ - now;
    if (remaining.count() <= 0) {
        while (!payloadCache_.IsEmpty()) {
            output->push_back(payloadCache_.TakeOldest());
        }
        AllowToGroupSwitch();
        return;
    }
    while (!payloadCache_.IsEmpty()) {
        if (remaining >= payloadCache_.GetSize()) {
            return;
        }
        output->push_back(payloadCache_.TakeOldest());
    }
    AllowToGroupSwitch();
}

std::shared_ptr<IGroupSwitchState> InsertionGroupSwitchState::PrepareSwitchTo(const GroupContextInternal& group) {
    TAVRIN_CHECK(mode_ == GroupSwitchStateMode::kTo, *this << ": Can only switch state once");
    // The mode must change before the next state is created, because that state's constructor may
    // call ClearAllCachedPayloads on this one, which checks for kFrom.
    mode_ = GroupSwitchStateMode::kFrom;
    toGroupSwitchState_ = groupSwitchStateFactory_->CreateGroupSwitchState(group, shared_from_this());
    // The cache was cleared during the creation above, so ProducePayloads will return early and
    // can't allow the next group. It has to happen here, once toGroupSwitchState_ is set.
    if (!allowPayloadsPassingThroughInFromMode_) {
        AllowToGroupSwitch();
    }
    return toGroupSwitchState_;
}

void InsertionGroupSwitchState::AllowSwitch(const std::chrono::microseconds& switchDelay, bool /*fromGroupFailed*/) {
    if (mode_ == GroupSwitchStateMode::kTo) {
        TAVRIN_CHECK(!switchAllowedTo_, *this << ": Can call AllowSwitch only once");
        delay_ = switchDelay;
        switchAllowedTo_ = true;
        return;
    }
    if (mode_ != GroupSwitchStateMode::kFrom) {
        return;
    }
    TAVRIN_CHECK(!switchAllowedFrom_, *this << ": Can call AllowSwitch only once");
    switchAllowedFrom_ = true;
    // The delay passed in is ignored when leaving; the one set on entry still counts. If it is not
    // zero, ProducePayloads allows the next group when the tail is out.
    if (delay_.count() == 0) {
        AllowToGroupSwitch();
    }
}

void InsertionGroupSwitchState::ClearAllCachedPayloads() {
    TAVRIN_CHECK(mode_ == GroupSwitchStateMode::kFrom,
                 *this << ": ClearAllCachedPayloads can only be called if we are switching from this group");
    payloadCache_.Clear();
    allowPayloadsPassingThroughInFromMode_ = false;
}

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
