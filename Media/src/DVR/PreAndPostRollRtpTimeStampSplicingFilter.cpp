/*
 * Rewrites RTP time stamps so that pre-roll and post-roll payloads take up no room on the outgoing
 * time line. ApplyFilter decides by the previous payload, not the current one: after a normal
 * payload the clock moves by the input spacing, after a roll payload it stands still. The state
 * written at the end of one call steers the next, so payloads must come in stream order.
 */
#include "DVR/PreAndPostRollRtpTimeStampSplicingFilter.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/ExtendedMediaMarker.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace {

constexpr uint8_t kSplicingRollMarkers = static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPreRoll) |
                                         static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPostRoll);

void PrintSplicingOptional(std::ostream& stream, const std::optional<uint64_t>& value) {
    if (value) {
        stream << *value;
    } else {
        stream << "N/A";
    }
}

}  // namespace

PreAndPostRollRtpTimeStampSplicingFilter::PreAndPostRollRtpTimeStampSplicingFilter(
    pipeline::MediaType expectedMediaType, const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger)
    : expectedMediaType_(expectedMediaType),
      payloadFactory_(payloadFactory),
      timeProvider_(timeProvider),
      logger_(logger) {}

void PreAndPostRollRtpTimeStampSplicingFilter::Print(std::ostream* stream) const {
    *stream << "PreAndPostRollRtpTimeStampSplicingFilter[this=" << static_cast<const void*>(this)
            << ", expectedMediaType=" << expectedMediaType_ << ", mostRecentNonAdjustedNonPreOrPostRollRtpTimeStamp=";
    PrintSplicingOptional(*stream, mostRecentNonAdjustedNonPreOrPostRollRtpTimeStamp_);
    *stream << ", lastAdjustedRtpTimeStamp=";
    PrintSplicingOptional(*stream, lastAdjustedRtpTimeStamp_);
    *stream << ", lastPayloadWasPreOrPostRoll=" << (lastPayloadWasPreOrPostRoll_ ? 1 : 0) << "]";
}

void PreAndPostRollRtpTimeStampSplicingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                           const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != expectedMediaType_) {
        sink(payload);
        return;
    }
    // Either marker bit counts, and pre-roll and post-roll are not told apart, so a direct change
    // from one to the other is no transition.
    const bool roll = (static_cast<uint8_t>(payload->GetExtendedMarker()) & kSplicingRollMarkers) != 0;
    const uint64_t in = payload->GetRtpTimeStamp();
    std::shared_ptr<pipeline::Payload> outgoing = payload;
    // The first payload sets the base and leaves with its own time stamp, even when it is a roll
    // payload.
    if (!lastAdjustedRtpTimeStamp_) {
        lastAdjustedRtpTimeStamp_ = in;
        TAVRIN_LOG(logger_, Info) << *this << ": first payload detected: " << *payload;
    } else {
        uint64_t adjusted = *lastAdjustedRtpTimeStamp_;
        // Inputs 100, 110, roll 120, roll 130, 140, 150 leave as 100, 110, 120, 120, 120, 130. The
        // first roll payload still moves on by 10, the spacing after the last normal payload; 140
        // repeats 120, and 150 gives 150 + 120 - 140 = 130.
        if (!lastPayloadWasPreOrPostRoll_ && mostRecentNonAdjustedNonPreOrPostRollRtpTimeStamp_) {
            // Unsigned: wraps modulo 2^64, as the time stamps are carried in 64 bits here.
            adjusted = in + *lastAdjustedRtpTimeStamp_ - *mostRecentNonAdjustedNonPreOrPostRollRtpTimeStamp_;
        }
        pipeline::PayloadBuilder copy(payload);
        copy.WithRtpTimeStamp(adjusted);
        outgoing = copy.BuildPayloadWithMoving();
        lastAdjustedRtpTimeStamp_ = adjusted;
    }
    // Must follow the computation above, which needs the previous normal input rather than this
    // one.
    if (!roll) {
        mostRecentNonAdjustedNonPreOrPostRollRtpTimeStamp_ = in;
    }
    if (roll != lastPayloadWasPreOrPostRoll_) {
        const auto now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch();
        const int64_t ts = payload->GetTimeStamp().count();
        TAVRIN_LOG(logger_, Debug) << *this << ": transitioning to PrePostRoll [" << (roll ? 1 : 0) << [&] {
            std::ostringstream lengths;
            // Both transition fields are set together below, so testing one covers the other; the
            // first transition has no earlier one to measure from.
            if (lastTransitionMediaTime_) {
                lengths << "]. Segment duration in media time [" << ts - *lastTransitionMediaTime_ << "us"
                        << "], in real time [" << (now - *lastTransitionRealTime_).count() << "us"
                        << "]";
            } else {
                lengths << "]";
            }
            return lengths.str();
        }();
        lastTransitionMediaTime_ = ts;
        lastTransitionRealTime_ = now;
    }
    lastPayloadWasPreOrPostRoll_ = roll;
    sink(outgoing);
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
