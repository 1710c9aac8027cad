#pragma once

#include "Sdk/Kovra/DeviceConstraint.h"
#include "Sdk/Kovra/MediaTrackOptions.h"

#include "Sdk/Media/SourceDeviceCapability.h"
#include "Sdk/Media/SourceDeviceConstraintSet.h"

#include <boost/optional.hpp>

#include <unordered_map>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Turns the application's device constraints into the capture layer's constraint sets. Enumerated
// values go through the enumeration converters, so a value outside its enumeration throws
// TavrinException and nothing is returned.
class DeviceCapabilityConstraintHelper {
public:
    // The constraint's value on the capture side; none without a value or for an Automatic that the
    // capture side has no value for (facing mode, location, polar pattern, echo cancellation).
    static boost::optional<media::SourceDeviceConstraintValue> ConvertToVariant(
        const tavrin::kovra::DeviceConstraint& constraint);

    // The last constraint of each constraint type decides its role, even when it gives no value;
    // constraints of an unknown type are skipped.
    static media::SourceDeviceConstraintSet GetSourceDeviceConstraintSet(
        const std::vector<tavrin::kovra::DeviceConstraint>& constraints);

    // The set of the capability's list, or an empty set when the map has no entry for it.
    static media::SourceDeviceConstraintSet GetSourceDeviceConstraintSet(
        const tavrin::kovra::DeviceCapabilityConstraints& constraints, const media::SourceDeviceCapability& capability);

    static std::unordered_map<media::SourceDeviceCapability, media::SourceDeviceConstraintSet>
    GetSourceDeviceConstraints(const tavrin::kovra::DeviceCapabilityConstraints& constraints);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
