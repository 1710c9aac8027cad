#include "Protocol/Rtcp/RtcpDestinationPipelineHeadInitializationFactory.h"

#include "Protocol/Rtcp/IHandshakeStatus.h"
#include "Rtcp/DispatchingRtcpPayloadFilter.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/PipelinePayloadToRtcpMessageConverter.h"
#include "Rtcp/RtcpDestinationFactory.h"
#include "Rtcp/RtcpSourceFactory.h"
#include "Rtcp/SocketEndingRtcpDestinationOriginPipelineHeadInitialization.h"
#include "Rtcp/SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization.h"
#include "Rtcp/StreamEndingRtcpDestinationOriginPipelineHeadInitialization.h"
#include "Rtcp/StreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization.h"

#include <stdexcept>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// The handshakes of one socket-ending initialization; its users serialise the calls (their lock),
// which come from the dispatcher and from the STUN and DTLS event threads.
class ExpectedHandshakes final : public IHandshakeStatus {
public:
    void AddExpectedHandshake(rtp::HandshakeType type) override { expected_[type] = false; }
    bool SignalHandshakeAndCheckIfAllExpectedAreDone(rtp::HandshakeType type) override {
        const auto found = expected_.find(type);
        if (found == expected_.end()) {
            return false;
        }
        found->second = true;
        for (const auto& entry : expected_) {
            if (!entry.second) {
                return false;
            }
        }
        return true;
    }

private:
    std::unordered_map<rtp::HandshakeType, bool> expected_;
};

}  // namespace

std::shared_ptr<const RtcpDestinationPipelineHeadInitializationFactory>
RtcpDestinationPipelineHeadInitializationFactory::Create(const Services& services) {
    if (!services.bufferFactory || !services.timeProvider || !services.dtlsContextRetrieverFactory ||
        !services.logger) {
        throw std::invalid_argument("RtcpDestinationPipelineHeadInitializationFactory needs every service");
    }
    const parsing::RtcpMessageReaderFactory readers(services.bufferFactory);
    const auto pipelineFactory = std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(services.logger);
    const auto payloadToMessage =
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader());
    const auto tagCalculators = std::make_shared<RtcpAuthenticationTagCalculatorFactory>(services.bufferFactory);
    const auto keyDerivations = std::make_shared<rtp::RtpKeyDerivationCalculatorFactory>(services.bufferFactory);
    const auto cryptographers = std::make_shared<rtp::RtpPayloadCryptographerFactory>(services.bufferFactory);
    // Only the socket ends of the heads' pipelines are made here; the heads build the pipelines, and
    // count their RTCP, with the pipeline head factory's destination factory.
    const auto destinations = std::make_shared<RtcpDestinationFactory>(
        pipelineFactory, payloadToMessage,
        std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(),
                                                                services.timeProvider),
        services.bufferFactory, tagCalculators, keyDerivations, cryptographers, readers.GetIndexWriter(),
        services.timeProvider, services.logger);
    const auto sources = std::make_shared<RtcpSourceFactory>(
        services.bufferFactory, pipelineFactory, payloadToMessage, tagCalculators, keyDerivations, cryptographers,
        readers.GetEncryptedMessageReader(), readers.GetIndexWriter(), services.timeProvider, services.logger);
    return std::make_shared<RtcpDestinationPipelineHeadInitializationFactory>(
        services.dtlsContextRetrieverFactory, destinations, sources, payloadToMessage, services.logger);
}

RtcpDestinationPipelineHeadInitializationFactory::RtcpDestinationPipelineHeadInitializationFactory(
    const std::shared_ptr<const IDtlsContextRetrieverFactory>& dtlsContextRetrieverFactory,
    const std::shared_ptr<const RtcpDestinationFactory>& rtcpDestinationFactory,
    const std::shared_ptr<const RtcpSourceFactory>& rtcpSourceFactory,
    const std::shared_ptr<const PipelinePayloadToRtcpMessageConverter>& pipelinePayloadToRtcpMessageConverter,
    const std::shared_ptr<logging::Logger>& logger)
    : dtlsContextRetrieverFactory_(dtlsContextRetrieverFactory),
      rtcpDestinationFactory_(rtcpDestinationFactory),
      rtcpSourceFactory_(rtcpSourceFactory),
      pipelinePayloadToRtcpMessageConverter_(pipelinePayloadToRtcpMessageConverter),
      logger_(logger) {}

std::shared_ptr<logging::Logger> RtcpDestinationPipelineHeadInitializationFactory::DeriveLogger(
    const std::shared_ptr<logging::Logger>& caller) const {
    return std::make_shared<logging::Logger>(logger_->GetName(), caller->GetKey(), caller->IgnoresKeyReduction());
}

std::shared_ptr<IRtcpDestinationOriginPipelineHeadInitialization>
RtcpDestinationPipelineHeadInitializationFactory::CreateSocketEndingRtcpDestinationOriginPipelineHeadInitialization(
    const std::shared_ptr<sdp::SdpMedia>& sdpMedia, const std::shared_ptr<threading::IDispatcher>& threadsafeDispatcher,
    const std::shared_ptr<network::ISocketManager>& socketManager,
    const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& activeStunConnectionSelectionStrategy,
    const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<rtp::IFirstValidPacketNotifier>& firstValidPacketNotifier,
    const std::shared_ptr<logging::Logger>& logger) const {
    return SocketEndingRtcpDestinationOriginPipelineHeadInitialization::
        CreateSocketEndingRtcpDestinationOriginPipelineHeadInitialization(
            threadsafeDispatcher, sdpMedia, dtlsContextRetrieverFactory_, rtcpDestinationFactory_, socketManager,
            stunConnectionCollection, activeStunConnectionSelectionStrategy, firstValidPacketNotifier,
            dtlsContextManager, std::make_shared<ExpectedHandshakes>(), DeriveLogger(logger));
}

bool RtcpDestinationPipelineHeadInitializationFactory::
    TryCreateSocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        const std::shared_ptr<sdp::SdpMedia>& sdpMedia,
        const std::shared_ptr<threading::IDispatcher>& threadsafeDispatcher,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& activeStunConnectionSelectionStrategy,
        const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<logging::Logger>& logger,
        std::shared_ptr<IRtcpDestinationSubscriptionPipelineHeadInitialization>* out) const {
    *out = SocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization::
        CreateSocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
            threadsafeDispatcher, sdpMedia, dtlsContextRetrieverFactory_, rtcpDestinationFactory_, socketManager,
            stunConnectionCollection, activeStunConnectionSelectionStrategy, dtlsContextManager,
            std::make_shared<ExpectedHandshakes>(), DeriveLogger(logger));
    return true;
}

std::shared_ptr<IRtcpDestinationOriginPipelineHeadInitialization>
RtcpDestinationPipelineHeadInitializationFactory::CreateStreamEndingRtcpDestinationOriginPipelineHeadInitialization(
    const std::vector<SsrcAndMediaIndex>& ssrcAndMediaIndexes,
    const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
    const std::shared_ptr<threading::IDispatcher>& threadsafeDispatcher,
    const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<StreamEndingRtcpDestinationOriginPipelineHeadInitialization>(
        ssrcAndMediaIndexes, sourceSubscription, threadsafeDispatcher,
        std::make_shared<DispatchingRtcpPayloadFilter>(threadsafeDispatcher, true), rtcpSourceFactory_,
        pipelinePayloadToRtcpMessageConverter_, DeriveLogger(logger));
}

std::shared_ptr<IRtcpDestinationSubscriptionPipelineHeadInitialization>
RtcpDestinationPipelineHeadInitializationFactory::
    CreateStreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        const std::shared_ptr<IRtcpSourceOrigin>& sourceOrigin,
        const std::shared_ptr<threading::IDispatcher>& threadsafeDispatcher,
        const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<StreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization>(
        sourceOrigin, threadsafeDispatcher, std::make_shared<DispatchingRtcpPayloadFilter>(threadsafeDispatcher, true),
        rtcpSourceFactory_, pipelinePayloadToRtcpMessageConverter_, DeriveLogger(logger));
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
