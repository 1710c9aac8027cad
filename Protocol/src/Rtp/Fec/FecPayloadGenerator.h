#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/Fec/FecMessage.h"
#include "Rtp/Fec/FecMessageWriter.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Turns an FEC message into an FEC payload: a copy of the reference payload of the RED payload
// type whose data are the reference's header extension (shared, not copied), the RED block header
// of the FEC type and the written message, in one buffer with the block header.
class FecPayloadGenerator {
public:
    explicit FecPayloadGenerator(std::shared_ptr<const memory::BufferFactory> bufferFactory)
        : bufferFactory_(std::move(bufferFactory)), fecMessageWriter_(bufferFactory_) {}

    // Marker and fragment marker are cleared; time stamps and identifier are the reference's. The
    // message's protected data become part of the payload's data where they can.
    bool TryGenerateFecPayload(uint8_t redPayloadType, uint8_t fecPayloadType, FecMessage&& message,
                               uint64_t sequenceNumber, const std::shared_ptr<pipeline::Payload>& referencePayload,
                               std::shared_ptr<pipeline::Payload>* fecPayload) const;
    bool TryBuildDataBuffer(uint8_t fecPayloadType, FecMessage&& message,
                            const std::shared_ptr<pipeline::Payload>& referencePayload,
                            memory::Buffer2* dataBuffer) const;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const FecMessageWriter fecMessageWriter_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
