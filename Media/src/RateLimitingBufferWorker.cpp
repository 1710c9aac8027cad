/*
 * Holds media payloads back until their media time, measured from a shared time base, matches the
 * local time that has passed. A rebase makes the current payload the new zero point, and later
 * payloads are delayed relative to it. The wait uses the stop condition, so a stop request can end
 * it early.
 */
#include "RateLimitingBufferWorker.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <chrono>

namespace tavrin {
namespace media {

namespace {

// In microseconds and compared with >=, so a gap of exactly 1000000 does not rebase while 1000001
// does.
constexpr int64_t kRebaseAfter = 1000001;
constexpr uint8_t kRollMarkers = static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPreRoll) |
                                 static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPostRoll);

}  // namespace

RateLimitingBufferWorker::RateLimitingBufferWorker(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger, bool doPeriodicRebasing)
    : timeProvider_(timeProvider), logger_(logger->Clone()), doPeriodicRebasing_(doPeriodicRebasing) {}

void RateLimitingBufferWorker::RebaseOnNextPayload() {
    rebaseOnNextPayload_.store(true, std::memory_order_release);
    TAVRIN_LOG(logger_, Info) << "[" << *this << "]: Will rebase timebase on next payload";
}

void RateLimitingBufferWorker::ProcessIncomingPayload(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    // Control payloads skip the pacing: they neither use up a pending rebase request nor count as
    // received for the gap check.
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    const int64_t timeStamp = payload->GetTimeStamp().count();
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    // Reads and clears the request in one step, so a request made after this point stays set for
    // the next media payload. Keeping it outside the condition clears it whichever reason causes
    // the rebase.
    const bool requested = rebaseOnNextPayload_.exchange(false, std::memory_order_acq_rel);
    if (requested || (static_cast<uint8_t>(payload->GetExtendedMarker()) & kRollMarkers) != 0 ||
        (doPeriodicRebasing_ && now - lastPayloadReceivedLocalTime_.load(std::memory_order_relaxed) >= kRebaseAfter)) {
        timeBase_.store(timeStamp, std::memory_order_relaxed);
        localTimeBase_.store(now, std::memory_order_relaxed);
    }
    // Stored after the gap check, which needs the previous arrival time, and taken before the
    // wait, so time spent waiting counts towards the next gap.
    lastPayloadReceivedLocalTime_.store(now, std::memory_order_relaxed);
    // With a base of 5000000 and 20000 us more on the payload, arriving 5000 us after the local
    // base, the delay is 20000 - 5000 = 15000 us. A rebase just above gives 0.
    int64_t delay = (timeStamp - timeBase_.load(std::memory_order_relaxed)) -
                    (now - localTimeBase_.load(std::memory_order_relaxed));
    // A late payload is sent at once, not dropped, and the time base stays as it is.
    if (delay < 0) {
        delay = 0;
    }
    if (!stopCondition_) {
        // Not yet driven by a thread filter: nothing to wait on, so the payload goes on at once.
        sink(payload);
        return;
    }
    // When the wait ends through a stop request, the payload is discarded and not sent on.
    if (stopCondition_->WaitForStop(std::chrono::microseconds(delay)) !=
        tavrin::threading::WaitForStopEndedReason::StopRequested) {
        sink(payload);
    }
}

void RateLimitingBufferWorker::Print(std::ostream* stream) const {
    *stream << "RateLimitingBufferWorker[warnAboutLateReleasedPayloads="
            << (warnAboutLateReleasedPayloads_.load() ? 1 : 0) << ", timeBase=@" << timeBase_.load()
            << "us, localTimeBase=@" << localTimeBase_.load() << "us, lastPayloadReceivedLocalTime=@"
            << lastPayloadReceivedLocalTime_.load() << "us, doPeriodicRebasing=" << (doPeriodicRebasing_ ? 1 : 0)
            << ", rebaseOnNextPayload=" << (rebaseOnNextPayload_.load() ? 1 : 0) << "]";
}

}  // namespace media
}  // namespace tavrin
