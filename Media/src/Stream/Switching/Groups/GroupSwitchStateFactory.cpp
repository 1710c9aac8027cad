/*
 * Builds the state object that handles one group's payloads around a switch, picking the class by
 * the group's type. A switch sequence starts with one state that has no predecessor and must be an
 * overlap group; later states come from the general method, which can also make insertion states.
 * Each state is handed a shared pointer to this factory, so the factory itself must be owned by a
 * shared_ptr.
 */
#include "Media/Stream/Switching/Groups/GroupSwitchStateFactory.h"

#include "Common/System/Checks.h"
#include "Stream/Switching/Groups/GroupContextInternal.h"
#include "Stream/Switching/Groups/InsertionGroupSwitchState.h"
#include "Stream/Switching/Groups/OverlapGroupSwitchState.h"

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

std::shared_ptr<IGroupSwitchState> GroupSwitchStateFactory::CreateInitialGroupSwitchState(
    const GroupContextInternal& group) const {
    TAVRIN_CHECK(group.groupType == GroupType::kOverlap, "Initial group type is expected to be Overlap, received ["
                                                             << group.groupType << "] with id [" << group.groupId
                                                             << "]");
    return std::make_shared<OverlapGroupSwitchState>(boost::none, group, shared_from_this());
}

std::shared_ptr<IGroupSwitchState> GroupSwitchStateFactory::CreateGroupSwitchState(
    const GroupContextInternal& group, const std::shared_ptr<IGroupSwitchState>& previous) const {
    switch (group.groupType) {
        case GroupType::kOverlap:
            // Only the overlap state receives the previous state; for an insertion group the
            // argument is ignored.
            return std::make_shared<OverlapGroupSwitchState>(previous, group, shared_from_this());
        case GroupType::kInsertion:
            return std::make_shared<InsertionGroupSwitchState>(group, shared_from_this());
    }
    // Reached when the type matches neither case, so a bad value fails here and no null state is
    // returned.
    TAVRIN_FAIL("Do not know how to create state for group type [" << group.groupType << "]");
}

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
