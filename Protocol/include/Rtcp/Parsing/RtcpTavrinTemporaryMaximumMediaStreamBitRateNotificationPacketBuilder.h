#pragma once

#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Builds a bit-rate notification from its entries; none is allowed (a 12-byte packet).
class RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder {
public:
    RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder& WithSenderSsrc(uint32_t senderSsrc) {
        senderSsrc_ = senderSsrc;
        return *this;
    }
    RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder& WithMediaSsrc(uint32_t mediaSsrc) {
        mediaSsrc_ = mediaSsrc;
        return *this;
    }
    RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder& AddRequestContentEntry(
        const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry& entry) {
        entries_.push_back(entry);
        return *this;
    }
    // Throws when the sender or media SSRC is unset, the sender SSRC tested first.
    std::shared_ptr<RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket> Build() const;

private:
    std::optional<uint32_t> senderSsrc_;
    std::optional<uint32_t> mediaSsrc_;
    std::vector<RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry> entries_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
