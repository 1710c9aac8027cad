#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Pipeline/IPayloadDurationDetectionStrategy.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {
namespace pipeline {

// Maps the RTP time stamps of one source's streams onto the steady clock: each new time-stamp
// sequence is pinned to the arrival of its first audio or video payload, and output RTP time stamps
// continue across sequences through an offset. Shared by the rebasing filters of the source, whose
// calls must not overlap.
class RtpTimestampsTracker : public system::IPrintable {
public:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    RtpTimestampsTracker(std::shared_ptr<const PayloadFactory> payloadFactory,
                         std::shared_ptr<const environment::ITimeProvider> timeProvider, uint32_t rtpClockRate,
                         std::shared_ptr<logging::Logger> logger);

    // The payload to pass on: p itself, or a copy with rebased RTP and media time stamps. expected
    // and skipping belong to the calling stream and are kept by it between calls.
    std::shared_ptr<Payload> RebasePayloadRtpTimestampAndAssignMediaTimestamp(
        const std::shared_ptr<Payload>& payload,
        const std::shared_ptr<IPayloadDurationDetectionStrategy>& durationStrategy, std::optional<TimePoint>* expected,
        bool* skipping);

    void Print(std::ostream* stream) const override {
        *stream << "RtpTimestampsTracker[RtpTimeBaseOffset=" << offset_ << "]";
    }

private:
    void Reset(const Payload& payload, uint64_t rtpTimeStamp);

    const std::shared_ptr<const PayloadFactory> payloadFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const uint32_t rtpClockRate_;
    const std::shared_ptr<logging::Logger> logger_;
    bool resetRequested_ = true;
    int64_t offset_ = 0;
    std::optional<uint64_t> rtpTimeBase_;
    std::optional<uint64_t> resetRequestSequenceNumber_;
};

}  // namespace pipeline
}  // namespace tavrin
