#pragma once

#include "Pipeline/Payload.h"
#include "Protocol/Rtp/RtpStatisticsRecord.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// The counts of an RTP stream after one more packet (RFC 3550 section 6.4.1 and appendix A.8): packet
// and payload octet counts, first and highest extended sequence numbers, and the interarrival jitter
// from the packet's local time stamp and RTP time stamp. Immutable; any thread.
class RtpStatisticsRecordFactory {
public:
    // Refuses a clock rate of 0, which has no time base.
    explicit RtpStatisticsRecordFactory(uint32_t clockRate);

    // Both throw for a payload that is neither RTP nor SRTP (the statistics stage never passes one).
    std::shared_ptr<RtpStatisticsRecord> CreateInitialRtpStatisticsRecord(
        const std::shared_ptr<pipeline::Payload>& payload) const;
    std::shared_ptr<RtpStatisticsRecord> CreateRtpStatisticsRecord(
        const RtpStatisticsRecord& previous, const std::shared_ptr<pipeline::Payload>& payload) const;
    // The same records by value, for a caller that keeps them in storage of its own.
    RtpStatisticsRecord InitialRecord(const pipeline::Payload& payload) const;
    RtpStatisticsRecord NextRecord(const RtpStatisticsRecord& previous, const pipeline::Payload& payload) const;

    uint32_t GetClockRate() const { return clockRate_; }

private:
    RtpStatisticsRecord Next(const RtpStatisticsRecord& previous, const pipeline::Payload& payload) const;
    uint64_t ArrivalInClockUnits(const pipeline::Payload& payload) const;
    int64_t JitterMilliseconds(uint32_t interarrivalJitterScaled) const;

    const uint32_t clockRate_;
    // Local time stamps from 0 to this many microseconds times the clock rate stay below 2^52.
    const int64_t largestExactArrival_;
    // 48, the bits of a jitter product below, plus ceil(log2(clockRate_)).
    const unsigned jitterShift_;
    // ceil(2^jitterShift_ / clockRate_): a jitter's whole units times 10^6 (below 2^48), multiplied
    // by it and shifted right by jitterShift_, is their exact quotient by the clock rate.
    const uint64_t jitterReciprocal_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
