/*
 * Compares and prints media track options, where printing nests the output of the capability
 * constraints inside that of the options.
 */
#include "Sdk/Kovra/MediaTrackOptions.h"

#include "Common/Logging/CollectionSeparator.h"

namespace tavrin {
namespace kovra {

// The fields are listed by hand: one added to the struct but not here would be ignored by both ==
// and !=.
bool operator==(const MediaTrackOptions& left, const MediaTrackOptions& right) {
    return left.enabled == right.enabled && left.capabilityConstraints == right.capabilityConstraints;
}

bool operator!=(const MediaTrackOptions& left, const MediaTrackOptions& right) {
    return !(left == right);
}

// Without entries the result is CapabilityConstraints[].
std::ostream& operator<<(std::ostream& stream, const DeviceCapabilityConstraints& constraints) {
    stream << "CapabilityConstraints[";
    logging::CollectionSeparator separator("", ", ");
    for (const auto& entry : constraints) {
        stream << separator << "{DeviceCapability=" << entry.first << ", Constraints=" << entry.second << "}";
    }
    return stream << "]";
}

// The nested operator writes its own name too, so the line reads
// CapabilityConstraints=CapabilityConstraints[...].
std::ostream& operator<<(std::ostream& stream, const MediaTrackOptions& options) {
    return stream << "MediaTrackOptions[Enabled=" << options.enabled
                  << ", CapabilityConstraints=" << options.capabilityConstraints << "]";
}

}  // namespace kovra
}  // namespace tavrin
