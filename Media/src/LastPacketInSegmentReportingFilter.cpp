/*
 * Watches for media payloads flagged as the last packet of a segment and publishes them through
 * subject_. Flagged or not, each payload then goes on to the sink unchanged, so the filter
 * observes the stream without altering it.
 */
#include "Media/Playback/LastPacketInSegmentReportingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

namespace tavrin {
namespace media {

LastPacketInSegmentReportingFilter::LastPacketInSegmentReportingFilter(
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : logger_(logger),
      subject_(observableFactory->CreateBehaviorSubject<std::shared_ptr<pipeline::Payload>, std::exception>()) {}

void LastPacketInSegmentReportingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                     const pipeline::SharedPayloadSinkHandler& sink) {
    const auto marker = static_cast<uint8_t>(payload->GetExtendedMarker());
    // The marker is tested as a bit mask, so a payload that carries other marker bits as well
    // still matches. Control payloads are excluded even with the bit set.
    if (payload->GetMediaType() != pipeline::MediaType::kControl &&
        (marker & static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kLastPacketInSegment)) != 0) {
        TAVRIN_LOG(logger_, Info) << "Detected last packet in segment payload: "
                                  << logging::LoggingVerbosityHelper::Verbose << *payload;
        // Published before the sink call, so subscribers are notified ahead of the downstream
        // stages.
        subject_->OnNext(payload);
    }
    sink(payload);
}

}  // namespace media
}  // namespace tavrin
