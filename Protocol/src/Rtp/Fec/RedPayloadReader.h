#pragma once

#include "Pipeline/Payload.h"
#include "Rtp/Fec/RedPayload.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Reads the block header of a one-block RED payload; no further blocks are parsed.
class RedPayloadReader {
public:
    explicit RedPayloadReader(uint8_t redPayloadType) : redPayloadType_(redPayloadType) {}

    uint8_t GetRedPayloadType() const { return redPayloadType_; }

    // False for another payload type and for media data that end at the header extension.
    bool TryReadRedPayload(const pipeline::Payload& payload, RedPayload* redPayload) const;

private:
    const uint8_t redPayloadType_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
