/*
 * Turns the bytes of a transport-layer feedback packet into a typed packet object. TryRead takes
 * the sender SSRC off the front and hands the rest to TryReadWithHeaderAndSsrc, which picks the
 * layout from the format in the header: three formats are parsed here into lists of entries, and
 * the others go to the unknown reader. The length field is checked against the view before any
 * entry is read and then sets where parsing stops. A packet parsed here reaches the caller only
 * through Verified.
 */
#include "Rtcp/Parsing/RtcpTransportLayerFeedbackPacketReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacket.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <sstream>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

// The packet read, kept only when it passes its VerifyValid.
bool Verified(std::shared_ptr<IRtcpPacket> read, std::shared_ptr<IRtcpPacket>* packet) {
    // The first check runs without an error stream, so a good packet builds no text; only a failed
    // one is checked again to collect the reasons. On failure *packet keeps what it held.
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

// Tells whether the entries fill the control information exactly. With 8-byte entries, 12 bytes
// leave 4 over and are refused, while 0 bytes pass and give an empty list, which is then left to
// VerifyValid to judge.
bool FciIsWholeEntries(const RtcpTransportLayerFeedbackPacketHeader& header, size_t fciLength, size_t entryLength) {
    if (fciLength % entryLength == 0) {
        return true;
    }
    TAVRIN_DEBUG_ASSERT(false, "The remaining buffer size [" << fciLength % entryLength
                                                             << "] is not zero when parser reached the end of a RTCP "
                                                                "packet; entries of ["
                                                             << entryLength << "] bytes in " << header);
    return false;
}

}  // namespace

// Both readers are dereferenced without a null check, so neither may be null.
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
    // The sender SSRC takes 4 bytes, so the rest starts at offset 4. The subtraction needs a view
    // of at least 4 bytes and relies on the SSRC read above to have failed for a shorter one.
    return TryReadWithHeaderAndSsrc(header, senderSsrc, view.Slice(4, view.GetSize() - 4), packet);
}

bool RtcpTransportLayerFeedbackPacketReader::TryReadWithHeaderAndSsrc(const RtcpHeader& header,
                                                                      const RtcpSenderSsrc& senderSsrc,
                                                                      const memory::Buffer2View<const uint8_t*>& view,
                                                                      std::shared_ptr<IRtcpPacket>* packet) const {
    const uint8_t format = header.GetPacketTypeSpecificInformation();
    if (format != RtcpGenericNack::kFeedbackMessageType &&
        format != RtcpTemporaryMaximumMediaStreamBitRateRequest::kFeedbackMessageType &&
        format != RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification::kFeedbackMessageType) {
        // The view is passed on as it is, so for these formats the media SSRC stays at the front
        // of the unparsed bytes.
        return unknownReader_->TryReadWithHeaderAndSsrc(header, senderSsrc, view, packet);
    }
    // The bytes after the sender SSRC: the media SSRC and the entries.
    const size_t packetLength = 4 * static_cast<size_t>(header.length);
    // The length field counts the 32-bit words after the first one, so packetLength still includes
    // the 4 bytes of the sender SSRC, which the view no longer holds. A length of 4 gives 16, and
    // the view must hold 12. Testing for less than 2 first also keeps packetLength - 4 from
    // wrapping round when the length is 0.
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
    // Both SSRCs come off here: a length of 4 leaves 8 bytes of entries, and a length of 2 leaves
    // none, so that the loops below do not run.
    const size_t fciLength = packetLength - 8;
    // Offsets count from the media SSRC at the start of the view, so entries begin at 4. With 8
    // bytes of entries the end is 12, even if the view goes on past it.
    const size_t end = 4 + fciLength;
    // No whole-entry check is needed here: an entry is one 4-byte word, and fciLength is a
    // multiple of 4 by the way it is computed.
    if (format == RtcpGenericNack::kFeedbackMessageType) {
        std::vector<RtcpGenericNackContentEntry> entries;
        entries.reserve(fciLength / 4);
        for (size_t offset = 4; offset < end; offset += 4) {
            const uint32_t word = RtcpParsingUtilities::ReadUInt32(view, offset);
            // The upper half of the word becomes the first field and the lower half the second:
            // 0x00640003 gives 100 and 3.
            entries.push_back({static_cast<uint16_t>(word >> 16), static_cast<uint16_t>(word)});
        }
        return Verified(std::make_shared<RtcpGenericNackPacket>(
                            feedbackHeader, std::make_shared<const RtcpGenericNack>(std::move(entries))),
                        packet);
    }
    if (format == RtcpTemporaryMaximumMediaStreamBitRateRequest::kFeedbackMessageType) {
        // This has to come before the loop, which reads a full entry whenever offset is below end;
        // a partial last entry would make it read past the end of the packet.
        if (!FciIsWholeEntries(feedbackHeader, fciLength,
                               RtcpTemporaryMaximumMediaStreamBitRateRequest::kEntryLength)) {
            return false;
        }
        std::vector<RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry> entries;
        entries.reserve(fciLength / RtcpTemporaryMaximumMediaStreamBitRateRequest::kEntryLength);
        for (size_t offset = 4; offset < end; offset += RtcpTemporaryMaximumMediaStreamBitRateRequest::kEntryLength) {
            entries.push_back(
                {RtcpParsingUtilities::ReadUInt32(view, offset), RtcpParsingUtilities::ReadUInt32(view, offset + 4)});
        }
        return Verified(std::make_shared<RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>(
                            feedbackHeader,
                            std::make_shared<const RtcpTemporaryMaximumMediaStreamBitRateRequest>(std::move(entries))),
                        packet);
    }
    // Just the notification format can get this far, as the other two have returned. A further
    // format let through the test at the top needs its own branch before this point, or its bytes
    // would be read as notification entries.
    if (!FciIsWholeEntries(feedbackHeader, fciLength,
                           RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification::kEntryLength)) {
        return false;
    }
    std::vector<RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry> entries;
    entries.reserve(fciLength / RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification::kEntryLength);
    for (size_t offset = 4; offset < end;
         offset += RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification::kEntryLength) {
        // An entry is three words in a row, so the offsets used here and kEntryLength must change
        // together.
        entries.push_back({RtcpParsingUtilities::ReadUInt32(view, offset),
                           RtcpParsingUtilities::ReadUInt32(view, offset + 4),
                           RtcpParsingUtilities::ReadUInt32(view, offset + 8)});
    }
    return Verified(
        std::make_shared<RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket>(
            feedbackHeader,
            std::make_shared<const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification>(std::move(entries))),
        packet);
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
