#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/IDispatcher.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Rtp/SmartJitterBufferFilterStatistics.h"
#include "Rtp/TargetTransitDelay.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include <boost/circular_buffer.hpp>
#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {

// Holds received RTP and SRTP payloads until their media time plus the target transit delay in
// force for their RTP time stamp, so that they leave at a steady offset from their media time. A
// payload as late as the target or later, or one whose wait would be below the minimum delay, goes
// on at once; waits are capped at the maximum delay. Held payloads leave in order of release time,
// then RTP time stamp, arrival time and sequence number; payloads due within 50 ms go together.
//
// At most kMaximumHeldPayloads are held, in a ring reserved up front (no allocation per payload): a
// payload arriving when the ring is full first releases the earliest held one. Targets arrive through
// SetTargetTransitDelay; targets and timer expiries are handled on the dispatcher, which must run on
// the pipeline's thread. Held payloads are dropped when the filter is destroyed.
class SmartJitterBufferFilter final : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;
    using Sink = pipeline::MediaSinkHandler2<Flow>;
    static constexpr size_t kMaximumHeldPayloads = 1024;
    static constexpr std::chrono::microseconds kReleaseTolerance{50000};
    static constexpr std::chrono::microseconds kDelayInfoLifetime{5000000};

    SmartJitterBufferFilter(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                            const std::shared_ptr<threading::IDispatcher>& dispatcher,
                            const std::shared_ptr<network::ITimerFactory>& timerFactory,
                            const std::shared_ptr<SmartJitterBufferFilterStatistics>& statistics,
                            const std::shared_ptr<logging::Logger>& logger,
                            const boost::optional<std::chrono::microseconds>& minimumDelay,
                            const boost::optional<std::chrono::microseconds>& maximumDelay);
    ~SmartJitterBufferFilter() override;

    void Print(std::ostream* stream) const override;
    void ApplyFilter(Flow payload, const Sink& sink) override;

    // The listener of a target-transit-delay event; the record is taken on the dispatcher.
    void SetTargetTransitDelay(const std::shared_ptr<TargetTransitDelay>& targetTransitDelay);

private:
    struct DelayInfo {
        uint64_t startingRtpTimeStamp;
        std::chrono::microseconds targetTransitDelay;
        int64_t creationTime;
    };

    struct DelayedPayload {
        int64_t releaseTime;
        uint64_t rtpTimeStamp;
        int64_t localTimeStamp;
        uint64_t sequenceNumber;
        std::shared_ptr<pipeline::Payload> payload;
        Sink sink;

        bool operator<(const DelayedPayload& other) const;
    };

    std::shared_ptr<SmartJitterBufferFilter> Self();
    void RecordTargetTransitDelay(const TargetTransitDelay& record);
    void ResetTimer(const std::chrono::microseconds& timeout);
    void OnTimerExpired();
    void ReleaseOverduePayloads();
    void ReleaseEarliest();

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<SmartJitterBufferFilterStatistics> statistics_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::chrono::microseconds minimumDelay_;
    const std::chrono::microseconds maximumDelay_;
    threading::ThreadAsserter threadAsserter_;
    std::map<uint64_t, DelayInfo> delayInfos_;
    boost::circular_buffer<DelayedPayload> delayedPayloads_;
    std::shared_ptr<environment::ITimer> timer_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
