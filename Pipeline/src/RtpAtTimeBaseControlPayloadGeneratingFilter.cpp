/*
 * Forwards payloads and inserts an extra kRtpAtTimeBase control payload once a new timestamp
 * sequence has begun. A kTimeStampSequenceStart control payload raises a flag. The next payload
 * that is not control then lends its RTP timestamp and identifier to the announcement, which
 * reaches the sink just ahead of it.
 */
#include "Pipeline/RtpAtTimeBaseControlPayloadGeneratingFilter.h"

#include "Common/Logging/LogStatement.h"

namespace tavrin {
namespace pipeline {

void RtpAtTimeBaseControlPayloadGeneratingFilter::ApplyFilter(SharedPayloadFlow payload,
                                                              const SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == MediaType::kControl) {
        if (payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
            control::ControlPayloadType::kTimeStampSequenceStart) {
            // The request is a flag and not a count, so two sequence starts in a row still give
            // one announcement.
            createControlPayloadOnNextNonControlPayload_ = true;
        }
        sink(payload);
        return;
    }
    if (createControlPayloadOnNextNonControlPayload_) {
        const auto announcement = controlPacketFactory_->CreatePacket(
            control::ControlPayloadInfo(control::ControlPayloadType::kRtpAtTimeBase, payload->GetRtpTimeStamp()),
            payload->GetPayloadIdentifier());
        TAVRIN_LOG(logger_, Info) << *this << ": Generating RTP [" << payload->GetRtpTimeStamp()
                                  << "] at timebase control payload. Payload received: " << *payload;
        // Cleared before the sink runs, so a sink that throws leaves no request behind for a
        // second announcement.
        createControlPayloadOnNextNonControlPayload_ = false;
        sink(announcement);
    }
    sink(payload);
}

void RtpAtTimeBaseControlPayloadGeneratingFilter::Print(std::ostream* stream) const {
    *stream << "RtpAtTimeBaseControlPayloadGeneratingFilter[this=" << static_cast<const void*>(this)
            << ", createControlPayloadOnNextNonControlPayload="
            << (createControlPayloadOnNextNonControlPayload_ ? 1 : 0) << "]";
}

}  // namespace pipeline
}  // namespace tavrin
