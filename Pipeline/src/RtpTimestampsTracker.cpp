/*
 * Rewrites audio and video timestamps so that a restarted RTP sequence continues the earlier
 * output timeline, and derives a media timestamp from the distance to a time base. A
 * kTimeStampSequenceStart payload requests a reset, and the next media payload carries it out.
 * After such a request, payloads are marked as skipped until their media time has moved past the
 * last one let through. The caller owns the expected time and the skipping flag and passes both in
 * on each call.
 */
#include "Pipeline/RtpTimestampsTracker.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Math/SaturatingArithmetic.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/RoundToCount.h"

#include <cmath>
#include <limits>

namespace tavrin {
namespace pipeline {

RtpTimestampsTracker::RtpTimestampsTracker(std::shared_ptr<const PayloadFactory> payloadFactory,
                                           std::shared_ptr<const environment::ITimeProvider> timeProvider,
                                           uint32_t rtpClockRate, std::shared_ptr<logging::Logger> logger)
    : payloadFactory_(std::move(payloadFactory)),
      timeProvider_(std::move(timeProvider)),
      rtpClockRate_(rtpClockRate),
      logger_(std::move(logger)) {
    TAVRIN_CHECK(rtpClockRate_ != 0, "Rtp clock rate cannot be zero");
}

void RtpTimestampsTracker::Reset(const Payload& payload, uint64_t rtpTimeStamp) {
    const double nowMicroseconds =
        static_cast<double>(timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count());
    // The time base is the RTP timestamp that matches steady clock zero. At 48000 Hz and 2000000
    // us there are 96000 ticks, so timestamp 100000 gives base 4000.
    const uint64_t ticks = RoundToCount(nowMicroseconds * rtpClockRate_ / 1e6);
    const uint64_t newTimeBase = rtpTimeStamp - ticks;
    if (rtpTimeBase_) {
        // Adds the shift between the bases, so output timestamps stay relative to the first one.
        // Moving from base 4000 to 1000 adds 3000 to the offset. The unsigned arithmetic lets the
        // difference wrap.
        offset_ = static_cast<int64_t>(static_cast<uint64_t>(offset_) + (*rtpTimeBase_ - newTimeBase));
        TAVRIN_LOG(logger_, Debug) << "RtpTimeBaseOffset is set to [" << offset_ << "] based on payload [" << payload
                                   << "]";
    }
    rtpTimeBase_ = newTimeBase;
    resetRequested_ = false;
}

std::shared_ptr<Payload> RtpTimestampsTracker::RebasePayloadRtpTimestampAndAssignMediaTimestamp(
    const std::shared_ptr<Payload>& payload, const std::shared_ptr<IPayloadDurationDetectionStrategy>& durationStrategy,
    std::optional<TimePoint>* expected, bool* skipping) {
    const MediaType type = payload->GetMediaType();
    if (type != MediaType::kAudio && type != MediaType::kVideo) {
        if (type == MediaType::kControl && payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                                               control::ControlPayloadType::kTimeStampSequenceStart) {
            // The same start payload can be seen again. Its sequence number is remembered so that
            // a repeat does not cause a second reset.
            if (!resetRequestSequenceNumber_ || *resetRequestSequenceNumber_ != payload->GetSequenceNumber()) {
                resetRequested_ = true;
                resetRequestSequenceNumber_ = payload->GetSequenceNumber();
                TAVRIN_LOG(logger_, Debug) << "RtpTimestampsTracker received RtpTimeBaseOffset reset request";
            }
            *skipping = true;
        }
        return payload;
    }

    const uint64_t rtpTimeStamp = payload->GetRtpTimeStamp();
    if (resetRequested_) {
        Reset(*payload, rtpTimeStamp);
    }
    // A time stamp below the time base wraps to the largest value, which reads as -1 us.
    const uint64_t sinceBase = rtpTimeStamp - *rtpTimeBase_;
    const Payload::TimeStamp media(
        static_cast<int64_t>(RoundToCount(static_cast<double>(sinceBase) * 1e6 / rtpClockRate_)));
    const uint64_t outputRtpTimeStamp = rtpTimeStamp + static_cast<uint64_t>(offset_);

    if (*skipping) {
        if (!*expected) {
            *skipping = false;
        } else {
            const auto& detected = durationStrategy->TryGetCurrentlyDetectedPayloadDuration();
            const int64_t step = detected ? detected->count() : 1;
            // The threshold is the last accepted media time plus the detected duration: 1000000 us
            // and 20000 us give 1020000 us. With no duration known, the step of 1 us asks only for
            // a later time.
            const int64_t threshold = math::SaturatingAdd((*expected)->time_since_epoch().count(), step);
            if (media.count() >= threshold) {
                *skipping = false;
            } else {
                TAVRIN_LOG(logger_, Debug)
                    << "Skipping payload [" << *payload << "] because its rebased media timestamp [@" << media.count()
                    << "us] is less than expectied media timestamp [@" << threshold << "us]";
            }
        }
    }

    auto rebased =
        PayloadBuilder(payload).WithRtpTimeStamp(outputRtpTimeStamp).WithTimeStamp(media).BuildPayloadWithMoving();
    // Skipped payloads are still returned rebased, but they change neither the expected time nor
    // the duration, so the threshold's base stays put while skipping.
    if (!*skipping) {
        *expected = TimePoint(media);
        durationStrategy->UpdateDuration(rebased);
    }
    return rebased;
}

}  // namespace pipeline
}  // namespace tavrin
