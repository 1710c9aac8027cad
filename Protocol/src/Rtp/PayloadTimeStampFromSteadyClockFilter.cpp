#include "Rtp/PayloadTimeStampFromSteadyClockFilter.h"

#include "Pipeline/PayloadBuilder.h"

namespace tavrin {
namespace protocol {
namespace rtp {

PayloadTimeStampFromSteadyClockFilter::PayloadTimeStampFromSteadyClockFilter(
    std::shared_ptr<const environment::ITimeProvider> timeProvider,
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory)
    : timeProvider_(std::move(timeProvider)), payloadFactory_(std::move(payloadFactory)) {}

void PayloadTimeStampFromSteadyClockFilter::Print(std::ostream* stream) const {
    *stream << "PayloadTimeStampFromSteadyClockFilter[]";
}

void PayloadTimeStampFromSteadyClockFilter::ApplyFilter(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    pipeline::PayloadBuilder builder(payload);
    builder.WithTimeStamp(timeProvider_->GetSteadyClockTimePoint().time_since_epoch());
    sink(builder.BuildPayloadWithMoving());
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
