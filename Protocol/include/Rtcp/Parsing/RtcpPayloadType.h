/*
 * Names the RTCP packet types by their wire values and prints them as the short names the RFCs
 * use. A value outside the list can still be held in the one-byte type and is printed by number.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The packet type of the RTCP common header (RFC 3550 section 12.1, RFC 4585, RFC 3611).
enum class RtcpPayloadType : uint8_t {
    kSenderReport = 200,
    kReceiverReport = 201,
    kSourceDescription = 202,
    kGoodbye = 203,
    kApplicationDefined = 204,
    // For this type and the next, the low 5 bits of the header's first octet hold a feedback
    // format instead of a count.
    kTransportLayerFeedback = 205,
    kPayloadSpecificFeedback = 206,
    kExtendedReport = 207,
};

inline std::ostream& operator<<(std::ostream& stream, RtcpPayloadType type) {
    switch (type) {
        case RtcpPayloadType::kSenderReport:
            return stream << "SR";
        case RtcpPayloadType::kReceiverReport:
            return stream << "RR";
        case RtcpPayloadType::kSourceDescription:
            return stream << "SDES";
        case RtcpPayloadType::kGoodbye:
            return stream << "BYE";
        case RtcpPayloadType::kApplicationDefined:
            return stream << "APP";
        case RtcpPayloadType::kTransportLayerFeedback:
            return stream << "RTPFB";
        case RtcpPayloadType::kPayloadSpecificFeedback:
            return stream << "PSFB";
        case RtcpPayloadType::kExtendedReport:
            return stream << "XR";
    }
    // Without the widening cast a uint8_t would print as a character; 208, for example, comes out
    // as the digits 208.
    return stream << "[Unknown tavrin::protocol::rtcp::parsing::RtcpPayloadType=" << static_cast<uint32_t>(type) << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
