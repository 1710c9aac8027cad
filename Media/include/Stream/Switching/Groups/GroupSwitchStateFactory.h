#pragma once

#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

class IGroupSwitchState;
struct GroupContextInternal;

// Makes the switch states of groups. Hands out references to itself, so it is owned by a shared
// reference from creation.
class GroupSwitchStateFactory final : public std::enable_shared_from_this<GroupSwitchStateFactory> {
public:
    // The state of the first group of all, which must be an overlap group.
    std::shared_ptr<IGroupSwitchState> CreateInitialGroupSwitchState(const GroupContextInternal& group) const;
    // The state of the group switched to, after the given state of the group switched from.
    std::shared_ptr<IGroupSwitchState> CreateGroupSwitchState(const GroupContextInternal& group,
                                                              const std::shared_ptr<IGroupSwitchState>& previous) const;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
