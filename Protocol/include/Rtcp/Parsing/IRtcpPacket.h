#pragma once

#include "Common/System/IPrintable.h"
#include "Protocol/Rtcp/Parsing/RtcpHeader.h"
#include "Protocol/Rtcp/Parsing/RtcpMediaSsrcs.h"
#include "Protocol/Rtcp/Parsing/RtcpPayloadType.h"

#include <cstddef>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// One packet of a compound RTCP message; never changed once read or built.
class IRtcpPacket : public system::IPrintable {
public:
    // A copy of its common header.
    virtual RtcpHeader GetRtcpHeader() const = 0;
    virtual RtcpPayloadType GetPayloadType() const = 0;
    // The media sources the packet is about, over what the packet keeps (valid while it lives).
    virtual RtcpMediaSsrcs GetMediaSsrcs() const = 0;
    // Its size on the wire, common header included.
    virtual size_t GetSize() const = 0;
    // Whether it keeps within its format's limits; writes the reasons when not and errors is not null
    // (a null stream asks for the verdict alone, which costs no stream on the hot path).
    virtual bool VerifyValid(std::ostringstream* errors) const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
