/*
 * Holds a packet that was kept unparsed, prints it and checks that its length field agrees with
 * its real size.
 */
#include "Protocol/Rtcp/Parsing/RtcpUnknownPacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpUnknownPacket::RtcpUnknownPacket(RtcpUnknownPacketContent&& content) : content_(std::move(content)) {}

void RtcpUnknownPacket::Print(std::ostream* stream) const {
    *stream << "RtcpUnknownPacket[" << content_.header << ", " << content_.senderSsrc << ", UnparsedData[";
    RtcpParsingUtilities::PrintHex(*stream, content_.unparsedData);
    *stream << "]]";
}

bool RtcpUnknownPacket::VerifyValid(std::ostringstream* errors) const {
    const size_t size = GetSize();
    // A 20-byte packet must carry a length of 4, five words less one. A size such as 22 fails at
    // once, because the field can state whole words only.
    if (size % 4 == 0 && content_.header.length == RtcpParsingUtilities::CalculateRtcpLengthFieldFromNumBytes(size)) {
        return true;
    }
    // A null stream means that the caller wants the verdict alone.
    if (errors == nullptr) {
        return false;
    }
    *errors << "The length field must be consistent with the actual length of the packet. Length field contains ["
            << content_.header.length << "]. Calculated length - 1 is [" << size / 4 - 1 << "].";
    return false;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
