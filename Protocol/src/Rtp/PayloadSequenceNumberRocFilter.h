#pragma once

#include "Common/Math/RolloverCounter.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Extends the 16-bit RTP sequence number of received RTP and SRTP payloads to 64 bits. Other
// payloads pass untouched; one whose sequence number does not fit 16 bits is dropped with a warning.
class PayloadSequenceNumberRocFilter final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    PayloadSequenceNumberRocFilter(std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
                                   std::shared_ptr<math::RolloverCounter<uint16_t>> rolloverCounter);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;

private:
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<math::RolloverCounter<uint16_t>> rolloverCounter_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
