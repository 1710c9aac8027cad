#include "Rtcp/Parsing/RtcpPayloadSpecificFeedbackPacketReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpFullIntraRequestPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverEstimatedMaximumBitRatePacket.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <sstream>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpPayloadSpecificFeedbackPacketReader::RtcpPayloadSpecificFeedbackPacketReader(
    std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader,
    std::shared_ptr<const RtcpUnknownPacketReader> unknownReader)
    : senderSsrcReader_(std::move(senderSsrcReader)), unknownReader_(std::move(unknownReader)) {}

bool RtcpPayloadSpecificFeedbackPacketReader::TryRead(const RtcpHeader& header,
                                                      const memory::Buffer2View<const uint8_t*>& view,
                                                      std::shared_ptr<IRtcpPacket>* packet) const {
    RtcpSenderSsrc senderSsrc;
    if (!senderSsrcReader_->TryRead(view, &senderSsrc)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to read sender ssrc");
        return false;
    }
    return TryReadWithHeaderAndSsrc(header, senderSsrc, view.Slice(4, view.GetSize() - 4), packet);
}

bool RtcpPayloadSpecificFeedbackPacketReader::TryReadWithHeaderAndSsrc(const RtcpHeader& header,
                                                                       const RtcpSenderSsrc& senderSsrc,
                                                                       const memory::Buffer2View<const uint8_t*>& view,
                                                                       std::shared_ptr<IRtcpPacket>* packet) const {
    const uint8_t format = header.GetPacketTypeSpecificInformation();
    if (format == RtcpReceiverEstimatedMaximumBitRatePacket::kFeedbackMessageType) {
        return TryReadApplicationLayerFeedback(header, senderSsrc, view, packet);
    }
    if (format != RtcpPictureLossIndicationPacket::kFeedbackMessageType &&
        format != RtcpFullIntraRequestPacket::kFeedbackMessageType) {
        return unknownReader_->TryReadWithHeaderAndSsrc(header, senderSsrc, view, packet);
    }
    // The bytes after the sender SSRC: the media SSRC and the FCI.
    const size_t packetLength = 4 * static_cast<size_t>(header.length);
    if (header.length < 2 || packetLength - 4 > view.GetSize()) {
        TAVRIN_DEBUG_ASSERT(false, "The length field of " << header << " claims [" << header.GetPacketLength()
                                                          << "] bytes, but a feedback packet needs at least 12 and ["
                                                          << 8 + view.GetSize() << "] remain");
        return false;
    }
    RtcpPayloadSpecificFeedbackPacketHeader feedbackHeader;
    feedbackHeader.header = header;
    feedbackHeader.senderSsrc = senderSsrc;
    feedbackHeader.mediaSsrc = RtcpParsingUtilities::ReadUInt32(view, 0);
    const size_t fciLength = packetLength - 8;
    std::shared_ptr<IRtcpPacket> read;
    if (format == RtcpPictureLossIndicationPacket::kFeedbackMessageType) {
        read = std::make_shared<RtcpPictureLossIndicationPacket>(feedbackHeader);
    } else {
        if (fciLength % RtcpFullIntraRequest::kLength != 0) {
            TAVRIN_DEBUG_ASSERT(false, "The FCI of [" << fciLength << "] bytes of " << header
                                                      << " is not a whole number of FIR entries");
            return false;
        }
        std::vector<RtcpFullIntraRequest> entries;
        entries.reserve(fciLength / RtcpFullIntraRequest::kLength);
        for (size_t offset = 4; offset < 4 + fciLength; offset += RtcpFullIntraRequest::kLength) {
            const uint32_t word = RtcpParsingUtilities::ReadUInt32(view, offset + 4);
            entries.push_back(
                {RtcpParsingUtilities::ReadUInt32(view, offset), static_cast<uint8_t>(word >> 24), word & 0xffffffu});
        }
        read = std::make_shared<RtcpFullIntraRequestPacket>(feedbackHeader, std::move(entries));
    }
    if (!read->VerifyValid(nullptr)) {
        std::ostringstream errors;
        read->VerifyValid(&errors);
        TAVRIN_DEBUG_ASSERT(false,
                            "RtcpPayloadSpecificFeedbackPacketReader::TryReadWithHeaderAndSsrc failed with error ["
                                << errors.str() << "] when reading packet [" << *read << "].");
        return false;
    }
    *packet = std::move(read);
    return true;
}

bool RtcpPayloadSpecificFeedbackPacketReader::TryReadApplicationLayerFeedback(
    const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc, const memory::Buffer2View<const uint8_t*>& view,
    std::shared_ptr<IRtcpPacket>* packet) const {
    // The bytes after the sender SSRC: the media SSRC and the FCI. Only "REMB" with its fixed word is
    // read; any other application-layer feedback is kept whole.
    const size_t packetLength = 4 * static_cast<size_t>(header.length);
    const size_t remb = 4 + RtcpReceiverEstimatedMaximumBitRatePacket::kFixedFciLength;
    uint8_t identifier[4] = {};
    if (header.HasPadding() || header.length < 4 || packetLength - 4 > view.GetSize() || view.GetSize() < remb) {
        return unknownReader_->TryReadWithHeaderAndSsrc(header, senderSsrc, view, packet);
    }
    memory::Buffer2ViewAccessor::ReadBytes(view, identifier, 4, 4);
    if (identifier[0] != 'R' || identifier[1] != 'E' || identifier[2] != 'M' || identifier[3] != 'B') {
        return unknownReader_->TryReadWithHeaderAndSsrc(header, senderSsrc, view, packet);
    }
    RtcpPayloadSpecificFeedbackPacketHeader feedbackHeader;
    feedbackHeader.header = header;
    feedbackHeader.senderSsrc = senderSsrc;
    feedbackHeader.mediaSsrc = RtcpParsingUtilities::ReadUInt32(view, 0);
    const uint32_t numSsrcAndTbr = RtcpParsingUtilities::ReadUInt32(view, 8);
    std::vector<rtp::parsing::RtpSsrc> ssrcs;
    ssrcs.reserve((packetLength - 4 - remb) / 4);
    for (size_t offset = remb; offset < packetLength - 4; offset += 4) {
        ssrcs.emplace_back(RtcpParsingUtilities::ReadUInt32(view, offset));
    }
    auto read =
        std::make_shared<RtcpReceiverEstimatedMaximumBitRatePacket>(feedbackHeader, numSsrcAndTbr, std::move(ssrcs));
    if (!read->VerifyValid(nullptr)) {
        std::ostringstream errors;
        read->VerifyValid(&errors);
        TAVRIN_DEBUG_ASSERT(false,
                            "RtcpPayloadSpecificFeedbackPacketReader::TryReadWithHeaderAndSsrc failed with error ["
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
