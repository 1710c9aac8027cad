#pragma once

#include "Sdk/Kovra/DeviceCapability.h"
#include "Sdk/Kovra/DeviceConstraint.h"

#include <map>
#include <ostream>
#include <vector>

namespace tavrin {
namespace kovra {

// The constraints of one track, by capability in ascending order; each list keeps the order given.
using DeviceCapabilityConstraints = std::map<DeviceCapability, std::vector<DeviceConstraint>>;

// Whether a track of one media type is wanted, and the constraints on its device.
struct MediaTrackOptions {
    bool enabled = true;
    DeviceCapabilityConstraints capabilityConstraints;
};

// Equal flags and equal maps: the same capabilities with pairwise equal constraint lists.
bool operator==(const MediaTrackOptions& left, const MediaTrackOptions& right);
bool operator!=(const MediaTrackOptions& left, const MediaTrackOptions& right);

// "CapabilityConstraints[{DeviceCapability=<name>, Constraints=<list>}, ...]".
std::ostream& operator<<(std::ostream& stream, const DeviceCapabilityConstraints& constraints);

// "MediaTrackOptions[Enabled=<flag>, CapabilityConstraints=<map>]".
std::ostream& operator<<(std::ostream& stream, const MediaTrackOptions& options);

}  // namespace kovra
}  // namespace tavrin
