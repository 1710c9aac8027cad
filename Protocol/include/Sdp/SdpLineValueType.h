#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The letter of an SDP line, held as its character code. Any other letter may occur and is carried
// through unchanged.
enum class SdpLineValueType : uint8_t {
    kAttribute = 'a',
    kBandwidthInformation = 'b',
    kConnectionInformation = 'c',
    kEmailAddress = 'e',
    kInformation = 'i',
    kEncryptionKey = 'k',
    kMediaNameAndTransportAddress = 'm',
    kOriginatorAndSessionIdentifier = 'o',
    kPhoneNumber = 'p',
    kRepeatTime = 'r',
    kSessionName = 's',
    kTimeTheSessionIsActive = 't',
    kUriOfDescription = 'u',
    kProtocolVersion = 'v',
    kTimeZoneAdjustments = 'z',
};

inline std::ostream& operator<<(std::ostream& stream, SdpLineValueType type) {
    switch (type) {
        case SdpLineValueType::kAttribute:
            return stream << "kAttribute";
        case SdpLineValueType::kBandwidthInformation:
            return stream << "kBandwidthInformation";
        case SdpLineValueType::kConnectionInformation:
            return stream << "kConnectionInformation";
        case SdpLineValueType::kEmailAddress:
            return stream << "kEmailAddress";
        case SdpLineValueType::kInformation:
            return stream << "kInformation";
        case SdpLineValueType::kEncryptionKey:
            return stream << "kEncryptionKey";
        case SdpLineValueType::kMediaNameAndTransportAddress:
            return stream << "kMediaNameAndTransportAddress";
        case SdpLineValueType::kOriginatorAndSessionIdentifier:
            return stream << "kOriginatorAndSessionIdentifier";
        case SdpLineValueType::kPhoneNumber:
            return stream << "kPhoneNumber";
        case SdpLineValueType::kRepeatTime:
            return stream << "kRepeatTime";
        case SdpLineValueType::kSessionName:
            return stream << "kSessionName";
        case SdpLineValueType::kTimeTheSessionIsActive:
            return stream << "kTimeTheSessionIsActive";
        case SdpLineValueType::kUriOfDescription:
            return stream << "kUriOfDescription";
        case SdpLineValueType::kProtocolVersion:
            return stream << "kProtocolVersion";
        case SdpLineValueType::kTimeZoneAdjustments:
            return stream << "kTimeZoneAdjustments";
    }
    return stream << "[Unknown tavrin::protocol::sdp::SdpLineValueType=" << static_cast<unsigned>(type) << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
