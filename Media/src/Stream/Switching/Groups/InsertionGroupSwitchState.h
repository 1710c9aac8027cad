#pragma once

#include "Media/Stream/Switching/Groups/GroupSwitchStateFactory.h"
#include "Stream/Switching/Groups/GroupSwitchStateMode.h"
#include "Stream/Switching/Groups/IGroupSwitchState.h"
#include "Stream/Switching/PayloadCache.h"

#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

// An insertion group in switches: caches its payloads from the moment it is switched to, so none is
// lost, and releases them once allowed, keeping its delay's worth of media time cached; switched
// from, it releases its cached tail paced by the clock and then lets the next group start.
class InsertionGroupSwitchState final : public IGroupSwitchState,
                                        public std::enable_shared_from_this<IGroupSwitchState> {
public:
    InsertionGroupSwitchState(const GroupContextInternal& group,
                              const std::shared_ptr<const GroupSwitchStateFactory>& groupSwitchStateFactory);

    void Print(std::ostream* stream) const override;
    Identifier GetGroupId() const override { return groupId_; }
    GroupType GetGroupType() const override { return groupType_; }
    bool HasMorePayloadsToProduce() const override;
    void ProducePayloads(const TimePoint& now, const boost::optional<std::shared_ptr<pipeline::Payload>>& payload,
                         std::vector<std::shared_ptr<pipeline::Payload>>* output) override;
    std::shared_ptr<IGroupSwitchState> PrepareSwitchTo(const GroupContextInternal& group) override;
    void AllowSwitch(const std::chrono::microseconds& switchDelay, bool fromGroupFailed) override;
    void ClearAllCachedPayloads() override;

private:
    void AllowToGroupSwitch();

    const std::shared_ptr<const GroupSwitchStateFactory> groupSwitchStateFactory_;
    const Identifier groupId_;
    const GroupType groupType_;
    GroupSwitchStateMode mode_ = GroupSwitchStateMode::kTo;
    std::shared_ptr<IGroupSwitchState> toGroupSwitchState_;
    PayloadCache payloadCache_;
    std::chrono::microseconds delay_{0};
    bool switchAllowedFrom_ = false;
    bool switchAllowedTo_ = false;
    bool allowPayloadsPassingThroughInFromMode_ = true;
    boost::optional<TimePoint> mostRecentCachedPayloadProducedInToMode_;
    // The next group is allowed once at most.
    bool toGroupAllowed_ = false;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
