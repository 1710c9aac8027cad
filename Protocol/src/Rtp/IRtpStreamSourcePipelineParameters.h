#pragma once

#include "Protocol/Sdp/Interval.h"

#include <chrono>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {

// The tuning of one receive pipeline: retransmission requests, the clock rate, and whether and how
// the smart jitter buffer holds payloads. Immutable; any thread.
class IRtpStreamSourcePipelineParameters {
public:
    virtual ~IRtpStreamSourcePipelineParameters() = default;

    virtual sdp::Interval GetInitialRetransmitTimeout() const = 0;
    virtual sdp::Interval GetRetryRetransmitTimeout() const = 0;
    virtual uint64_t GetMaxRetransmitRequestsPerPacket() const = 0;
    virtual uint64_t GetMaxPendingRetransmitRequests() const = 0;
    virtual sdp::Interval GetMaxRetransmitPayloadAge() const = 0;
    virtual uint32_t GetClockRate() const = 0;

    virtual bool IsSmartJitterBufferEnabled() const = 0;
    virtual double GetTargetTransitDelayAverageAlpha() const = 0;
    virtual std::chrono::milliseconds GetTargetTransitDelayAverageInterval() const = 0;
    virtual double GetTargetTransitDelayMinimumAlpha() const = 0;
    virtual double GetTargetTransitDelayJitterMultiplier() const = 0;
    virtual std::chrono::milliseconds GetTargetTransitDelayMinimumUpdateInterval() const = 0;
    virtual std::chrono::milliseconds GetTargetTransitDelayMinimumChangeForUpdate() const = 0;
    virtual std::chrono::milliseconds GetSmartJitterBufferMinimumDelayDuration() const = 0;
    virtual std::chrono::milliseconds GetSmartJitterBufferMaximumDelayDuration() const = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
