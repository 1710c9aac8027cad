#include "Rtcp/Parsing/RtcpTransportLayerFeedbackPacketReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacket.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <sstream>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpTransportLayerFeedbackPacketReader::RtcpTransportLayerFeedbackPacketReader(
    std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader,
    std::shared_ptr<const RtcpUnknownPacketReader> unknownReader)
    : senderSsrcReader_(std::move(senderSsrcReader)), unknownReader_(std::move(unknownReader)) {}

bool RtcpTransportLayerFeedbackPacketReader::TryRead(const RtcpHeader& header,
                                                     const memory::Buffer2View<const uint8_t*>& view,
                                                     std::shared_ptr<IRtcpPacket>* packet) const {
    RtcpSenderSsrc senderSsrc;
    if (!senderSsrcReader_->TryRead(view, &senderSsrc)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to read sender ssrc");
        return false;
    }
    return TryReadWithHeaderAndSsrc(header, senderSsrc, view.Slice(4, view.GetSize() - 4), packet);
}

bool RtcpTransportLayerFeedbackPacketReader::TryReadWithHeaderAndSsrc(const RtcpHeader& header,
                                                                      const RtcpSenderSsrc& senderSsrc,
                                                                      const memory::Buffer2View<const uint8_t*>& view,
                                                                      std::shared_ptr<IRtcpPacket>* packet) const {
    if (header.GetPacketTypeSpecificInformation() != RtcpGenericNack::kFeedbackMessageType) {
        return unknownReader_->TryReadWithHeaderAndSsrc(header, senderSsrc, view, packet);
    }
    // The bytes after the sender SSRC: the media SSRC and the entries.
    const size_t packetLength = 4 * static_cast<size_t>(header.length);
    if (header.length < 2 || packetLength - 4 > view.GetSize()) {
        TAVRIN_DEBUG_ASSERT(false, "The length field of " << header << " claims [" << header.GetPacketLength()
                                                          << "] bytes, but a feedback packet needs at least 12 and ["
                                                          << 8 + view.GetSize() << "] remain");
        return false;
    }
    RtcpTransportLayerFeedbackPacketHeader feedbackHeader;
    feedbackHeader.header = header;
    feedbackHeader.senderSsrc = senderSsrc;
    feedbackHeader.mediaSsrc = RtcpParsingUtilities::ReadUInt32(view, 0);
    const size_t fciLength = packetLength - 8;
    std::vector<RtcpGenericNackContentEntry> entries;
    entries.reserve(fciLength / 4);
    for (size_t offset = 4; offset < 4 + fciLength; offset += 4) {
        const uint32_t word = RtcpParsingUtilities::ReadUInt32(view, offset);
        entries.push_back({static_cast<uint16_t>(word >> 16), static_cast<uint16_t>(word)});
    }
    auto read = std::make_shared<RtcpGenericNackPacket>(feedbackHeader,
                                                        std::make_shared<const RtcpGenericNack>(std::move(entries)));
    if (!read->VerifyValid(nullptr)) {
        std::ostringstream errors;
        read->VerifyValid(&errors);
        TAVRIN_DEBUG_ASSERT(false,
                            "RtcpTransportLayerFeedbackPacketReader::TryReadWithHeaderAndSsrc failed with error ["
                                << errors.str() << "] when reading packet [" << *read << "].");
        return false;
    }
    *packet = std::move(read);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
