#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Protocol/Rtcp/IBitRateLimitationMonitor.h"

#include <boost/optional.hpp>

#include <chrono>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Decides when a stream this process produces is due a sender report: every 200 ms during its first
// 3 s and while its bit rate is limited, every 500 ms otherwise; audio at any payload, video only at
// the end of a frame. Then puts a RequestSenderReport control payload after the payload.
class SenderReportTriggeringRtcpSource final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;

    static constexpr std::chrono::microseconds kShortInterval{200000};
    static constexpr std::chrono::microseconds kLongInterval{500000};
    static constexpr std::chrono::microseconds kStartPhase{3000000};

    // Without a monitor the stream never counts as limited.
    static std::shared_ptr<SenderReportTriggeringRtcpSource> CreateSenderReportTriggeringRtcpSource(
        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
        const boost::optional<std::shared_ptr<IBitRateLimitationMonitor>>& monitor);

    // Use CreateSenderReportTriggeringRtcpSource.
    explicit SenderReportTriggeringRtcpSource(
        std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory);

    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override;
    void HandleBitRateChange(const IBitRateLimitationMonitor::BitRateLimitationReport& report);
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    threading::ThreadAsserter threadAsserter_;
    std::unique_ptr<disposable::IDisposable> monitorRegistration_;
    boost::optional<std::chrono::microseconds> lastTriggerTime_;
    boost::optional<std::chrono::microseconds> firstTimeStamp_;
    bool limited_ = false;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
