#pragma once

#include "Media/Stream/Switching/Groups/GroupSwitchStateFactory.h"
#include "Stream/Switching/Groups/GroupSwitchStateMode.h"
#include "Stream/Switching/Groups/IGroupSwitchState.h"

#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

// An overlap group in switches: switched to, its payloads are dropped until the switch is allowed;
// switched from, they pass until then and for the switch delay's worth of media time after.
class OverlapGroupSwitchState final : public IGroupSwitchState, public std::enable_shared_from_this<IGroupSwitchState> {
public:
    // Clears what the previous state still holds.
    OverlapGroupSwitchState(const boost::optional<std::shared_ptr<IGroupSwitchState>>& previous,
                            const GroupContextInternal& group,
                            const std::shared_ptr<const GroupSwitchStateFactory>& groupSwitchStateFactory);

    void Print(std::ostream* stream) const override;
    Identifier GetGroupId() const override { return groupId_; }
    GroupType GetGroupType() const override { return groupType_; }
    bool HasMorePayloadsToProduce() const override;
    void ProducePayloads(const TimePoint& now, const boost::optional<std::shared_ptr<pipeline::Payload>>& payload,
                         std::vector<std::shared_ptr<pipeline::Payload>>* output) override;
    std::shared_ptr<IGroupSwitchState> PrepareSwitchTo(const GroupContextInternal& group) override;
    void AllowSwitch(const std::chrono::microseconds& switchDelay, bool fromGroupFailed) override;
    void ClearAllCachedPayloads() override {}

private:
    const std::shared_ptr<const GroupSwitchStateFactory> groupSwitchStateFactory_;
    const Identifier groupId_;
    const GroupType groupType_;
    GroupSwitchStateMode mode_ = GroupSwitchStateMode::kTo;
    std::shared_ptr<IGroupSwitchState> toGroupSwitchState_;
    std::chrono::microseconds switchDelay_{0};
    std::chrono::microseconds amountOfPayloadsToContinuePassingThroughInFromMode_{0};
    bool switchAllowedFrom_ = false;
    bool switchAllowedTo_ = false;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
