/*
 * Serializes a goodbye packet into a caller's buffer: the header word, one 32-bit word for each
 * source, then the optional reason as a length byte, its text and zero fill. Class, validity and
 * room are checked before the first write, so a refused packet returns 0 and leaves the buffer as
 * it was.
 */
#include "Rtcp/Parsing/RtcpGoodbyePacketWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpGoodbyePacketWriter::AddToBuffer(const IRtcpPacket& packet, const memory::Buffer2View<uint8_t*>& view,
                                            size_t offset) const {
    const auto* goodbye = dynamic_cast<const RtcpGoodbyePacket*>(&packet);
    if (goodbye == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast<RtcpGoodbyePacket> failed.");
        return 0;
    }
    // The first check collects no text, so a valid packet pays for no stream; a failed one is
    // checked again to get the reasons.
    if (!goodbye->VerifyValid(nullptr)) {
        std::ostringstream errors;
        goodbye->VerifyValid(&errors);
        TAVRIN_DEBUG_ASSERT(false, "RtcpGoodbyePacketWriter::AddToBuffer failed with error ["
                                       << errors.str() << "] when writing packet [" << *goodbye << "].");
        return 0;
    }
    const size_t size = goodbye->GetSize();
    // The offset is tested first because the unsigned subtraction would wrap if it lay past the
    // end.
    if (offset > view.GetSize() || view.GetSize() - offset < size) {
        TAVRIN_DEBUG_ASSERT(false, "Buffer size [" << view.GetSize() << "] cannot hold a packet of [" << size
                                                   << "] bytes at offset [" << offset << "]");
        return 0;
    }
    const RtcpHeader header = goodbye->GetRtcpHeader();
    uint8_t word[4];
    word[0] = header.firstByte;
    word[1] = static_cast<uint8_t>(header.payloadType);
    RtcpParsingUtilities::PutUInt16(word + 2, header.length);
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, word, sizeof(word));
    size_t written = sizeof(word);
    for (const auto& ssrc : goodbye->GetMediaSsrcs()) {
        RtcpParsingUtilities::PutUInt32(word, ssrc.GetValue());
        memory::Buffer2ViewAccessor::WriteBytes(view, offset + written, word, sizeof(word));
        written += sizeof(word);
    }
    const std::string& reason = goodbye->GetReason();
    // An empty reason writes not even a length byte.
    if (!reason.empty()) {
        const uint8_t length = goodbye->GetReasonLength();
        memory::Buffer2ViewAccessor::WriteBytes(view, offset + written, &length, 1);
        memory::Buffer2ViewAccessor::WriteBytes(view, offset + written + 1, reason.data(), reason.size());
        written += 1 + reason.size();
        const uint8_t zeros[3] = {};
        // The fill may be at most three bytes, the size of zeros. With one source and a 5-byte
        // reason, 4 + 4 + 1 + 5 = 14 bytes are written, and a size of 16 leaves two.
        memory::Buffer2ViewAccessor::WriteBytes(view, offset + written, zeros, size - written);
        written = size;
    }
    return written;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
