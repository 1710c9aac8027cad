#pragma once

#include "Media/Stream/Switching/Groups/GroupType.h"
#include "Media/Stream/Switching/Groups/Identifier.h"
#include "Stream/Switching/Groups/ISwitchingGroupInputStreamStrategy.h"

#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

// One group of a groups strategy's input data.
struct GroupContext {
    Identifier groupId = 0;
    GroupType groupType = GroupType::kOverlap;
    std::shared_ptr<ISwitchingGroupInputStreamStrategy> groupInput;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
