#include "Pipeline/PayloadDurationInsertingFilter.h"

#include "Pipeline/PayloadBuilder.h"

namespace tavrin {
namespace pipeline {

namespace {

bool IsVideoProtocol(MediaProtocol protocol) {
    const auto value = static_cast<uint16_t>(protocol);
    return (value > static_cast<uint16_t>(MediaProtocol::kCompressedVideoStart) &&
            value < static_cast<uint16_t>(MediaProtocol::kCompressedVideoEnd)) ||
           (value > static_cast<uint16_t>(MediaProtocol::kUncompressedVideoStart) &&
            value < static_cast<uint16_t>(MediaProtocol::kUncompressedVideoEnd));
}

bool HasDuration(const Payload& payload) {
    return payload.GetDuration().count() > 0 && payload.GetDuration() != Payload::kDurationNotSet;
}

}  // namespace

void PayloadDurationInsertingFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != expectedMediaType_ || HasDuration(*payload)) {
        sink(payload);
        return;
    }
    strategy_->UpdateDuration(payload);
    const auto& detected = strategy_->TryGetCurrentlyDetectedPayloadDuration();
    if (!detected ||
        (IsVideoProtocol(payload->GetMediaProtocol()) && payload->GetMarker() != MediaMarker::kLastPacketInFrame)) {
        sink(payload);
        return;
    }
    sink(PayloadBuilder(payload).WithDuration(*detected).BuildPayloadWithMoving());
}

}  // namespace pipeline
}  // namespace tavrin
