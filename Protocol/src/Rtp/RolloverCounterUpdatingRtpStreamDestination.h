#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Rtp/RtpRolloverCounter.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// Keeps the sent stream's SRTP roll-over counter, shared with the encrypting stage, in step with the
// sequence numbers that go out: each is offered as it is, then as the first of a new cycle. Old,
// repeated and far-jumping numbers leave the counter as it was.
class RolloverCounterUpdatingRtpStreamDestination final
    : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    explicit RolloverCounterUpdatingRtpStreamDestination(std::shared_ptr<RtpRolloverCounter> rolloverCounter)
        : rolloverCounter_(std::move(rolloverCounter)) {}

    void Print(std::ostream* stream) const override { *stream << "RolloverCounterUpdatingRtpStreamDestination[]"; }

    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override {
        const pipeline::MediaType type = container.payload->GetMediaType();
        if (type == pipeline::MediaType::kRtp || type == pipeline::MediaType::kSrtp) {
            const uint16_t sequenceNumber = container.payload->GetRtpSequenceNumber();
            if (!rolloverCounter_->TryUpdateSequenceNumber(sequenceNumber, 0)) {
                rolloverCounter_->TryUpdateSequenceNumber(sequenceNumber, 1);
            }
        }
        sink(std::move(container));
    }

private:
    const std::shared_ptr<RtpRolloverCounter> rolloverCounter_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
