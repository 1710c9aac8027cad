#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The media kind of an m= line.
enum class SdpMediaValueType : uint8_t {
    kAudio = 0,
    kVideo = 1,
    kText = 2,
    kApplication = 3,
    kMessage = 4,
    kUnknown = 255,
};

template <>
struct SdpEnumTraits<SdpMediaValueType> {
    static constexpr SdpMediaValueType kUnknown = SdpMediaValueType::kUnknown;
    static constexpr SdpEnumName<SdpMediaValueType> kNames[] = {
        {SdpMediaValueType::kAudio, "audio"},     {SdpMediaValueType::kVideo, "video"},
        {SdpMediaValueType::kText, "text"},       {SdpMediaValueType::kApplication, "application"},
        {SdpMediaValueType::kMessage, "message"}, {SdpMediaValueType::kUnknown, "unknown"},
    };
};

inline std::ostream& operator<<(std::ostream& stream, SdpMediaValueType value) {
    switch (value) {
        case SdpMediaValueType::kAudio:
            return stream << "audio";
        case SdpMediaValueType::kVideo:
            return stream << "video";
        case SdpMediaValueType::kText:
            return stream << "text";
        case SdpMediaValueType::kApplication:
            return stream << "application";
        case SdpMediaValueType::kMessage:
            return stream << "message";
        case SdpMediaValueType::kUnknown:
            return stream << "unknown";
    }
    return stream << "[Unknown tavrin::protocol::sdp::SdpMediaValueType=" << static_cast<int64_t>(value) << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
