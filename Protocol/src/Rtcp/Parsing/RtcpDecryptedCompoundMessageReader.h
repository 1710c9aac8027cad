#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessage.h"
#include "Rtcp/Parsing/RtcpHeaderReader.h"
#include "Rtcp/Parsing/RtcpIndexReader.h"
#include "Rtcp/Parsing/RtcpSenderSsrcReader.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

class RtcpPacketReaderFactory;

// Reads a compound RTCP message in the clear (RFC 3550 section 6.1), optionally followed by a
// 4-byte SRTCP index word, which is checked but not kept. Every packet must have version 2 and a
// length field within what is left; anything else refuses the whole compound.
class RtcpDecryptedCompoundMessageReader {
public:
    RtcpDecryptedCompoundMessageReader(std::shared_ptr<const RtcpHeaderReader> headerReader,
                                       std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader,
                                       std::shared_ptr<const RtcpPacketReaderFactory> packetReader,
                                       std::shared_ptr<const RtcpIndexReader> indexReader,
                                       std::shared_ptr<const memory::BufferFactory> bufferFactory);

    // footerSize is 0 (plain RTCP) or 4 (an index word after the packets).
    bool TryBuildMessage(const memory::Buffer2View<const uint8_t*>& view, uint32_t footerSize,
                         std::shared_ptr<RtcpDecryptedCompoundMessage>* message) const;
    // The same over an IBuffer, whose storage the message shares.
    bool TryBuildMessage(const std::shared_ptr<const memory::IBuffer>& buffer, uint32_t footerSize,
                         std::shared_ptr<RtcpDecryptedCompoundMessage>* message) const;
    // The packets from the byte after the first sender SSRC up to the footer.
    bool TryBuildMessage(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                         const memory::Buffer2View<const uint8_t*>& view,
                         std::shared_ptr<RtcpDecryptedCompoundMessage>* message) const;

private:
    static bool IsVersionValid(const RtcpHeader& header) {
        if (header.GetVersion() == RtcpHeader::kVersion) {
            return true;
        }
        WarnVersion(header);
        return false;
    }
    static void WarnVersion(const RtcpHeader& header);

    const std::shared_ptr<const RtcpHeaderReader> headerReader_;
    const std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader_;
    const std::shared_ptr<const RtcpPacketReaderFactory> packetReader_;
    const std::shared_ptr<const RtcpIndexReader> indexReader_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
