#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Payload.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"
#include "Rtp/Fec/FecMaskArray.h"
#include "Rtp/Fec/FecMessageReader.h"
#include "Rtp/Fec/FecPayloadGenerator.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/container/static_vector.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Turns one block of media payloads (at most 48 sequence numbers) into the FEC payloads that protect
// it, one per random mask, numbered without gaps from largest + offset + 1, each read back and
// checked. Fixed-size storage throughout: a block costs no allocation beyond the FEC payloads.
class FecPayloadSetGenerator {
public:
    static constexpr size_t kMaximumBlockSize = 48;
    using FecPayloads =
        boost::container::static_vector<std::shared_ptr<pipeline::Payload>, FecMaskArray::kMaximumFecPayloads>;

    FecPayloadSetGenerator(std::shared_ptr<const FecPayloadGenerator> fecPayloadGenerator,
                           std::shared_ptr<const memory::BufferFactory> bufferFactory,
                           std::shared_ptr<FecMaskArray> fecMaskArray,
                           std::shared_ptr<const FecMessageReader> fecMessageReader);

    // Empty for an empty block, a span beyond 48, a density of 0 or above the count, or more than 48
    // FEC payloads; the caller's vector is not changed.
    void BuildFecPayloads(const std::vector<std::shared_ptr<pipeline::Payload>>& mediaPayloads,
                          sdp::SdpRtpPayloadType redPayloadType, sdp::SdpRtpPayloadType fecPayloadType,
                          uint64_t numberOfFecPayloads, uint64_t fecMaskDensity, uint64_t sequenceNumberOffset,
                          FecPayloads* fecPayloads) const;

private:
    void CheckGenerated(const pipeline::Payload& fecPayload, FecLevel0HeaderMask mask, uint64_t assigned,
                        uint64_t bound, uint64_t smallest, const pipeline::Payload& largest) const;

    const std::shared_ptr<const FecPayloadGenerator> fecPayloadGenerator_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<FecMaskArray> fecMaskArray_;
    const std::shared_ptr<const FecMessageReader> fecMessageReader_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
