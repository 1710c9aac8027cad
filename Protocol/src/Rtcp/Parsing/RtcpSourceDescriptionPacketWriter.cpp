/*
 * Serialises a source description packet at an offset: it confirms the type, the packet's validity
 * and the room, then writes the 4-byte header and lets the chunk writer append each chunk. The
 * checks must all come first, because the chunk writer does not test the room. Every failure
 * returns 0.
 */
#include "Rtcp/Parsing/RtcpSourceDescriptionPacketWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionPacket.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpSourceDescriptionPacketWriter::RtcpSourceDescriptionPacketWriter(
    std::shared_ptr<const RtcpSourceDescriptionChunkWriter> chunkWriter)
    : chunkWriter_(std::move(chunkWriter)) {}

size_t RtcpSourceDescriptionPacketWriter::AddToBuffer(const IRtcpPacket& packet,
                                                      const memory::Buffer2View<uint8_t*>& view, size_t offset) const {
    const auto* description = dynamic_cast<const RtcpSourceDescriptionPacket*>(&packet);
    if (description == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast<RtcpSourceDescriptionPacket> failed.");
        return 0;
    }
    // The first call only asks for the verdict; the error text is built by a second call, when
    // there is something to report.
    if (!description->VerifyValid(nullptr)) {
        std::ostringstream errors;
        description->VerifyValid(&errors);
        TAVRIN_DEBUG_ASSERT(false, "RtcpSourceDescriptionPacketWriter::AddToBuffer failed with error ["
                                       << errors.str() << "] when writing packet [" << *description << "].");
        return 0;
    }
    const size_t size = description->GetSize();
    // The offset is compared first, so that the subtraction after it cannot wrap.
    if (offset > view.GetSize() || view.GetSize() - offset < size) {
        TAVRIN_DEBUG_ASSERT(false, "Buffer size [" << view.GetSize() << "] cannot hold a packet of [" << size
                                                   << "] bytes at offset [" << offset << "]");
        return 0;
    }
    const RtcpHeader header = description->GetRtcpHeader();
    uint8_t fixed[4];
    // The header goes out as the packet holds it; its length field has just been matched with the
    // size by VerifyValid.
    fixed[0] = header.firstByte;
    fixed[1] = static_cast<uint8_t>(header.payloadType);
    RtcpParsingUtilities::PutUInt16(fixed + 2, header.length);
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, fixed, sizeof(fixed));
    size_t written = sizeof(fixed);
    for (const auto& chunk : description->GetSourceDescriptionChunks()) {
        const size_t chunkSize = chunkWriter_->AddToBuffer(*chunk, view, offset + written);
        // A chunk takes at least 8 octets, so 0 can only mean failure. The header and the chunks
        // before it stay in the buffer.
        if (chunkSize == 0) {
            return 0;
        }
        written += chunkSize;
    }
    return written;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
