#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Webrtc/ProtocolType.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace webrtc {

// Tells STUN, DTLS, RTP and RTCP apart by the first two bytes of a datagram (RFC 7983, section 7):
//
//                  +----------------+
//                  |        [0..3] -+--> STUN
//                  |      [20..63] -+--> DTLS
//      packet -->  |    [128..191] -+--> RTP or RTCP: RTCP when the second byte, the packet type,
//                  |                |    is 192..223 (RFC 5761, section 4), RTP otherwise
//                  |      anything -+--> unknown (ZRTP 16..19 and TURN channel data 64..79 are
//                  +----------------+    not used by this system)
//
// Reads at most two bytes, allocates nothing, never throws; any thread.
class PacketIdentifier {
public:
    static constexpr uint8_t kStunLast = 3;
    static constexpr uint8_t kDtlsFirst = 20;
    static constexpr uint8_t kDtlsLast = 63;
    static constexpr uint8_t kRtpFirst = 128;
    static constexpr uint8_t kRtpLast = 191;
    static constexpr uint8_t kRtcpTypeFirst = 192;
    static constexpr uint8_t kRtcpTypeLast = 223;

    // The class of the datagram, from its first byte and, for RTP/RTCP, its second.
    static ProtocolType GetProtocolType(uint8_t first, bool hasSecond, uint8_t second) {
        if (first <= kStunLast) {
            return ProtocolType::Stun;
        }
        if (first >= kDtlsFirst && first <= kDtlsLast) {
            return ProtocolType::Dtls;
        }
        if (first >= kRtpFirst && first <= kRtpLast) {
            return hasSecond && second >= kRtcpTypeFirst && second <= kRtcpTypeLast ? ProtocolType::Rtcp
                                                                                    : ProtocolType::Rtp;
        }
        return ProtocolType::Unknown;
    }

    // The class of the whole datagram in the view; an empty view is unknown.
    static ProtocolType GetProtocolType(const memory::Buffer2View<const uint8_t*>& packet) {
        const size_t size = packet.GetSize();
        if (size == 0) {
            return ProtocolType::Unknown;
        }
        const size_t needed = size >= 2 ? 2 : 1;
        const auto fragment = packet.GetFragmentIterator().GetFragmentInfo();
        if (fragment.size >= needed) {
            return GetProtocolType(fragment.data[0], needed == 2, needed == 2 ? fragment.data[1] : 0);
        }
        // The first two bytes lie in different fragments.
        uint8_t bytes[2] = {0, 0};
        memory::Buffer2ViewAccessor::ReadBytes(packet, bytes, 0, needed);
        return GetProtocolType(bytes[0], needed == 2, bytes[1]);
    }

    static ProtocolType GetProtocolType(const memory::Buffer2& packet) {
        return GetProtocolType(memory::Buffer2View<const uint8_t*>(packet));
    }

    static bool IsRtp(const memory::Buffer2View<const uint8_t*>& packet) {
        return GetProtocolType(packet) == ProtocolType::Rtp;
    }
};

}  // namespace webrtc
}  // namespace tavrin
