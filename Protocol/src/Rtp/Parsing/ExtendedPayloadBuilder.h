#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/RecyclingBufferPool.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtension.h"
#include "Rtp/Parsing/RtpHeaderExtensionWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Rebuilds an RTP payload with a new header-extension block in front of the bytes that followed its
// old one (shared, not copied); ExtensionHeaderSize follows, every other field stays. Calls, in
// order and each once (the bytes move on from step to step): WithPayload, WithHeaderExtension,
// TryBuildPayload. A failed step makes the build fail.
class ExtendedPayloadBuilder {
public:
    // Blocks that fit the pool's capacity come from it (when given; it outlives the builder).
    ExtendedPayloadBuilder(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                           const RtpHeaderExtensionWriter& writer, const memory::RecyclingBufferPool* blocks = nullptr);

    ExtendedPayloadBuilder& WithPayload(const std::shared_ptr<const pipeline::Payload>& payload);
    // A block without elements (and no bytes kept from a read one) removes the block.
    ExtendedPayloadBuilder& WithHeaderExtension(const RtpHeaderExtension& extension);
    // The same with the block's bytes as written; a length of 0 removes the block.
    ExtendedPayloadBuilder& WithHeaderExtensionBlock(const uint8_t* bytes, size_t length);
    bool TryBuildPayload(std::shared_ptr<pipeline::Payload>* payload);

    // Room for a block of `size` bytes: from the pool when it fits there, else from the factory.
    static memory::Buffer2 CreateBlock(const memory::BufferFactory& bufferFactory,
                                       const memory::RecyclingBufferPool* blocks, size_t size);

private:
    void SetBlock(memory::Buffer2&& block, size_t size);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const RtpHeaderExtensionWriter headerExtensionWriter_;
    const memory::RecyclingBufferPool* const blocks_;
    pipeline::PayloadBuilder payloadBuilder_;
    pipeline::rtp::RtpPayloadInfo rtpPayloadInfo_;
    pipeline::MediaType mediaType_ = pipeline::MediaType::kVideo;
    // The bytes after the payload's block, then the new block with them: the payload's data.
    memory::Buffer2 media_;
    bool hasFailed_ = false;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
