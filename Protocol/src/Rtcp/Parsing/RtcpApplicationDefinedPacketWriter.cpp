/*
 * Serialises an application-defined packet in two parts: a 12-byte fixed part built on the stack,
 * then the payload, whose form depends on the packet's concrete class. The class, validity and
 * room checks all come before the first write. Opaque data is copied as it is, while
 * key-type-value blocks go through their own writer and are then padded and counted against
 * GetSize().
 */
#include "Rtcp/Parsing/RtcpApplicationDefinedPacketWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinKeyTypeValuePacket.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownApplicationDefinedPacket.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpApplicationDefinedPacketWriter::AddToBuffer(const IRtcpPacket& packet,
                                                       const memory::Buffer2View<uint8_t*>& view, size_t offset) const {
    const auto* application = dynamic_cast<const IRtcpApplicationDefinedPacket*>(&packet);
    const auto* opaque = dynamic_cast<const RtcpUnknownApplicationDefinedPacket*>(&packet);
    const auto* tavrin = dynamic_cast<const RtcpTavrinKeyTypeValuePacket*>(&packet);
    // Two concrete classes are accepted, not the interface, because the payload of another
    // implementation could not be written. Passing this test is also what allows application to be
    // dereferenced below.
    if (opaque == nullptr && tavrin == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast to std::shared_ptr<IRtcpApplicationDefinedPacket> failed.");
        return 0;
    }
    // The first call passes no stream, so a valid packet costs no string building; the second
    // repeats the check to collect the errors.
    if (!application->VerifyValid(nullptr)) {
        std::ostringstream errors;
        application->VerifyValid(&errors);
        TAVRIN_DEBUG_ASSERT(false, "RtcpApplicationDefinedPacketWriter::AddToBuffer failed with error ["
                                       << errors.str() << "] when writing packet [" << *application << "].");
        return 0;
    }
    const size_t size = application->GetSize();
    // The offset is compared first so that the subtraction cannot wrap around. A 100-byte view at
    // offset 96 leaves 4 bytes, too few for even the fixed part.
    if (offset > view.GetSize() || view.GetSize() - offset < size) {
        TAVRIN_DEBUG_ASSERT(false, "Buffer size [" << view.GetSize() << "] cannot hold a packet of [" << size
                                                   << "] bytes at offset [" << offset << "]");
        return 0;
    }
    const RtcpApplicationDefinedPacketHeader header = application->GetApplicationDefinedPacketHeader();
    uint8_t fixed[12];
    fixed[0] = header.rtcpHeader.firstByte;
    fixed[1] = static_cast<uint8_t>(header.rtcpHeader.payloadType);
    RtcpParsingUtilities::PutUInt16(fixed + 2, header.rtcpHeader.length);
    RtcpParsingUtilities::PutUInt32(fixed + 4, header.senderSsrc.ssrcIdentifier);
    for (size_t index = 0; index < 4; ++index) {
        fixed[8 + index] = static_cast<uint8_t>(header.name[index]);
    }
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, fixed, sizeof(fixed));
    if (opaque != nullptr) {
        const memory::Buffer2& data = opaque->GetApplicationDependentData();
        if (data.GetTotalSize() != 0) {
            memory::Buffer2ViewAccessor::WriteBytes(view, offset + sizeof(fixed),
                                                    memory::Buffer2View<const uint8_t*>(data));
        }
        return size;
    }
    size_t written = sizeof(fixed) + keyTypeValueDataWriter_.AddToBuffer(*tavrin->GetApplicationDependentData(), view,
                                                                         offset + sizeof(fixed));
    static const uint8_t kZeros[3] = {};
    // The outer remainder turns a full 4 into 0: 24 bytes written need no padding, 25 need 3,
    // which is also the most kZeros has to supply.
    const size_t padding = (4 - written % 4) % 4;
    memory::Buffer2ViewAccessor::WriteBytes(view, offset + written, kZeros, padding);
    written += padding;
    // The room check relied on GetSize(), so a byte count that disagrees with it is reported as a
    // failure.
    if (written != size) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Wrote [" << written << "] bytes of " << *tavrin << ", which holds [" << size << "]");
        return 0;
    }
    return size;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
