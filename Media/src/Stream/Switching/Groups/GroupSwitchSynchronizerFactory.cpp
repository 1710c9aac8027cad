/*
 * Creates group switch synchronizers that share this factory's observable factory, state factory
 * and logger, while each gets its own failure callback and log prefix.
 */
#include "Media/Stream/Switching/Groups/GroupSwitchSynchronizerFactory.h"

#include "Stream/Switching/Groups/GroupSwitchSynchronizer.h"

#include <utility>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

// The callback is moved into the new synchronizer, so the caller's function object should not be
// used afterwards.
std::shared_ptr<IGroupSwitchSynchronizer> GroupSwitchSynchronizerFactory::CreateGroupSwitchSynchronizer(
    GroupFailedFunction&& isGroupFailed, const std::string& logPrefix) const {
    return std::make_shared<GroupSwitchSynchronizer>(std::move(isGroupFailed), logPrefix, observableFactory_,
                                                     groupSwitchStateFactory_, logger_);
}

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
