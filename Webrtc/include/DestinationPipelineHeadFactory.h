/*
 * Declares a factory that builds the sending end of a stream's pipeline by relying on a second
 * factory for the RTCP head. A call yields two results together, the head and the subscription to
 * send from, and the factory itself holds nothing about any stream.
 */
#pragma once

#include "Webrtc/IDestinationPipelineHeadFactory.h"
#include "Webrtc/IRtcpDestinationPipelineHeadFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// The plain send-side head: the RTCP head of the stream's own subscription, which is sent unchanged.
class DestinationPipelineHeadFactory : public IDestinationPipelineHeadFactory {
public:
    explicit DestinationPipelineHeadFactory(
        const std::shared_ptr<const IRtcpDestinationPipelineHeadFactory>& rtcpDestinationPipelineHeadFactory);

    // Results come back through the last two parameters, with the return value telling whether
    // they were made, so check it before using either. The subscription is an out-parameter
    // because the interface lets a factory put another one in its place; this one passes on the
    // one it was given.
    bool TryCreatePipelineHeads(
        const std::shared_ptr<IStreamOrigin>& origin, const std::shared_ptr<IStreamSubscription>& subscription,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
        const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<IRtcpDestinationPipelineHead>* rtcpHead,
        std::shared_ptr<IStreamSubscription>* pipelineSubscription) const override;

private:
    const std::shared_ptr<const IRtcpDestinationPipelineHeadFactory> rtcpDestinationPipelineHeadFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
