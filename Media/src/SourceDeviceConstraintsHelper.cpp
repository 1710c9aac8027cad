#include "Media/SourceDeviceConstraintsHelper.h"

namespace tavrin {
namespace media {

SourceDeviceConstraintSet SourceDeviceConstraintsHelper::GetConstraints(
    const std::unordered_map<SourceDeviceCapability, SourceDeviceConstraintSet>& constraints,
    const SourceDeviceCapability& capability) {
    const auto found = constraints.find(capability);
    if (found == constraints.end()) {
        return SourceDeviceConstraintSet(boost::none, boost::none, boost::none, boost::none);
    }
    return found->second;
}

}  // namespace media
}  // namespace tavrin
