#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace abr {

// The role a selected layer plays.
enum class ContextType : uint8_t {
    kMain = 0,
    kOnDemand = 1,
};

inline std::ostream& operator<<(std::ostream& stream, ContextType value) {
    switch (value) {
        case ContextType::kMain:
            return stream << "Main";
        case ContextType::kOnDemand:
            return stream << "OnDemand";
    }
    return stream << "[Unknown tavrin::media::stream::switching::abr::ContextType=" << static_cast<uint32_t>(value)
                  << "]";
}

}  // namespace abr
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
