/*
 * Holds an application-defined packet whose data stays as raw bytes, prints it and checks its
 * length field. The content is either moved in whole or put together from a header and a view of
 * the data.
 */
#include "Protocol/Rtcp/Parsing/RtcpUnknownApplicationDefinedPacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

std::ostream& operator<<(std::ostream& stream, const RtcpApplicationDefinedPacketHeader& header) {
    stream << "RtcpApplicationDefinedPacketHeader[" << header.rtcpHeader
           << ", RtcpSenderSsrc[SsrcIdentifier=" << header.senderSsrc.ssrcIdentifier << "], Name=";
    // The name is written by its size and not as a C string, so it needs no terminator and a zero
    // byte inside it does not cut it short.
    stream.write(header.name.data(), static_cast<std::streamsize>(header.name.size()));
    return stream << "]";
}

RtcpUnknownApplicationDefinedPacket::RtcpUnknownApplicationDefinedPacket(RtcpApplicationDefinedPacketContent&& content)
    : content_(std::move(content)) {}

RtcpUnknownApplicationDefinedPacket::RtcpUnknownApplicationDefinedPacket(
    const RtcpApplicationDefinedPacketHeader& header, const memory::Buffer2View<const uint8_t*>& data)
    : content_{header, RtcpParsingUtilities::BufferOf(data)} {}

bool RtcpUnknownApplicationDefinedPacket::VerifyValid(std::ostringstream* errors) const {
    const size_t size = GetSize();
    // The limit 262144 is 4 * 65536, the largest size a 16-bit count of words less one can state.
    // A 16-byte packet must carry a length of 3.
    if (size % 4 == 0 && size <= 262144 &&
        content_.header.rtcpHeader.length == RtcpParsingUtilities::CalculateRtcpLengthFieldFromNumBytes(size)) {
        return true;
    }
    if (errors != nullptr) {
        *errors << "The length field must be consistent with the actual length of the packet. Length field contains ["
                << content_.header.rtcpHeader.length << "]. Calculated length - 1 is [" << size / 4 - 1 << "]";
    }
    return false;
}

void RtcpUnknownApplicationDefinedPacket::Print(std::ostream* stream) const {
    *stream << "RtcpUnknownApplicationDefinedPacket[" << content_.header
            << ", ApplicationDependentData[RtcpUnknownApplicationDependentData[";
    RtcpParsingUtilities::PrintHex(*stream, content_.data);
    *stream << "]]]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
