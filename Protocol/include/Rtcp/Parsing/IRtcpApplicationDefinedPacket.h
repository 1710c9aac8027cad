#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"

#include <array>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The fixed part of an application-defined packet (RFC 3550 section 6.7); the subtype is the low
// five bits of the first octet.
struct RtcpApplicationDefinedPacketHeader {
    RtcpHeader rtcpHeader;
    RtcpSenderSsrc senderSsrc;
    std::array<char, 4> name{};
};

std::ostream& operator<<(std::ostream& stream, const RtcpApplicationDefinedPacketHeader& header);

// An application-defined packet: a name, a subtype and data only the two define.
class IRtcpApplicationDefinedPacket : public IRtcpPacket {
public:
    virtual RtcpApplicationDefinedPacketHeader GetApplicationDefinedPacketHeader() const = 0;
    virtual unsigned char GetSubtype() const = 0;
    virtual std::array<char, 4> GetName() const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
