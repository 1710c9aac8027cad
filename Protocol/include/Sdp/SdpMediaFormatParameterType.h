#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The format parameters that the system interprets.
enum class SdpMediaFormatParameterType : uint8_t {
    kXGoogleStartBitrate = 0,
    kXGoogleMinBitrate = 1,
    kXGoogleMaxBitrate = 2,
    kXTavrinSourceDeviceId = 3,
    kUnknownAttribute = 255,
};

template <>
struct SdpEnumTraits<SdpMediaFormatParameterType> {
    static constexpr SdpMediaFormatParameterType kUnknown = SdpMediaFormatParameterType::kUnknownAttribute;
    static constexpr SdpEnumName<SdpMediaFormatParameterType> kNames[] = {
        {SdpMediaFormatParameterType::kXGoogleStartBitrate, "x-google-start-bitrate"},
        {SdpMediaFormatParameterType::kXGoogleMinBitrate, "x-google-min-bitrate"},
        {SdpMediaFormatParameterType::kXGoogleMaxBitrate, "x-google-max-bitrate"},
        {SdpMediaFormatParameterType::kXTavrinSourceDeviceId, "x-tavrin-source-device-id"},
        {SdpMediaFormatParameterType::kUnknownAttribute, "unknown attribute"},
    };
};

inline std::ostream& operator<<(std::ostream& stream, SdpMediaFormatParameterType value) {
    switch (value) {
        case SdpMediaFormatParameterType::kXGoogleStartBitrate:
            return stream << "x-google-start-bitrate";
        case SdpMediaFormatParameterType::kXGoogleMinBitrate:
            return stream << "x-google-min-bitrate";
        case SdpMediaFormatParameterType::kXGoogleMaxBitrate:
            return stream << "x-google-max-bitrate";
        case SdpMediaFormatParameterType::kXTavrinSourceDeviceId:
            return stream << "x-tavrin-source-device-id";
        case SdpMediaFormatParameterType::kUnknownAttribute:
            return stream << "unknown attribute";
    }
    return stream << "[Unknown tavrin::protocol::sdp::SdpMediaFormatParameterType=" << static_cast<int64_t>(value)
                  << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
