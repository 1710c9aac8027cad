/*
 * Collects lost packet identifiers in rising order and packs them into a generic NACK packet, each
 * entry being a 16-bit base and a mask for the 16 identifiers after it. Identifiers stay 64-bit
 * until they are packed, so the order test and the distances hold across a 16-bit wrap. Both SSRCs
 * must be set before Build.
 */
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacketBuilder.h"

#include "Common/System/Checks.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpGenericNackPacketBuilder& RtcpGenericNackPacketBuilder::AddPacketIdentifier(uint64_t packetIdentifier) {
    // Strictly rising order lets Build subtract without underflow and pack in one pass; a
    // duplicate or lower identifier is not added.
    if (packetIdentifiers_.empty() || packetIdentifier > packetIdentifiers_.back()) {
        packetIdentifiers_.push_back(packetIdentifier);
    } else {
        TAVRIN_DEBUG_ASSERT(false, "Unable to add packet identifier ["
                                       << packetIdentifier
                                       << "] to nack builder since it is less than or equal to the last added "
                                          "identifier ["
                                       << packetIdentifiers_.back() << "]");
    }
    return *this;
}

std::shared_ptr<RtcpGenericNackPacket> RtcpGenericNackPacketBuilder::Build() const {
    TAVRIN_CHECK_AT_LEVEL(senderSsrc_.has_value(), logging::LogLevel::Warn, "senderSsrc_ needs to be set");
    TAVRIN_CHECK_AT_LEVEL(mediaSsrc_.has_value(), logging::LogLevel::Warn, "mediaSsrc_ needs to be set");
    std::vector<RtcpGenericNackContentEntry> entries;
    for (size_t index = 0; index < packetIdentifiers_.size();) {
        const uint64_t base = packetIdentifiers_[index++];
        uint16_t mask = 0;
        // Bit n stands for base + n + 1. Identifiers 100, 101, 103, 116 and 117 give base 100 with
        // bits 0, 2 and 15 (0x8005), then base 117 with an empty mask, because 117 is 17 away from
        // 100.
        while (index < packetIdentifiers_.size() && packetIdentifiers_[index] - base <= 16) {
            mask = static_cast<uint16_t>(mask | 1u << (packetIdentifiers_[index++] - base - 1));
        }
        entries.push_back({static_cast<uint16_t>(base), mask});
    }
    RtcpTransportLayerFeedbackPacketHeader header;
    auto nack = std::make_shared<const RtcpGenericNack>(std::move(entries));
    header.header.firstByte = RtcpHeader::kVersion << 6 | RtcpGenericNack::kFeedbackMessageType;
    header.header.payloadType = RtcpPayloadType::kTransportLayerFeedback;
    // The size is taken while nack still owns the list, before the move below. A 12-byte header
    // and one 4-byte entry give 16 / 4 - 1 = 3.
    header.header.length =
        static_cast<uint16_t>((nack->GetSize() + RtcpTransportLayerFeedbackPacketHeader::kLength) / 4 - 1);
    header.senderSsrc = *senderSsrc_;
    header.mediaSsrc = *mediaSsrc_;
    return std::make_shared<RtcpGenericNackPacket>(header, std::move(nack));
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
