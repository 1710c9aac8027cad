#pragma once

#include "Protocol/BitRate/BitRateControlsType.h"
#include "Webrtc/IRtcpDestinationPipelineHeadCreator.h"
#include "Webrtc/IRtcpDestinationPipelineHeadFactory.h"
#include "Webrtc/StreamAdapterFactory.h"
#include "Webrtc/ThreadDispatchedStreamManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tavrin {
namespace webrtc {

// Chooses what an RTCP destination pipeline head of a section needs (its sender SSRC, its bit-rate
// controls, the adapters of its stream) and has the head made. Any thread.
class RtcpDestinationPipelineHeadFactory : public IRtcpDestinationPipelineHeadFactory {
public:
    RtcpDestinationPipelineHeadFactory(
        const std::shared_ptr<const IRtcpDestinationPipelineHeadCreator>& creator,
        const std::shared_ptr<ThreadDispatchedStreamManager>& threadDispatchedStreamManager,
        const std::shared_ptr<const StreamAdapterFactory>& streamAdapterFactory, std::function<uint32_t()> randomSsrc,
        const std::shared_ptr<logging::Logger>& logger, const protocol::bitrate::BitRateControlsType& controls);

    std::shared_ptr<IRtcpDestinationPipelineHead> CreateRtcpPipelineHead(
        const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>& initialization,
        const std::shared_ptr<IStreamOrigin>& origin,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const override;

    std::shared_ptr<IRtcpDestinationPipelineHead> CreateRtcpPipelineHead(
        const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
        const std::shared_ptr<IStreamSubscription>& subscription,
        const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const override;

private:
    std::shared_ptr<logging::Logger> HeadLogger(const std::shared_ptr<logging::Logger>& logger) const;
    uint32_t DrawSsrc() const;

    const std::shared_ptr<const IRtcpDestinationPipelineHeadCreator> creator_;
    const std::shared_ptr<ThreadDispatchedStreamManager> threadDispatchedStreamManager_;
    const std::shared_ptr<const StreamAdapterFactory> streamAdapterFactory_;
    const std::function<uint32_t()> randomSsrc_;
    mutable std::mutex randomMutex_;
    const std::shared_ptr<logging::Logger> logger_;
    const protocol::bitrate::BitRateControlsType controls_;
};

}  // namespace webrtc
}  // namespace tavrin
