#pragma once

#include "Rtcp/Parsing/IRtcpPacketReader.h"
#include "Rtcp/Parsing/RtcpSourceDescriptionChunkReader.h"
#include "Rtcp/Parsing/RtcpUnknownPacketReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads a source description packet (payload type 202): chunks to the end of the length field's
// extent. False, the packet untouched, when that extent reaches past the bytes present, a chunk
// runs past it, octets too few for a chunk are left over, or the packet fails VerifyValid. A packet with the
// padding flag is kept whole by the unknown-packet reader.
class RtcpSourceDescriptionPacketReader final : public IRtcpPacketReader {
public:
    RtcpSourceDescriptionPacketReader(std::shared_ptr<const RtcpSourceDescriptionChunkReader> chunkReader,
                                      std::shared_ptr<const RtcpUnknownPacketReader> unknownReader);

    bool TryRead(const RtcpHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<IRtcpPacket>* packet) const override;
    // The sender SSRC is the first chunk's SSRC.
    bool TryReadWithHeaderAndSsrc(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                  const memory::Buffer2View<const uint8_t*>& view,
                                  std::shared_ptr<IRtcpPacket>* packet) const override;

private:
    // body: the packet after its first SSRC, no more.
    bool TryReadChunks(const RtcpHeader& header, uint32_t firstSsrc, const memory::Buffer2View<const uint8_t*>& body,
                       std::shared_ptr<IRtcpPacket>* packet) const;

    const std::shared_ptr<const RtcpSourceDescriptionChunkReader> chunkReader_;
    const std::shared_ptr<const RtcpUnknownPacketReader> unknownReader_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
