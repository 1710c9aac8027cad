#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionChunk.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Builds the chunk describing a local source. Never fails; a text longer than 255 octets gives
// an item the packet's VerifyValid refuses.
class RtcpSourceDescriptionChunkBuilder {
public:
    explicit RtcpSourceDescriptionChunkBuilder(rtp::parsing::RtpSsrc ssrc) : ssrc_(ssrc) {}

    // Shares the text's storage.
    RtcpSourceDescriptionChunkBuilder& AddCnameDescriptionItem(const memory::Buffer2& text);
    // A new chunk on every call; the builder is left as it was.
    std::shared_ptr<RtcpSourceDescriptionChunk> Build() const;

private:
    rtp::parsing::RtpSsrc ssrc_;
    std::vector<std::shared_ptr<IRtcpSourceDescriptionItem>> items_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
