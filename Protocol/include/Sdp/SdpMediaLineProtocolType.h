#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The transport profile of an m= line.
enum class SdpMediaLineProtocolType : uint16_t {
    kUdp = 1,
    kRtpAvp = 2,
    kRtpSavp = 3,
    kRtpAvpf = 4,
    kRtpSavpf = 5,
    kUdpTlsRtpSavp = 6,
    kUdpTlsRtpSavpf = 7,
    kDccpTlsRtpSavp = 8,
    kDccpTlsRtpSavpf = 9,
    kUnknown = 65535,
};

template <>
struct SdpEnumTraits<SdpMediaLineProtocolType> {
    static constexpr SdpMediaLineProtocolType kUnknown = SdpMediaLineProtocolType::kUnknown;
    static constexpr SdpEnumName<SdpMediaLineProtocolType> kNames[] = {
        {SdpMediaLineProtocolType::kUdp, "udp"},
        {SdpMediaLineProtocolType::kRtpAvp, "RTP/AVP"},
        {SdpMediaLineProtocolType::kRtpSavp, "RTP/SAVP"},
        {SdpMediaLineProtocolType::kRtpAvpf, "RTP/AVPF"},
        {SdpMediaLineProtocolType::kRtpSavpf, "RTP/SAVPF"},
        {SdpMediaLineProtocolType::kUdpTlsRtpSavp, "UDP/TLS/RTP/SAVP"},
        {SdpMediaLineProtocolType::kUdpTlsRtpSavpf, "UDP/TLS/RTP/SAVPF"},
        {SdpMediaLineProtocolType::kDccpTlsRtpSavp, "DCCP/TLS/RTP/SAVP"},
        {SdpMediaLineProtocolType::kDccpTlsRtpSavpf, "DCCP/TLS/RTP/SAVPF"},
        {SdpMediaLineProtocolType::kUnknown, "Unknown"},
    };
};

inline std::ostream& operator<<(std::ostream& stream, SdpMediaLineProtocolType value) {
    switch (value) {
        case SdpMediaLineProtocolType::kUdp:
            return stream << "udp";
        case SdpMediaLineProtocolType::kRtpAvp:
            return stream << "RTP/AVP";
        case SdpMediaLineProtocolType::kRtpSavp:
            return stream << "RTP/SAVP";
        case SdpMediaLineProtocolType::kRtpAvpf:
            return stream << "RTP/AVPF";
        case SdpMediaLineProtocolType::kRtpSavpf:
            return stream << "RTP/SAVPF";
        case SdpMediaLineProtocolType::kUdpTlsRtpSavp:
            return stream << "UDP/TLS/RTP/SAVP";
        case SdpMediaLineProtocolType::kUdpTlsRtpSavpf:
            return stream << "UDP/TLS/RTP/SAVPF";
        case SdpMediaLineProtocolType::kDccpTlsRtpSavp:
            return stream << "DCCP/TLS/RTP/SAVP";
        case SdpMediaLineProtocolType::kDccpTlsRtpSavpf:
            return stream << "DCCP/TLS/RTP/SAVPF";
        case SdpMediaLineProtocolType::kUnknown:
            return stream << "Unknown";
    }
    return stream << "[Unknown tavrin::protocol::sdp::SdpMediaLineProtocolType=" << static_cast<int64_t>(value) << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
