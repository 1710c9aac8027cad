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
            lastInputVideoTimeStamp_ = payload->GetTimeStamp();
        }
        sink(payload);
        return;
    }
    if (payload->GetMediaType() != MediaType::kAudio ||
        payload->GetTimeStampRepresentation() != TimeStampRepresentation::kPrefill) {
        sink(payload);
        return;
    }
    if (!lastInputVideoTimeStamp_) {
        TAVRIN_LOG_THROTTLED(logger_, Debug, kDropLogInterval)
            << "Dropping audio payload [" << *payload << "] while waiting for video payload";
        return;
    }
    sink(PayloadBuilder(payload)
             .WithTimeStamp(*lastInputVideoTimeStamp_)
             .WithTimeStampRepresentation(TimeStampRepresentation::kPresentation)
             .BuildPayloadWithMoving());
}

void PrefillAudioTimeStampAdjusterFilter::Print(std::ostream* stream) const {
    // Before any video the stored time stamp prints as the "not set" value.
    *stream << "PrefillAudioTimeStampAdjusterFilter[lastInputVideoTimeStamp_=@"
            << lastInputVideoTimeStamp_.value_or(Payload::kTimeStampNotSet).count() << "us]";
}

}  // namespace audio
}  // namespace pipeline
}  // namespace tavrin
