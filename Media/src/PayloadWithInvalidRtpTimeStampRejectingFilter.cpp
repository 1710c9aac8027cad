/*
 * Forwards a payload to the sink, in the same call, when the detector accepts its RTP timestamp,
 * and otherwise drops it with a log entry.
 */
#include "PayloadWithInvalidRtpTimeStampRejectingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ostream>

namespace tavrin {
namespace media {

void PayloadWithInvalidRtpTimeStampRejectingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                                const pipeline::SharedPayloadSinkHandler& sink) {
    if (detector_->IsRtpTimeStampValid(payload)) {
        sink(payload);
        return;
    }
    // Throttling to one entry per two seconds concerns the log alone; a rejected payload is
    // dropped whether or not it is logged.
    TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(2))
        << "[" << *this << "]: Rejecting payload [" << *payload << "] because its RTP timestamp is likely invalid";
}

void PayloadWithInvalidRtpTimeStampRejectingFilter::Print(std::ostream* stream) const {
    *stream << "PayloadWithInvalidRtpTimeStampRejectingFilter[InvalidRtpTimeStampDetector=" << *detector_ << "]";
}

}  // namespace media
}  // namespace tavrin
