#pragma once

#include "Common/Container/LimitedSizeSet.h"
#include "Pipeline/Payload.h"
#include "Rtp/Fec/FecMessageReader.h"
#include "Rtp/Fec/FecPayloadWithAssociatePayloads.h"
#include "Rtp/Fec/SmallerSequenceNumberFirstComparator.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

using HeldPayloadSet =
    container::LimitedSizeSet<std::shared_ptr<pipeline::Payload>, SmallerSequenceNumberFirstComparator>;

// Pairs an FEC payload with the held media payloads that its mask names.
class FecPayloadWithAssociatePayloadsFactory {
public:
    explicit FecPayloadWithAssociatePayloadsFactory(std::shared_ptr<const FecMessageReader> fecMessageReader)
        : fecMessageReader_(std::move(fecMessageReader)) {}

    // False, with a log-only check, when the FEC payload cannot be read or its sequence number is not
    // above its base. An entry may miss nothing.
    bool TryCreateFecPayloadWithAssociatePayloads(const std::shared_ptr<pipeline::Payload>& fecPayload,
                                                  const HeldPayloadSet& heldMediaPayloads,
                                                  FecPayloadWithAssociatePayloads* entry) const;

private:
    const std::shared_ptr<const FecMessageReader> fecMessageReader_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
