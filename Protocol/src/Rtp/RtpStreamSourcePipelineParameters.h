#pragma once

#include "Protocol/Sdp/Interval.h"
#include "Protocol/Sdp/SdpMedia.h"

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
// jitter buffer stays off. Immutable; any thread.
class RtpStreamSourcePipelineParameters {
public:
    static const sdp::Interval kDefaultInitialRetransmitTimeout;  // 10 ms
    static const sdp::Interval kDefaultRetryRetransmitTimeout;    // 100 ms
    static const sdp::Interval kDefaultMaxRetransmitPayloadAge;   // 700 ms
    static constexpr uint64_t kDefaultMaxRetransmitRequestsPerPacket = 3;
    static constexpr uint64_t kDefaultMaxPendingRetransmitRequests = 10;

    explicit RtpStreamSourcePipelineParameters(const std::shared_ptr<sdp::SdpMedia>& media);

    sdp::Interval GetInitialRetransmitTimeout() const;
    sdp::Interval GetRetryRetransmitTimeout() const;
    uint64_t GetMaxRetransmitRequestsPerPacket() const;
    uint64_t GetMaxPendingRetransmitRequests() const;
    sdp::Interval GetMaxRetransmitPayloadAge() const;
    uint32_t GetClockRate() const { return clockRate_; }
    bool IsSmartJitterBufferEnabled() const { return false; }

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
