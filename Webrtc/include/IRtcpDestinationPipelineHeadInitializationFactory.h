#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketManager.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/IRtcpDestinationOriginPipelineHeadInitialization.h"
#include "Protocol/Rtcp/IRtcpDestinationSubscriptionPipelineHeadInitialization.h"
#include "Protocol/Rtcp/IRtcpSourceOrigin.h"
#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Protocol/Rtcp/NtpTimeStampConverterCollection.h"
#include "Protocol/Rtp/IFirstValidPacketNotifier.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"
#include "Protocol/Stun/StunConnectionCollection.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace webrtc {

// How the RTCP destination pipeline heads of a connection get their RTCP pipelines: over the socket,
// or in process to another stream.
class IRtcpDestinationPipelineHeadInitializationFactory {
public:
    virtual ~IRtcpDestinationPipelineHeadInitializationFactory() = default;

    virtual bool TryCreateSocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<logging::Logger>& logger,
        std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>* initialization)
        const = 0;

    virtual std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>
    CreateSocketEndingRtcpDestinationOriginPipelineHeadInitialization(
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<protocol::rtp::IFirstValidPacketNotifier>& firstValidPacketNotifier,
        const std::shared_ptr<logging::Logger>& logger) const = 0;

    // One SSRC with the index of its media section.
    virtual std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>
    CreateStreamEndingRtcpDestinationOriginPipelineHeadInitialization(
        uint32_t ssrc, std::size_t mediaIndex,
        const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>& sourceSubscription,
        const std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection>& ntpTimeStampConverters,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<logging::Logger>& logger) const = 0;

    virtual std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>
    CreateStreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        const std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin>& sourceOrigin,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
