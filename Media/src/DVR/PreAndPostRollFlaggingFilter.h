#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/PayloadFlows.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace dvr {

// Marks the media payloads of a replayed segment that lie before its pre-roll offset (PreRoll) or
// after offset plus duration (PostRoll), measured from the segment's first media time stamp. Window
// values and forced restarts arrive from any thread and are taken over at the next segment start
// (the duration also on the next payload while none was ever taken over). Flagged payloads leave as
// copies; everything else leaves as it came. ApplyFilter runs on one thread at a time.
class PreAndPostRollFlaggingFilter final : public pipeline::ISharedPayloadFilter {
public:
    using DurationObservable = observable::IObservable<std::chrono::microseconds, std::exception>;

    static std::shared_ptr<PreAndPostRollFlaggingFilter> CreatePreAndPostRollFlaggingFilter(
        const std::shared_ptr<DurationObservable>& preRollOffsetFromSegmentStart,
        const std::shared_ptr<DurationObservable>& segmentDuration,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<logging::Logger>& logger);

    PreAndPostRollFlaggingFilter(const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                 const std::shared_ptr<logging::Logger>& logger);

    void Initialize(const std::shared_ptr<DurationObservable>& preRollOffsetFromSegmentStart,
                    const std::shared_ptr<DurationObservable>& segmentDuration);
    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    // Any thread: the next media payload starts a segment, whatever its time stamp.
    void ForceSegmentRestartOnNextPayload();

private:
    void OnPreRollOffsetFromSegmentStart(std::chrono::microseconds value);
    void OnSegmentDuration(std::chrono::microseconds value);
    void ApplyPendingPreRollOffsetFromSegmentStartChangeIfAny();
    void ApplyPendingSegmentDurationChangeIfAny();
    void ApplyPendingChanges();

    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    std::unique_ptr<disposable::IDisposable> preRollOffsetSubscription_;
    std::unique_ptr<disposable::IDisposable> segmentDurationSubscription_;

    // Written on the payload thread only. Print also reads these three from the value handlers' threads
    // (they log), so they are atomics, read relaxed there; kNoTime stands for no value yet.
    static constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();
    std::atomic<int64_t> startOfSegmentMediaTime_{kNoTime};
    std::atomic<int64_t> prerollOffsetFromSegmentStart_{kNoTime};
    std::atomic<int64_t> segmentDuration_{kNoTime};
    std::optional<int64_t> lastPayloadMediaTime_;

    // Written by the value handlers and the restart from any thread.
    std::atomic<int64_t> pendingPrerollOffsetFromSegmentStart_{0};
    std::atomic<int64_t> pendingSegmentDuration_{0};
    // Whether any value was received: a first value equal to the initial pending 0 is a change too.
    std::atomic<bool> hasReceivedPrerollOffsetFromSegmentStart_{false};
    std::atomic<bool> hasReceivedSegmentDuration_{false};
    std::atomic<bool> hasPendingPrerollOffsetFromSegmentStartChange_{false};
    std::atomic<bool> hasPendingSegmentDurationChange_{false};
    std::atomic<bool> forceSegmentRestartOnNextPayload_{false};
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
