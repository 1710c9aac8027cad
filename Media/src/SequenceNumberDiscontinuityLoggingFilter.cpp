#include "SequenceNumberDiscontinuityLoggingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ostream>

namespace tavrin {
namespace media {

namespace {

constexpr std::chrono::seconds kLogInterval{2};

}  // namespace

SequenceNumberDiscontinuityLoggingFilter::SequenceNumberDiscontinuityLoggingFilter(
    const char* name, const std::shared_ptr<logging::Logger>& logger)
    : name_(name), logger_(logger) {}

void SequenceNumberDiscontinuityLoggingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                           const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    if (lastSequenceNumber_) {
        Check(*payload);
    }
    lastSequenceNumber_ = payload->GetSequenceNumber();
    lastTimeStamp_ = payload->GetTimeStamp().count();
    lastRtpTimeStamp_ = payload->GetRtpTimeStamp();
    lastLocalTimeStamp_ = payload->GetLocalTimeStamp().count();
    sink(payload);
}

void SequenceNumberDiscontinuityLoggingFilter::Check(const pipeline::Payload& payload) const {
    const uint64_t sequenceNumber = payload.GetSequenceNumber();
    const int64_t timeStamp = payload.GetTimeStamp().count();
    const uint64_t rtpTimeStamp = payload.GetRtpTimeStamp();
    const int64_t localTimeStamp = payload.GetLocalTimeStamp().count();
    const int64_t duration = payload.GetDuration().count();
    if (sequenceNumber != *lastSequenceNumber_ + 1) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
            << "[" << name_ << "] sequence number discontinuity: previous [" << *lastSequenceNumber_ << "] current ["
            << sequenceNumber << "]";
    }
    if (timeStamp - *lastTimeStamp_ > kLargeGap) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
            << "[" << name_ << "] large timestamp gap: previous [@" << *lastTimeStamp_ << "us] current [@" << timeStamp
            << "us]";
    }
    if (rtpTimeStamp - *lastRtpTimeStamp_ > kLargeRtpGap) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
            << "[" << name_ << "] large RTP timestamp gap: previous [" << *lastRtpTimeStamp_ << "] current ["
            << rtpTimeStamp << "]";
    }
    if (localTimeStamp - *lastLocalTimeStamp_ > kLargeGap) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
            << "[" << name_ << "] large local timestamp gap: previous [@" << *lastLocalTimeStamp_ << "us] current [@"
            << localTimeStamp << "us]";
    }
    if (duration > kLargeGap) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
            << "[" << name_ << "] large duration: [" << duration << "us]";
    }
}

void SequenceNumberDiscontinuityLoggingFilter::Print(std::ostream* stream) const {
    *stream << "SequenceNumberDiscontinuityLogger[lastSequenceNumber=";
    if (lastSequenceNumber_) {
        *stream << *lastSequenceNumber_;
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

}  // namespace media
}  // namespace tavrin
