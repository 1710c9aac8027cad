/*
 * Marks media payloads as pre-roll or post-roll by their distance from the start of the current
 * segment, and hands every payload on to the sink. The two observables only leave new values as
 * pending; ApplyFilter puts them to use when a segment starts, so the limits do not move in the
 * middle of one. The exception is a first duration, which is taken as soon as it is there. A
 * segment starts with the first media payload, on a forced restart, or when time steps back to a
 * point other than the known start.
 */
#include "DVR/PreAndPostRollFlaggingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/Subscriber.h"
#include "Pipeline/ExtendedMediaMarker.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace {

constexpr std::chrono::seconds kFlaggingLogInterval{2};

void PrintFlaggingTimeValue(std::ostream& stream, const std::atomic<int64_t>& value, int64_t none, const char* prefix) {
    // Loaded once, so that the value tested is also the value printed.
    const int64_t current = value.load(std::memory_order_relaxed);
    if (current != none) {
        stream << prefix << current << "us";
    } else {
        stream << "N/A";
    }
}

}  // namespace

std::shared_ptr<PreAndPostRollFlaggingFilter> PreAndPostRollFlaggingFilter::CreatePreAndPostRollFlaggingFilter(
    const std::shared_ptr<DurationObservable>& preRollOffsetFromSegmentStart,
    const std::shared_ptr<DurationObservable>& segmentDuration,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    const auto filter = std::make_shared<PreAndPostRollFlaggingFilter>(payloadFactory, logger);
    filter->Initialize(preRollOffsetFromSegmentStart, segmentDuration);
    return filter;
}

PreAndPostRollFlaggingFilter::PreAndPostRollFlaggingFilter(
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : payloadFactory_(payloadFactory), logger_(logger->Clone()) {}

void PreAndPostRollFlaggingFilter::Initialize(const std::shared_ptr<DurationObservable>& preRollOffsetFromSegmentStart,
                                              const std::shared_ptr<DurationObservable>& segmentDuration) {
    // Throws std::bad_weak_ptr when no shared pointer owns the filter.
    const std::weak_ptr<PreAndPostRollFlaggingFilter> self =
        std::static_pointer_cast<PreAndPostRollFlaggingFilter>(shared_from_this());
    // The callback holds the filter weakly because the filter holds the subscription: a strong
    // pointer could close a cycle and keep both alive.
    auto offsetSubscription = preRollOffsetFromSegmentStart->Subscribe(
        DurationObservable::SubscriberType([self](const std::chrono::microseconds& value) {
            if (const auto alive = self.lock()) {
                alive->OnPreRollOffsetFromSegmentStart(value);
            }
        }));
    // When called again, the new subscription is made before the old one is disposed, so if
    // Subscribe throws, the old one stays in place. On the first call there is nothing to dispose.
    if (preRollOffsetSubscription_) {
        preRollOffsetSubscription_->Dispose();
    }
    preRollOffsetSubscription_ = std::move(offsetSubscription);
    auto durationSubscription =
        segmentDuration->Subscribe(DurationObservable::SubscriberType([self](const std::chrono::microseconds& value) {
            if (const auto alive = self.lock()) {
                alive->OnSegmentDuration(value);
            }
        }));
    if (segmentDurationSubscription_) {
        segmentDurationSubscription_->Dispose();
    }
    segmentDurationSubscription_ = std::move(durationSubscription);
}

// Reads its changing state through atomics only, since the update callbacks log the filter too and
// may do so while ApplyFilter runs. The values are loaded one by one, so a line can mix older and
// newer ones.
void PreAndPostRollFlaggingFilter::Print(std::ostream* stream) const {
    *stream << "PreAndPostRollFlaggingFilter[this=" << static_cast<const void*>(this) << ", startOfSegmentMediaTime=";
    PrintFlaggingTimeValue(*stream, startOfSegmentMediaTime_, kNoTime, "@");
    *stream << ", prerollOffsetFromSegmentStart=";
    PrintFlaggingTimeValue(*stream, prerollOffsetFromSegmentStart_, kNoTime, "");
    *stream << ", segmentDuration=";
    PrintFlaggingTimeValue(*stream, segmentDuration_, kNoTime, "");
    *stream << ", forceSegmentRestartOnNextPayload=" << (forceSegmentRestartOnNextPayload_.load() ? 1 : 0)
            << ", hasPendingPrerollOffsetFromSegmentStartChange="
            << (hasPendingPrerollOffsetFromSegmentStartChange_.load() ? 1 : 0)
            << ", hasPendingSegmentDurationChange=" << (hasPendingSegmentDurationChange_.load() ? 1 : 0) << "]";
}

void PreAndPostRollFlaggingFilter::OnPreRollOffsetFromSegmentStart(std::chrono::microseconds value) {
    const int64_t previous = pendingPrerollOffsetFromSegmentStart_.exchange(value.count());
    // The first value always counts, even if it equals what the pending field held before; later
    // repeats are dropped. Values of 5 s, 5 s and 7 s thus raise the change flag twice.
    if (hasReceivedPrerollOffsetFromSegmentStart_.exchange(true) && previous == value.count()) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << *this << ": updating pending preroll offset from segment start to [" << value.count()
                              << "us"
                              << "]";
    // Raised after the value is stored, so whoever sees the flag also finds the new value. In the
    // opposite order ApplyFilter could clear the flag, copy the old value and miss the new one.
    hasPendingPrerollOffsetFromSegmentStartChange_.store(true);
}

// Works like the offset's handler but with separate flags, so either value can change without the
// other.
void PreAndPostRollFlaggingFilter::OnSegmentDuration(std::chrono::microseconds value) {
    const int64_t previous = pendingSegmentDuration_.exchange(value.count());
    if (hasReceivedSegmentDuration_.exchange(true) && previous == value.count()) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << *this << ": updating pending segment duration to [" << value.count() << "us"
                              << "]";
    hasPendingSegmentDurationChange_.store(true);
}

// Only leaves a request, which the next payload that is not a control payload uses up. Several
// calls before that payload cause one restart.
void PreAndPostRollFlaggingFilter::ForceSegmentRestartOnNextPayload() {
    TAVRIN_LOG(logger_, Info) << *this << ": forcing a segment restart on the next payload received";
    forceSegmentRestartOnNextPayload_.store(true);
}

void PreAndPostRollFlaggingFilter::ApplyPendingPreRollOffsetFromSegmentStartChangeIfAny() {
    // The flag is cleared before the value is read. An update that arrives in between raises it
    // again and is applied next time, whereas clearing it after the copy could wipe out that
    // update.
    if (!hasPendingPrerollOffsetFromSegmentStartChange_.exchange(false)) {
        return;
    }
    prerollOffsetFromSegmentStart_.store(pendingPrerollOffsetFromSegmentStart_.load(), std::memory_order_relaxed);
    TAVRIN_LOG(logger_, Info) << *this << ": applied updated preroll from segment start";
}

void PreAndPostRollFlaggingFilter::ApplyPendingSegmentDurationChangeIfAny() {
    if (!hasPendingSegmentDurationChange_.exchange(false)) {
        return;
    }
    segmentDuration_.store(pendingSegmentDuration_.load(), std::memory_order_relaxed);
    TAVRIN_LOG(logger_, Info) << *this << ": applied updated segment duration";
}

void PreAndPostRollFlaggingFilter::ApplyPendingChanges() {
    ApplyPendingPreRollOffsetFromSegmentStartChangeIfAny();
    ApplyPendingSegmentDurationChangeIfAny();
}

// Calls the sink exactly once per payload. The last payload's time is not kept in an atomic, so
// calls on one filter must not overlap.
void PreAndPostRollFlaggingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                               const pipeline::SharedPayloadSinkHandler& sink) {
    // Control payloads leave before any state is touched: they start no segment, use up no forced
    // restart and do not count as the last payload.
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    const int64_t ts = payload->GetTimeStamp().count();
    // Lets a duration that arrives after the segment began take effect at once, as long as none is
    // in use. Later durations wait for a segment start, and so does every offset, the first
    // included.
    if (segmentDuration_.load(std::memory_order_relaxed) == kNoTime) {
        ApplyPendingSegmentDurationChangeIfAny();
    }
    const bool forced = forceSegmentRestartOnNextPayload_.exchange(false);
    int64_t start = startOfSegmentMediaTime_.load(std::memory_order_relaxed);
    if (forced || start == kNoTime) {
        start = ts;
        startOfSegmentMediaTime_.store(start, std::memory_order_relaxed);
        TAVRIN_LOG(logger_, Info) << *this << ": Detected segment start: " << *payload;
        ApplyPendingChanges();
    } else if (ts == start) {
        // A return to the known start, as when a segment plays again, keeps the start and leaves
        // changes pending. Several payloads can share the start time, so the restart is logged
        // only if the one before had another time.
        if (lastPayloadMediaTime_ && *lastPayloadMediaTime_ != ts) {
            TAVRIN_LOG(logger_, Info) << *this << ": Detected segment restart: " << *payload;
        }
    } else if (lastPayloadMediaTime_ && ts < *lastPayloadMediaTime_) {
        TAVRIN_LOG(logger_, Info)
            << *this
            << ": Detected segment start with different start time. Resetting start of segment and applying any "
               "pending changes: "
            << *payload;
        // Any step back that misses the start counts, even one that lands inside the segment: with
        // a start of 10 s and a last payload at 18 s, a payload at 12 s makes 12 s the new start.
        // Jumps forward do not start a segment.
        start = ts;
        startOfSegmentMediaTime_.store(start, std::memory_order_relaxed);
        ApplyPendingChanges();
    }
    // Stored only now, because the comparisons above need the time of the payload before this one.
    lastPayloadMediaTime_ = ts;

    uint8_t flag = 0;
    const int64_t preRollOffset = prerollOffsetFromSegmentStart_.load(std::memory_order_relaxed);
    // Without an offset nothing is flagged, even if a duration is known, since the post-roll limit
    // is counted from the offset.
    if (preRollOffset != kNoTime) {
        // With an offset of 5 s and a duration of 30 s, elapsed times below 5 s are pre-roll, 5 s
        // up to and including 35 s stay unflagged, and anything above 35 s is post-roll. A
        // duration that is unset or zero means no post-roll.
        const int64_t elapsed = ts - start;
        const int64_t duration = segmentDuration_.load(std::memory_order_relaxed);
        if (elapsed < preRollOffset) {
            flag = static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPreRoll);
        } else if (duration != kNoTime && duration != 0 && elapsed > preRollOffset + duration) {
            flag = static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPostRoll);
        }
    }
    if (flag == 0) {
        sink(payload);
        return;
    }
    pipeline::PayloadBuilder copy(payload);
    // The flag is combined with the marker already there, since setting it alone would drop the
    // bits that the payload came with.
    copy.WithExtendedMarker(
        static_cast<pipeline::ExtendedMediaMarker>(static_cast<uint8_t>(payload->GetExtendedMarker()) | flag));
    const auto flagged = copy.BuildPayloadWithMoving();
    // Throttled because a whole pre-roll or post-roll passes here payload by payload. The line
    // prints the incoming payload, not the flagged one.
    TAVRIN_LOG_THROTTLED(logger_, Info, kFlaggingLogInterval)
        << *this
        << (flag == static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPreRoll) ? ": Flagging payload as preroll: "
                                                                                  : ": Flagging payload as PostRoll: ")
        << *payload;
    sink(flagged);
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
