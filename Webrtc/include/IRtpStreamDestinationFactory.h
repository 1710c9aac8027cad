#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketManager.h"
#include "Common/Network/ITimerFactory.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtp/IRtpMessageDestination.h"
#include "Protocol/Rtp/IRtpMessageSource.h"
#include "Protocol/Rtp/RtpTimeSeriesBuilderFactory.h"
#include "Protocol/Rtp/SubscriptionStreamIdentifier.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace webrtc {

using protocol::rtp::RtpTimeSeriesBuilderFactory;

// The RTP send pipelines of one SSRC of a sent stream, and the router that feeds a subscription's RTP
// into them by SSRC.
class IRtpStreamDestinationFactory {
public:
    using Pipeline = pipeline::IPayloadPipeline2<pipeline::PayloadContainer&&>;
    using PipelineMap = std::unordered_map<uint32_t, std::shared_ptr<Pipeline>>;
    using PayloadFilterList = std::vector<std::shared_ptr<pipeline::IPayloadFilter2<pipeline::PayloadContainer&&>>>;

    virtual ~IRtpStreamDestinationFactory() = default;

    virtual std::shared_ptr<Pipeline> CreateSocketEndingRtpStreamDestinationPipeline(
        const protocol::rtp::SubscriptionStreamIdentifier& subscriptionId, uint32_t streamSsrc, uint32_t localSsrc,
        const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
        const PayloadFilterList& finalPayloadFilters,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<logging::Logger>& logger) const = 0;

    // timeSeriesNamespace: the descendant name of the pipeline's time series (the stream SSRC in decimal).
    virtual std::shared_ptr<Pipeline> CreateStreamEndingRtpStreamDestinationPipeline(
        const std::shared_ptr<protocol::rtp::IRtpMessageSource>& messageSource,
        const protocol::rtp::SubscriptionStreamIdentifier& subscriptionId, uint32_t streamSsrc, uint32_t localSsrc,
        const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::string& timeSeriesNamespace, const std::shared_ptr<logging::Logger>& logger) const = 0;

    // Keeps the router, and with it the pipelines, for as long as the result lives.
    virtual std::unique_ptr<disposable::IDisposable> CreateStreamSubscriptionToRtpPipelinesAdapter(
        const std::shared_ptr<protocol::rtp::IRtpMessageDestination>& destination, PipelineMap&& pipelines) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
