#pragma once

#include "Media/SourceDeviceCapability.h"
#include "Media/SourceDeviceConstraintSet.h"

#include <unordered_map>

namespace tavrin {
namespace media {

class SourceDeviceConstraintsHelper {
public:
    // A copy of the capability's set, or a set with every role absent when the map has none.
    static SourceDeviceConstraintSet GetConstraints(
        const std::unordered_map<SourceDeviceCapability, SourceDeviceConstraintSet>& constraints,
        const SourceDeviceCapability& capability);
};

}  // namespace media
}  // namespace tavrin
