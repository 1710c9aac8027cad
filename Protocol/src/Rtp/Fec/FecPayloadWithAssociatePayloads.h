#pragma once

#include "Pipeline/Payload.h"
#include "Protocol/Rtp/Fec/FecMessage.h"
#include "Protocol/Rtp/Fec/FecPacketHeader.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/container/static_vector.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// One received FEC payload with the media payloads it protects: those seen so far (ascending by
// sequence number) and those still missing. Every protected number is in exactly one of the two.
// Fixed-size storage, so entries are made and moved without allocating.
class FecPayloadWithAssociatePayloads {
public:
    static constexpr size_t kMaximumProtectedPayloads = 48;
    using AssociatePayloads =
        boost::container::static_vector<std::shared_ptr<pipeline::Payload>, kMaximumProtectedPayloads>;

    FecPayloadWithAssociatePayloads() = default;
    // `missing` uses the mask layout relative to `base`: bit 63 - i stands for base + i.
    FecPayloadWithAssociatePayloads(std::shared_ptr<pipeline::Payload> fecPayload, FecMessage&& message, uint64_t base,
                                    FecLevel0HeaderMask missing, AssociatePayloads&& associates);

    // Moves a missing payload over to the associated ones; returns the missing count.
    size_t AddPayload(const std::shared_ptr<pipeline::Payload>& mediaPayload);
    // The one missing number; 0 with a log-only check when the missing count is not 1.
    uint64_t GetMissingSequenceNumber() const;

    size_t GetMissingCount() const;
    bool IsMissing(uint64_t sequenceNumber) const;
    const std::shared_ptr<pipeline::Payload>& GetFecPayload() const { return fecPayload_; }
    const FecMessage& GetFecMessage() const { return message_; }
    const AssociatePayloads& GetAssociatePayloads() const { return associatePayloads_; }

private:
    std::shared_ptr<pipeline::Payload> fecPayload_;
    FecMessage message_;
    uint64_t base_ = 0;
    FecLevel0HeaderMask missing_ = 0;
    AssociatePayloads associatePayloads_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
