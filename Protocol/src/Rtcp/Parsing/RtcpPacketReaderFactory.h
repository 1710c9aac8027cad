#pragma once

#include "Rtcp/Parsing/IRtcpPacketReader.h"
#include "Rtcp/Parsing/RtcpApplicationDefinedPacketReader.h"
#include "Rtcp/Parsing/RtcpGoodbyePacketReader.h"
#include "Rtcp/Parsing/RtcpPacketFactory.h"
#include "Rtcp/Parsing/RtcpPayloadSpecificFeedbackPacketReader.h"
#include "Rtcp/Parsing/RtcpReceiverReportPacketReader.h"
#include "Rtcp/Parsing/RtcpReportPacketReportBlockReader.h"
#include "Rtcp/Parsing/RtcpSenderReportPacketReader.h"
#include "Rtcp/Parsing/RtcpSenderSsrcReader.h"
#include "Rtcp/Parsing/RtcpSourceDescriptionPacketReader.h"
#include "Rtcp/Parsing/RtcpTransportLayerFeedbackPacketReader.h"
#include "Rtcp/Parsing/RtcpUnknownPacketReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The packet reader of each payload type, made once and shared; itself a reader that hands every
// packet to the reader of its type. Types without a reader of their own (extended reports among
// them) are kept whole. The feedback readers have their packets made by the packet factory.
class RtcpPacketReaderFactory final : public IRtcpPacketReader {
public:
    RtcpPacketReaderFactory(std::shared_ptr<const RtcpPacketFactory> packetFactory,
                            std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader);

    const IRtcpPacketReader& CreateRtcpPacketReader(RtcpPayloadType type) const;
    // Whether TryRead of the packet reads its first word as TryReadWithHeaderAndSsrc takes the sender
    // SSRC, and the rest as it does: every type but the source description and goodbye packets, and
    // those too when padded (kept whole) or when they list a source in their length, whose first
    // word is then their first source.
    static bool ReadsFirstWordAsSenderSsrc(const RtcpHeader& header) {
        if (header.payloadType != RtcpPayloadType::kSourceDescription &&
            header.payloadType != RtcpPayloadType::kGoodbye) {
            return true;
        }
        return header.HasPadding() || (header.GetPacketTypeSpecificInformation() != 0 && header.length != 0);
    }

    bool TryRead(const RtcpHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<IRtcpPacket>* packet) const override;
    bool TryReadWithHeaderAndSsrc(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                  const memory::Buffer2View<const uint8_t*>& view,
                                  std::shared_ptr<IRtcpPacket>* packet) const override;

private:
    // read(reader) with the reader of the type, called as its own class (no virtual dispatch).
    template <typename Read>
    decltype(auto) WithReader(RtcpPayloadType type, Read&& read) const;

    const std::shared_ptr<const RtcpPacketFactory> packetFactory_;
    const std::shared_ptr<const RtcpReportPacketReportBlockReader> reportBlockReader_;
    const RtcpSenderReportPacketReader senderReportReader_;
    const RtcpReceiverReportPacketReader receiverReportReader_;
    const std::shared_ptr<const RtcpUnknownPacketReader> unknownReader_;
    const RtcpSourceDescriptionPacketReader sourceDescriptionReader_;
    const RtcpGoodbyePacketReader goodbyeReader_;
    const RtcpApplicationDefinedPacketReader applicationDefinedReader_;
    const RtcpTransportLayerFeedbackPacketReader transportLayerFeedbackReader_;
    const RtcpPayloadSpecificFeedbackPacketReader payloadSpecificFeedbackReader_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
