/*
 * Keeps a packet as its header, sender SSRC and remaining bytes. TryRead takes off the SSRC and
 * passes the rest to TryReadWithHeaderAndSsrc, which a reader that already holds the SSRC can call
 * directly, as the transport-layer feedback reader does.
 */
#include "Rtcp/Parsing/RtcpUnknownPacketReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownPacket.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpUnknownPacketReader::RtcpUnknownPacketReader(std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader)
    : senderSsrcReader_(std::move(senderSsrcReader)) {}

bool RtcpUnknownPacketReader::TryRead(const RtcpHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                                      std::shared_ptr<IRtcpPacket>* packet) const {
    RtcpSenderSsrc senderSsrc;
    if (!senderSsrcReader_->TryRead(view, &senderSsrc)) {
        TAVRIN_DROP_DETAIL() << "Unable to read sender ssrc";
        return false;
    }
    return TryReadWithHeaderAndSsrc(header, senderSsrc, view.Slice(4, view.GetSize() - 4), packet);
}

bool RtcpUnknownPacketReader::TryReadWithHeaderAndSsrc(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                                       const memory::Buffer2View<const uint8_t*>& view,
                                                       std::shared_ptr<IRtcpPacket>* packet) const {
    // A length of 0 describes a 4-byte packet, for which the subtraction of 8 below would wrap
    // round to a huge size.
    if (header.length == 0) {
        TAVRIN_DROP_DETAIL() << "The length field of " << header << " leaves no room for the sender ssrc";
        return false;
    }
    // The 8 bytes are the common header and the sender SSRC, both already outside the view. A
    // length of 4 means 20 bytes and leaves 12 of data; a length of 1 leaves none and is accepted.
    const size_t dataLength = header.GetPacketLength() - 8;
    if (dataLength > view.GetSize()) {
        TAVRIN_DROP_DETAIL() << "The length field of " << header << " claims [" << header.GetPacketLength()
                             << "] bytes, but only [" << 8 + view.GetSize() << "] remain";
        return false;
    }
    RtcpUnknownPacketContent content;
    content.header = header;
    content.senderSsrc = senderSsrc;
    // The slice ends where the length field says, so bytes of a following packet in the same view
    // are not taken in.
    content.unparsedData = RtcpParsingUtilities::BufferOf(view.Slice(0, dataLength));
    *packet = RtcpCompoundArena::MakeShared<RtcpUnknownPacket>(std::move(content));
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
