/*
 * Passes one stream's payloads through a tracker that can be shared with the source's other
 * streams, and sinks whatever the tracker returns. State common to the streams lives in the
 * tracker; this filter keeps the two values of its own stream and lends them by address on each
 * call. Filters holding the same tracker must not run at the same time.
 */
#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadDurationDetectionStrategy.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/RtpTimestampsTracker.h"

#include <memory>
#include <optional>

namespace tavrin {
namespace pipeline {

// One stream's stage of a source's RTP time-stamp rebasing; passes every payload on, rebased.
class RtpTimestampsRebasingFilter : public ISharedPayloadFilter {
public:
    RtpTimestampsRebasingFilter(std::shared_ptr<RtpTimestampsTracker> tracker,
                                std::shared_ptr<IPayloadDurationDetectionStrategy> durationStrategy,
                                std::shared_ptr<logging::Logger> logger)
        : tracker_(std::move(tracker)), durationStrategy_(std::move(durationStrategy)), logger_(std::move(logger)) {}

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override {
        sink(tracker_->RebasePayloadRtpTimestampAndAssignMediaTimestamp(payload, durationStrategy_,
                                                                        &expectedMediaTimeStamp_, &skipping_));
    }

    // Prints the tracker's address, so filters that share a tracker can be recognised in a log.
    void Print(std::ostream* stream) const override {
        *stream << "RtpTimestampsRebasingFilter[" << static_cast<const void*>(tracker_.get()) << "]";
    }

private:
    const std::shared_ptr<RtpTimestampsTracker> tracker_;
    const std::shared_ptr<IPayloadDurationDetectionStrategy> durationStrategy_;
    const std::shared_ptr<logging::Logger> logger_;
    // Starts empty and persists between payloads; one per filter, so streams sharing a tracker do
    // not overwrite each other's value.
    std::optional<RtpTimestampsTracker::TimePoint> expectedMediaTimeStamp_;
    bool skipping_ = false;
};

}  // namespace pipeline
}  // namespace tavrin
