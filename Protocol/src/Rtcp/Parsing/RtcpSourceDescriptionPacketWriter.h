#pragma once

#include "Rtcp/Parsing/IRtcpPacketWriter.h"
#include "Rtcp/Parsing/RtcpSourceDescriptionChunkWriter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes a source description packet that passes VerifyValid, header as the packet holds it.
class RtcpSourceDescriptionPacketWriter final : public IRtcpPacketWriter {
public:
    explicit RtcpSourceDescriptionPacketWriter(std::shared_ptr<const RtcpSourceDescriptionChunkWriter> chunkWriter);

    size_t AddToBuffer(const IRtcpPacket& packet, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const override;

private:
    const std::shared_ptr<const RtcpSourceDescriptionChunkWriter> chunkWriter_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
