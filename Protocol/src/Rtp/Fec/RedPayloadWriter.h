#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"
#include "Rtp/Fec/RedPayload.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Wraps media in a one-block RED payload and unwraps it again, composing the existing bytes without
// copying them. The one-byte block headers come from a table of every byte value made once, so that
// wrapping allocates only the new payload.
class RedPayloadWriter {
public:
    explicit RedPayloadWriter(std::shared_ptr<const memory::BufferFactory> bufferFactory);

    // A payload that is already RED has its block header replaced, not a second one stacked.
    std::shared_ptr<pipeline::Payload> WriteToRedPayload(const RedPayload& redPayload,
                                                         const std::shared_ptr<pipeline::Payload>& payload) const;
    // The media inside, of the block's payload type; a payload that is not RED only changes type.
    std::shared_ptr<pipeline::Payload> WriteToEncodedMediaPayload(
        const RedPayload& redPayload, const std::shared_ptr<pipeline::Payload>& payload) const;
    pipeline::PayloadContainer WriteToEncodedMediaPayload(const RedPayload& redPayload,
                                                          pipeline::PayloadContainer&& container) const;
    // The same change made where the payload lies, when pipeline::PayloadRewriter::CanRewrite(payload);
    // false, the payload untouched, otherwise. When the payload's one fragment lies in a block nothing
    // else holds, the block header is taken out of the bytes there.
    bool TryRewriteToEncodedMediaPayload(const RedPayload& redPayload,
                                         const std::shared_ptr<pipeline::Payload>& payload) const;
    // The buffer without its byte at `position` (a position past the end removes nothing).
    memory::Buffer2 RemoveRedSubtypeFromBuffer(const memory::Buffer2& buffer, size_t position) const;

private:
    std::shared_ptr<pipeline::Payload> WithData(const std::shared_ptr<pipeline::Payload>& payload,
                                                memory::Buffer2&& data, uint8_t type) const;
    // The one byte of the table: a fragment without room behind it, so nothing grows into its neighbours.
    memory::Buffer2 BlockHeader(uint8_t value) const;

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    // Byte i holds i; read only once built.
    const memory::Buffer2 blockHeaders_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
