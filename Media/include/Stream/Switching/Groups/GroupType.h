#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

// How a group's content meets the output timeline: overlap groups share one timeline, insertion
// groups are spliced in behind the last output payload. Any other value counts as overlap.
enum class GroupType : uint32_t {
    kOverlap = 0,
    kInsertion = 1,
};

inline std::ostream& operator<<(std::ostream& stream, GroupType value) {
    switch (value) {
        case GroupType::kOverlap:
            return stream << "Overlap";
        case GroupType::kInsertion:
            return stream << "Insertion";
    }
    return stream << "[Unknown tavrin::media::stream::switching::groups::GroupType=" << static_cast<uint32_t>(value)
                  << "]";
}

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
