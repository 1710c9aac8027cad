#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/System/IPrintable.h"
#include "Media/Stream/Switching/Groups/GroupType.h"
#include "Media/Stream/Switching/Groups/Identifier.h"
#include "Pipeline/Payload.h"

#include <boost/optional.hpp>

#include <chrono>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

struct GroupContextInternal;

// One group's part in the switches it takes part in: which of its payloads pass, wait or are
// dropped, and when the group switched to may start. Confined to the synchronizer's thread.
class IGroupSwitchState : public system::IPrintable {
public:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    ~IGroupSwitchState() override = default;

    virtual Identifier GetGroupId() const = 0;
    virtual GroupType GetGroupType() const = 0;
    virtual bool HasMorePayloadsToProduce() const = 0;
    // Appends what passes to the output; without a payload, only releases what the state holds.
    virtual void ProducePayloads(const TimePoint& now,
                                 const boost::optional<std::shared_ptr<pipeline::Payload>>& payload,
                                 std::vector<std::shared_ptr<pipeline::Payload>>* output) = 0;
    // Starts the switch away from this group; returns the state of the group switched to.
    virtual std::shared_ptr<IGroupSwitchState> PrepareSwitchTo(const GroupContextInternal& group) = 0;
    virtual void AllowSwitch(const std::chrono::microseconds& switchDelay, bool fromGroupFailed) = 0;
    virtual void ClearAllCachedPayloads() = 0;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
