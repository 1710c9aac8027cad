#pragma once

#include "Pipeline/Payload.h"
#include "Rtp/Fec/FecPayloadWithAssociatePayloads.h"
#include "Rtp/Fec/PayloadRecoveryCacheBuilder.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Rebuilds the one missing media payload of an entry. The rebuilt payload is a copy of the FEC
// payload with the missing sequence number and the recovered marker, 32-bit time stamp, payload
// type, padding flag, CSRC count and media data; CSRCs and header sizes stay the FEC payload's.
class FecBasedPacketRecovery {
public:
    explicit FecBasedPacketRecovery(std::shared_ptr<const PayloadRecoveryCacheBuilder> cacheBuilder)
        : cacheBuilder_(std::move(cacheBuilder)) {}

    bool TryRecoverMissingPayload(const FecPayloadWithAssociatePayloads& entry, uint64_t missingSequenceNumber,
                                  std::shared_ptr<pipeline::Payload>* recoveredPayload) const;

private:
    const std::shared_ptr<const PayloadRecoveryCacheBuilder> cacheBuilder_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
