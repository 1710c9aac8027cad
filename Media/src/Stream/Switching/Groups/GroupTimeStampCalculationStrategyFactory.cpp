/*
 * Builds the time stamp strategy for a set of group contexts and returns it as a shared pointer;
 * each call makes a new instance, so callers do not share one output timeline.
 */
#include "Media/Stream/Switching/Groups/GroupTimeStampCalculationStrategyFactory.h"

#include "Stream/Switching/Groups/GroupTimeStampCalculationStrategy.h"

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

std::shared_ptr<GroupTimeStampCalculationStrategy>
GroupTimeStampCalculationStrategyFactory::CreateGroupTimeStampCalculationStrategy(
    const std::vector<std::unique_ptr<const GroupContext>>& groupContexts) const {
    return std::make_shared<GroupTimeStampCalculationStrategy>(groupContexts, logger_);
}

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
