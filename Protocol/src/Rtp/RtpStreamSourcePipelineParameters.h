#pragma once

#include "Protocol/Sdp/Interval.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Rtp/IRtpStreamSourcePipelineParameters.h"

#include <chrono>
#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {

// The retransmission tuning and clock rate of one receive pipeline: "x-rtx-timeout",
// "x-rtx-retry-timeout", "x-rtx-max-retransmits" and "x-rtx-max-outstanding-requests" of the media or
// its session, the payload age from the media's own "x-playout-delay" (nine tenths of it), the clock
// rate of its first payload type; the client defaults where the description says nothing. The smart
// jitter buffer stays off; its tuning values are the defaults. Immutable; any thread.
class RtpStreamSourcePipelineParameters final : public IRtpStreamSourcePipelineParameters {
public:
    static const sdp::Interval kDefaultInitialRetransmitTimeout;  // 10 ms
    static const sdp::Interval kDefaultRetryRetransmitTimeout;    // 100 ms
    static const sdp::Interval kDefaultMaxRetransmitPayloadAge;   // 700 ms
    static constexpr uint64_t kDefaultMaxRetransmitRequestsPerPacket = 3;
    static constexpr uint64_t kDefaultMaxPendingRetransmitRequests = 10;
    static constexpr double kDefaultTargetTransitDelayAverageAlpha = 0.5;
    static constexpr std::chrono::milliseconds kDefaultTargetTransitDelayAverageInterval{200};
    static constexpr double kDefaultTargetTransitDelayMinimumAlpha = 0.5;
    static constexpr double kDefaultTargetTransitDelayJitterMultiplier = 3.0;
    static constexpr std::chrono::milliseconds kDefaultTargetTransitDelayMinimumUpdateInterval{500};
    static constexpr std::chrono::milliseconds kDefaultTargetTransitDelayMinimumChangeForUpdate{20};
    static constexpr std::chrono::milliseconds kDefaultSmartJitterBufferMinimumDelayDuration{20};
    static constexpr std::chrono::milliseconds kDefaultSmartJitterBufferMaximumDelayDuration{300};

    explicit RtpStreamSourcePipelineParameters(const std::shared_ptr<sdp::SdpMedia>& media);

    sdp::Interval GetInitialRetransmitTimeout() const override;
    sdp::Interval GetRetryRetransmitTimeout() const override;
    uint64_t GetMaxRetransmitRequestsPerPacket() const override;
    uint64_t GetMaxPendingRetransmitRequests() const override;
    sdp::Interval GetMaxRetransmitPayloadAge() const override;
    uint32_t GetClockRate() const override { return clockRate_; }

    bool IsSmartJitterBufferEnabled() const override { return false; }
    double GetTargetTransitDelayAverageAlpha() const override { return kDefaultTargetTransitDelayAverageAlpha; }
    std::chrono::milliseconds GetTargetTransitDelayAverageInterval() const override {
        return kDefaultTargetTransitDelayAverageInterval;
    }
    double GetTargetTransitDelayMinimumAlpha() const override { return kDefaultTargetTransitDelayMinimumAlpha; }
    double GetTargetTransitDelayJitterMultiplier() const override { return kDefaultTargetTransitDelayJitterMultiplier; }
    std::chrono::milliseconds GetTargetTransitDelayMinimumUpdateInterval() const override {
        return kDefaultTargetTransitDelayMinimumUpdateInterval;
    }
    std::chrono::milliseconds GetTargetTransitDelayMinimumChangeForUpdate() const override {
        return kDefaultTargetTransitDelayMinimumChangeForUpdate;
    }
    std::chrono::milliseconds GetSmartJitterBufferMinimumDelayDuration() const override {
        return kDefaultSmartJitterBufferMinimumDelayDuration;
    }
    std::chrono::milliseconds GetSmartJitterBufferMaximumDelayDuration() const override {
        return kDefaultSmartJitterBufferMaximumDelayDuration;
    }

private:
    boost::optional<sdp::Interval> playoutDelay_;
    boost::optional<sdp::Interval> retransmitTimeout_;
    boost::optional<sdp::Interval> retransmitRetryTimeout_;
    boost::optional<uint64_t> maxRetransmits_;
    boost::optional<uint64_t> maxOutstandingRequests_;
    uint32_t clockRate_ = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
