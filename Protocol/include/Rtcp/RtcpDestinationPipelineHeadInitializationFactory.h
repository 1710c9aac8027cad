#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/ISocketManager.h"
#include "Common/Threading/IDispatcher.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/IDtlsContextRetrieverFactory.h"
#include "Protocol/Rtcp/IRtcpDestinationOriginPipelineHeadInitialization.h"
#include "Protocol/Rtcp/IRtcpDestinationSubscriptionPipelineHeadInitialization.h"
#include "Protocol/Rtcp/IRtcpSourceOrigin.h"
#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Protocol/Rtcp/SsrcAndMediaIndex.h"
#include "Protocol/Rtp/IFirstValidPacketNotifier.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"
#include "Protocol/Stun/StunConnectionCollection.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

class RtcpDestinationFactory;
class RtcpSourceFactory;
class PipelinePayloadToRtcpMessageConverter;

// Makes the initializations that tell a destination pipeline head when and with which end pieces
// its send pipelines are built: for legs at the connection's socket (after the media description's
// STUN and DTLS handshakes, each with handshake status of its own) and for streams that end in the
// process (at once, unprotected, fed back into the stream model). Every product's logger has this
// factory logger's name and the caller logger's key and flag. Immutable; any thread may use it.
class RtcpDestinationPipelineHeadInitializationFactory {
public:
    struct Services {
        std::shared_ptr<memory::BufferFactory> bufferFactory;
        std::shared_ptr<environment::ITimeProvider> timeProvider;
        // The keys of a socket-ending leg's media description.
        std::shared_ptr<const IDtlsContextRetrieverFactory> dtlsContextRetrieverFactory;
        // Names the products' loggers.
        std::shared_ptr<logging::Logger> logger;
    };

    // For callers outside this module: the factory over RTCP pieces of its own, built from the
    // services. Throws std::invalid_argument when a service is missing.
    static std::shared_ptr<const RtcpDestinationPipelineHeadInitializationFactory> Create(const Services& services);

    RtcpDestinationPipelineHeadInitializationFactory(
        const std::shared_ptr<const IDtlsContextRetrieverFactory>& dtlsContextRetrieverFactory,
        const std::shared_ptr<const RtcpDestinationFactory>& rtcpDestinationFactory,
        const std::shared_ptr<const RtcpSourceFactory>& rtcpSourceFactory,
        const std::shared_ptr<const PipelinePayloadToRtcpMessageConverter>& pipelinePayloadToRtcpMessageConverter,
        const std::shared_ptr<logging::Logger>& logger);

    // Waits for the handshakes of the media description's index; reports the SSRC of every first
    // valid RTP packet to the head. TavrinException ("threadsafeDispatcher needs to be valid") for a
    // null dispatcher.
    std::shared_ptr<IRtcpDestinationOriginPipelineHeadInitialization>
    CreateSocketEndingRtcpDestinationOriginPipelineHeadInitialization(
        const std::shared_ptr<sdp::SdpMedia>& sdpMedia,
        const std::shared_ptr<threading::IDispatcher>& threadsafeDispatcher,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& activeStunConnectionSelectionStrategy,
        const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<rtp::IFirstValidPacketNotifier>& firstValidPacketNotifier,
        const std::shared_ptr<logging::Logger>& logger) const;

    // Always true, *out replaced; failures are exceptions (as above), *out then untouched.
    bool TryCreateSocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        const std::shared_ptr<sdp::SdpMedia>& sdpMedia,
        const std::shared_ptr<threading::IDispatcher>& threadsafeDispatcher,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& activeStunConnectionSelectionStrategy,
        const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<logging::Logger>& logger,
        std::shared_ptr<IRtcpDestinationSubscriptionPipelineHeadInitialization>* out) const;

    // The origin side's RTCP goes to the source subscription; the head learns the given SSRCs.
    std::shared_ptr<IRtcpDestinationOriginPipelineHeadInitialization>
    CreateStreamEndingRtcpDestinationOriginPipelineHeadInitialization(
        const std::vector<SsrcAndMediaIndex>& ssrcAndMediaIndexes,
        const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
        const std::shared_ptr<threading::IDispatcher>& threadsafeDispatcher,
        const std::shared_ptr<logging::Logger>& logger) const;

    // The subscription side's RTCP goes to the source origin.
    std::shared_ptr<IRtcpDestinationSubscriptionPipelineHeadInitialization>
    CreateStreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        const std::shared_ptr<IRtcpSourceOrigin>& sourceOrigin,
        const std::shared_ptr<threading::IDispatcher>& threadsafeDispatcher,
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    std::shared_ptr<logging::Logger> DeriveLogger(const std::shared_ptr<logging::Logger>& caller) const;

    const std::shared_ptr<const IDtlsContextRetrieverFactory> dtlsContextRetrieverFactory_;
    const std::shared_ptr<const RtcpDestinationFactory> rtcpDestinationFactory_;
    const std::shared_ptr<const RtcpSourceFactory> rtcpSourceFactory_;
    const std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> pipelinePayloadToRtcpMessageConverter_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
