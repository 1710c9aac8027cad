#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/RtpOriginStatisticsLookupKey.h"
#include "Protocol/Rtp/RtpStatistics.h"
#include "Protocol/Rtp/RtpStatisticsManager.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <chrono>
#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {

// Announces the stream's inter-arrival jitter to the filters behind it: when the jitter of the
// incoming statistics changed, a `JitterUpdate` control payload carrying it goes on in front of the
// RTP payload that noticed it. After a notification the jitter is looked at again only once the
// interval has passed (in arrival time); while it stays the same every RTP payload looks again.
// Confined to the receive pipeline's thread.
class RtpJitterUpdateNotificationFilter final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;
    using StatisticsManager = RtpStatisticsManager<RtpOriginStatisticsLookupKey, RtpOriginStatisticsLookupKeyHash>;

    RtpJitterUpdateNotificationFilter(const std::chrono::milliseconds& minJitterUpdateNotificationInterval,
                                      const StreamIdentifier& streamId,
                                      const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
                                      const std::shared_ptr<StatisticsManager>& statisticsManager);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override;

private:
    void LookUpStatistics(const pipeline::Payload& payload);

    const std::chrono::milliseconds minJitterUpdateNotificationInterval_;
    const StreamIdentifier streamId_;
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<StatisticsManager> statisticsManager_;
    std::shared_ptr<RtpStatistics> statistics_;
    std::unique_ptr<disposable::IDisposable> statisticsRegistration_;
    boost::optional<int64_t> lastJitterUpdate_;
    boost::optional<std::chrono::milliseconds> currentJitterValue_;
    boost::optional<std::chrono::milliseconds> lastJitterValueNotified_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
