#pragma once

#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacket.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Builds a TMMBR from bit rates. Its media SSRC is 0, as RFC 5104 section 4.2.1.2 requires; each
// entry names the stream it limits.
class RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder {
public:
    static constexpr uint16_t kMeasuredOverhead = 30;

    RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder& SetSenderSsrc(uint32_t senderSsrc) {
        senderSsrc_ = senderSsrc;
        return *this;
    }
    // One entry for the stream at the bit rate, rounded down to what 17 bits of mantissa carry, with
    // an overhead of 30 bytes.
    RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder& AddBitRate(const rtp::parsing::RtpSsrc& ssrc,
                                                                           uint64_t bitsPerSecond);
    // Throws when the sender SSRC is unset; an empty request is built, and fails VerifyValid.
    std::shared_ptr<RtcpTemporaryMaximumMediaStreamBitRateRequestPacket> Build() const;

private:
    std::optional<uint32_t> senderSsrc_;
    std::vector<RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry> entries_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
