#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtp/Parsing/RtpContributingSources.h"
#include "Protocol/Rtp/Parsing/RtpHeader.h"
#include "Protocol/Rtp/Parsing/RtpMessage.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Writes RTP and SRTP packets, whole or in three stages (header part, then payload, then footer),
// sharing the payload and footer bytes instead of copying them. What goes on the wire is always
// every byte of the packet: a stage that cannot write all of it writes nothing.
class IRtpMessageWriter {
public:
    virtual ~IRtpMessageWriter() = default;

    // Fixed header, CSRCs and the header-extension block; X, CC and (for plain RTP) P follow what
    // the message holds. An empty buffer when the block cannot be written.
    virtual memory::Buffer2 CreateBufferWithHeader(const RtpMessage& message) const = 0;
    // Fixed header and CSRCs; CC follows the sources, P and X are the header's (the block, when
    // there is one, travels in the payload).
    virtual memory::Buffer2 CreateBufferWithHeader(const RtpHeader& header,
                                                   const RtpContributingSources& sources) const = 0;
    // The same into the view at offset 0; the bytes written, 0 when the view is too short.
    virtual size_t WriteHeaderToBuffer(const memory::Buffer2View<uint8_t*>& view, const RtpHeader& header,
                                       const RtpContributingSources& sources) const = 0;
    // The header part followed by the payload (and a plain message's padding). The header part must
    // have the message's header and extension length, else the check throws.
    virtual memory::Buffer2 AddPayloadToBuffer(const RtpMessage& message, memory::Buffer2&& payload,
                                               memory::Buffer2&& headerPart) const = 0;
    // Header part and encrypted payload followed by the MKI and the tag; the length is checked as above.
    virtual memory::Buffer2 AddFooterToBuffer(const RtpMessage& message, memory::Buffer2&& packet) const = 0;
    // The whole packet: one new block for the header part, the rest shared. False, untouched, when
    // the block or the padding cannot be written.
    virtual bool TryWriteMessage(const RtpMessage& message, memory::Buffer2* packet) const = 0;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
