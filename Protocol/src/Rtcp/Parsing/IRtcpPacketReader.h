#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads one packet of a compound message. Its extent comes from the header's length field, never
// from the size of the view, which may run on to the end of the compound. Outside input: every
// failure returns false (nothing is thrown).
class IRtcpPacketReader {
public:
    virtual ~IRtcpPacketReader() = default;
    // The view starts after the common header.
    virtual bool TryRead(const RtcpHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                         std::shared_ptr<IRtcpPacket>* packet) const = 0;
    // The view starts after the sender SSRC.
    virtual bool TryReadWithHeaderAndSsrc(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                          const memory::Buffer2View<const uint8_t*>& view,
                                          std::shared_ptr<IRtcpPacket>* packet) const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
