#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Protocol/Rtp/Fec/FecMessage.h"
#include "Rtp/Fec/FecPayloadWithAssociatePayloads.h"
#include "Rtp/Fec/PayloadRecoveryCache.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Rebuilds the header bits and media data of the one packet missing from an FEC packet's protected
// set (RFC 5109 section 8.2): XOR of the FEC header with the received packets' bit strings, and of
// the level-0 payload with their media data, cut to the recovered length.
class PayloadRecoveryCacheBuilder {
public:
    explicit PayloadRecoveryCacheBuilder(std::shared_ptr<const memory::BufferFactory> bufferFactory)
        : bufferFactory_(std::move(bufferFactory)) {}

    // False, with a log-only check, when the lengths do not fit together: a recovered length beyond
    // the level-0 payload, or a received packet longer than it. The only allocation is the
    // recovered data.
    bool TryBuildPayloadRecoveryCache(const FecMessage& message, uint64_t ssrc,
                                      const FecPayloadWithAssociatePayloads::AssociatePayloads& associates,
                                      PayloadRecoveryCache* cache) const;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
