/*
 * Declares the abstract factory that ties a stream subscription, with its local and remote media
 * descriptions, to the pipelines that carry its packets onward. Two endings are offered: one
 * variant is handed what a network path needs, the other an RTP message source in place of
 * sockets. Either way the caller gets a disposable as a unique pointer and so decides how long the
 * result lives. Both methods are const.
 */
#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketManager.h"
#include "Common/Network/ITimerFactory.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtp/IRtpMessageSource.h"
#include "Protocol/Rtp/RtpTimeSeriesBuilderFactory.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"
#include "Webrtc/IStreamSubscription.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {

using protocol::rtp::RtpTimeSeriesBuilderFactory;

// Connects a subscription to one RTP destination pipeline per SSRC of its stream.
class IRtpStreamDestinationPipelineFactory {
public:
    using PayloadFilterList = std::vector<std::shared_ptr<pipeline::IPayloadFilter2<pipeline::PayloadContainer&&>>>;

    // Virtual so that deleting an implementation through a pointer to this interface runs the
    // derived destructor.
    virtual ~IRtpStreamDestinationPipelineFactory() = default;

    // The result must be stored: a discarded unique pointer destroys its disposable at the end of
    // the calling statement. Each filter in the list takes the payload container as an rvalue
    // reference, so it may move the contents out.
    virtual std::unique_ptr<disposable::IDisposable> CreateSocketEndingRtpStreamDestinationPipeline(
        const std::shared_ptr<IStreamSubscription>& subscription,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const PayloadFilterList& finalPayloadFilters, const std::shared_ptr<logging::Logger>& logger) const = 0;

    // Needs no timer factory, socket manager, connection selection or DTLS contexts, and accepts
    // no final filters; the message source stands in their place. Ownership of the result is as
    // above.
    virtual std::unique_ptr<disposable::IDisposable> CreateStreamEndingRtpStreamDestinationPipeline(
        const std::shared_ptr<IStreamSubscription>& subscription,
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<protocol::rtp::IRtpMessageSource>& messageSource,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
