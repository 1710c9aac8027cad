/*
 * Writes a packet that was kept unparsed back into a view. AddToBuffer checks the class, the
 * length field and the space left before it touches the view, then writes the 8 leading bytes and
 * the kept data behind them.
 */
#include "Rtcp/Parsing/RtcpUnknownPacketWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownPacket.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpUnknownPacketWriter::AddToBuffer(const IRtcpPacket& packet, const memory::Buffer2View<uint8_t*>& view,
                                            size_t offset) const {
    const auto* unknown = dynamic_cast<const RtcpUnknownPacket*>(&packet);
    if (unknown == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Trying to serialize an RTCP packet without a writer written for it with type ["
                                       << packet.GetPayloadType() << "]");
        return 0;
    }
    const size_t size = unknown->GetSize();
    const RtcpHeader header = unknown->GetRtcpHeader();
    // A length field that disagrees with the size would send whoever reads the output to the wrong
    // place for the next packet, so such a packet is refused.
    if (header.GetPacketLength() != size) {
        TAVRIN_DEBUG_ASSERT(false, "Rtcp Calculated length [" << header.GetPacketLength()
                                                              << "] should match packet length [" << size
                                                              << "] for packet [" << packet << "]");
        return 0;
    }
    // Testing the offset first keeps the subtraction from wrapping round when the offset lies past
    // the end of the view.
    if (offset > view.GetSize() || view.GetSize() - offset < size) {
        TAVRIN_DEBUG_ASSERT(false, "Buffer size [" << view.GetSize() << "] cannot hold a packet of [" << size
                                                   << "] bytes at offset [" << offset << "]");
        return 0;
    }
    const uint32_t ssrc = unknown->GetSenderSsrc().ssrcIdentifier;
    // Both numbers go out highest byte first, the order RTCP uses: a length of 258 becomes the
    // bytes 1 and 2.
    const uint8_t bytes[8] = {header.firstByte,
                              static_cast<uint8_t>(header.payloadType),
                              static_cast<uint8_t>(header.length >> 8),
                              static_cast<uint8_t>(header.length),
                              static_cast<uint8_t>(ssrc >> 24),
                              static_cast<uint8_t>(ssrc >> 16),
                              static_cast<uint8_t>(ssrc >> 8),
                              static_cast<uint8_t>(ssrc)};
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, bytes, sizeof(bytes));
    // For a feedback packet kept by the unknown reader, these bytes begin with the media SSRC, so
    // it needs no writing of its own.
    memory::Buffer2ViewAccessor::WriteBytes(view, offset + sizeof(bytes),
                                            memory::Buffer2View<const uint8_t*>(unknown->GetUnparsedData()));
    return size;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
