#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/RecyclingBufferPool.h"
#include "Rtp/Parsing/ExtendedPayloadBuilder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// The builders of one pipeline share a pool for the header-extension blocks they write: a block
// goes back to it when the last payload holding it is gone, so that once packets flow, a rebuilt
// payload allocates only itself.
class ExtendedPayloadBuilderFactory {
public:
    // Blocks up to this size come from the pool; larger ones from the buffer factory.
    static constexpr size_t kPooledBlockCapacity = 64;
    static constexpr size_t kKeptPooledBytes = 8 * 1024;

    ExtendedPayloadBuilderFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                  const RtpHeaderExtensionWriter& writer)
        : bufferFactory_(std::move(bufferFactory)),
          headerExtensionWriter_(writer),
          blocks_(std::make_shared<memory::RecyclingBufferPool>(kPooledBlockCapacity, kKeptPooledBytes)) {}

    ExtendedPayloadBuilder CreateExtendedPayloadBuilder() const {
        return ExtendedPayloadBuilder(bufferFactory_, headerExtensionWriter_, blocks_.get());
    }

    // What a builder makes of the payload WithPayload, WithHeaderExtensionBlock(bytes, length) and
    // TryBuildPayload, built in one go: the new block (none for a length of 0) and the data behind
    // the payload's own block, every other field the payload's. False, with a debug assertion, for
    // data shorter than the payload's block.
    bool TryBuildPayloadWithHeaderExtensionBlock(const pipeline::Payload& payload, const uint8_t* bytes, size_t length,
                                                 std::shared_ptr<pipeline::Payload>* built) const;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    RtpHeaderExtensionWriter headerExtensionWriter_;
    const std::shared_ptr<const memory::RecyclingBufferPool> blocks_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
