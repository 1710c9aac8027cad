#include "Pipeline/Audio/PrefillAudioTimeStampAdjusterFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/PayloadBuilder.h"

namespace tavrin {
namespace pipeline {
namespace audio {

PrefillAudioTimeStampAdjusterFilter::PrefillAudioTimeStampAdjusterFilter(
    std::shared_ptr<const PayloadFactory> payloadFactory, const std::shared_ptr<logging::Logger>& logger)
    : payloadFactory_(std::move(payloadFactory)), logger_(logger->Clone()) {}

void PrefillAudioTimeStampAdjusterFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == MediaType::kVideo) {
        if (payload->GetTimeStampRepresentation() == TimeStampRepresentation::kPresentation) {
            lastInputVideoTimeStamp_.store(payload->GetTimeStamp().count(), std::memory_order_release);
        }
        sink(payload);
        return;
    }
    if (payload->GetMediaType() != MediaType::kAudio ||
        payload->GetTimeStampRepresentation() != TimeStampRepresentation::kPrefill) {
        sink(payload);
        return;
    }
    const int64_t videoTimeStamp = lastInputVideoTimeStamp_.load(std::memory_order_acquire);
    if (videoTimeStamp == Payload::kTimeStampNotSet.count()) {
        TAVRIN_LOG_THROTTLED(logger_, Debug, kDropLogInterval)
            << "Dropping audio payload [" << *payload << "] while waiting for video payload";
        return;
    }
    sink(PayloadBuilder(payload)
             .WithTimeStamp(Payload::TimeStamp(videoTimeStamp))
             .WithTimeStampRepresentation(TimeStampRepresentation::kPresentation)
             .BuildPayloadWithMoving());
}

void PrefillAudioTimeStampAdjusterFilter::Print(std::ostream* stream) const {
    // Before any video the stored time stamp prints as the "not set" value.
    *stream << "PrefillAudioTimeStampAdjusterFilter[lastInputVideoTimeStamp_=@"
            << lastInputVideoTimeStamp_.load(std::memory_order_acquire) << "us]";
}

}  // namespace audio
}  // namespace pipeline
}  // namespace tavrin
