#pragma once

#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionPacket.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Builds source description packets to send. Never fails; more than 31 chunks give a packet the
// writer refuses.
class RtcpSourceDescriptionPacketBuilder {
public:
    RtcpSourceDescriptionPacketBuilder& AddSourceDescriptionChunk(
        const std::shared_ptr<RtcpSourceDescriptionChunk>& chunk) {
        chunks_.push_back(chunk);
        return *this;
    }
    // A new packet on every call; the builder is left as it was.
    std::shared_ptr<RtcpSourceDescriptionPacket> Build() const {
        return std::make_shared<RtcpSourceDescriptionPacket>(RtcpSourceDescriptionPacketContent(chunks_));
    }

private:
    std::vector<std::shared_ptr<RtcpSourceDescriptionChunk>> chunks_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
