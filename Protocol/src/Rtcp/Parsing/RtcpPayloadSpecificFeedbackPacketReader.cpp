/*
 * Turns the bytes of one payload-specific feedback packet into a packet object, or refuses them
 * with a drop detail. TryRead checks the payload type and takes off the sender SSRC, then
 * TryReadWithHeaderAndSsrc does the rest for callers that already have both. That method checks
 * the length field before it touches the bytes, reads the media SSRC, and lets the provider's
 * reader for the format parse what follows. The packet built by the factory must still pass its
 * own VerifyValid.
 */
#include "Rtcp/Parsing/RtcpPayloadSpecificFeedbackPacketReader.h"

#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacket.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpPayloadSpecificFeedbackPacketReader::RtcpPayloadSpecificFeedbackPacketReader(
    std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader,
    std::shared_ptr<const RtcpPayloadSpecificFeedbackControlInformationReaderProvider> readerProvider,
    std::shared_ptr<const RtcpPacketFactory> packetFactory)
    : senderSsrcReader_(std::move(senderSsrcReader)),
      readerProvider_(std::move(readerProvider)),
      packetFactory_(std::move(packetFactory)) {}

bool RtcpPayloadSpecificFeedbackPacketReader::TryRead(const RtcpHeader& header,
                                                      const memory::Buffer2View<const uint8_t*>& view,
                                                      std::shared_ptr<IRtcpPacket>* packet) const {
    if (header.payloadType != RtcpPayloadType::kPayloadSpecificFeedback) {
        TAVRIN_DROP_DETAIL() << "RtcpPayloadSpecificFeedbackPacketReader cannot read packet with RtcpPayloadType ["
                             << header.payloadType << "]";
        return false;
    }
    RtcpSenderSsrc senderSsrc;
    if (!senderSsrcReader_->TryRead(view, &senderSsrc)) {
        TAVRIN_DROP_DETAIL() << "Unable to read sender ssrc";
        return false;
    }
    // GetSize() - 4 would wrap on a view of fewer than four bytes, so this step relies on the SSRC
    // read above having succeeded.
    return TryReadWithHeaderAndSsrc(header, senderSsrc, view.Slice(4, view.GetSize() - 4), packet);
}

bool RtcpPayloadSpecificFeedbackPacketReader::TryReadWithHeaderAndSsrc(const RtcpHeader& header,
                                                                       const RtcpSenderSsrc& senderSsrc,
                                                                       const memory::Buffer2View<const uint8_t*>& view,
                                                                       std::shared_ptr<IRtcpPacket>* packet) const {
    // The bytes after the sender SSRC: the media SSRC and the control information.
    const size_t afterSenderSsrc = 4 * static_cast<size_t>(header.length) - 4;
    // A length field of 2 means 12 bytes in all and leaves 4 here, just the media SSRC. For 0 the
    // subtraction above wraps, so the test for less than 2 must stay. The 8 in the text counts the
    // header and sender SSRC, which the view no longer holds.
    if (header.length < 2 || afterSenderSsrc > view.GetSize()) {
        TAVRIN_DROP_DETAIL() << "The length field of " << header << " claims [" << header.GetPacketLength()
                             << "] bytes, but a feedback packet needs at least 12 and [" << 8 + view.GetSize()
                             << "] remain";
        return false;
    }
    RtcpPayloadSpecificFeedbackPacketContent content;
    content.header.header = header;
    content.header.senderSsrc = senderSsrc;
    content.header.mediaSsrc = RtcpParsingUtilities::ReadUInt32(view, 0);
    if (header.GetPacketTypeSpecificInformation() == RtcpPictureLossIndicationPacket::kFeedbackMessageType &&
        afterSenderSsrc == 4) {
        // A picture loss indication has no control information to read, and is valid as read: its
        // length field is 2.
        *packet = RtcpCompoundArena::MakeShared<RtcpPictureLossIndicationPacket>(content.header);
        return true;
    }
    // Bounded by the length field and not by the end of the view, which may hold more bytes after
    // this packet. A length field of 4 leaves 12 bytes after the sender SSRC, 8 of them control
    // information.
    const memory::Buffer2View<const uint8_t*> fciBytes = view.Slice(4, afterSenderSsrc - 4);
    if (!readerProvider_->GetReader(header.GetPacketTypeSpecificInformation())
             .TryRead(content.header, fciBytes, &content.fci)) {
        TAVRIN_DROP_DETAIL() << "Unable to read fci";
        return false;
    }
    // A reader can succeed without using all its bytes, so the sizes are compared to refuse a
    // packet with an unread tail.
    if (content.fci->GetSize() != fciBytes.GetSize()) {
        TAVRIN_DROP_DETAIL() << "The remaining buffer size [" << fciBytes.GetSize() - content.fci->GetSize()
                             << "] is not zero when parser reached the end of a RTCP packet";
        return false;
    }
    // The content is moved from here, so it must not be used below.
    std::shared_ptr<IRtcpPacket> read = packetFactory_->CreateRtcpPayloadSpecificFeedbackPacket(std::move(content));
    const bool valid = read->VerifyValid(nullptr);
    *packet = std::move(read);
    // The packet is handed out before this test because the drop line prints it. Callers must
    // therefore go by the result, not by whether the pointer is set.
    if (!valid) {
        TAVRIN_DROP_DETAIL() << "RtcpPayloadSpecificFeedbackPacketReader::TryReadWithHeaderAndSsrc failed with error ["
                             << RtcpParsingUtilities::ErrorsOf(**packet) << "] when reading packet [" << **packet
                             << "].";
        return false;
    }
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
