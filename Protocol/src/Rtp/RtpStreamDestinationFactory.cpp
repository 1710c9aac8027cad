#include "Rtp/RtpStreamDestinationFactory.h"

#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpCandidateAttributeComponentIdType.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Stun/ActiveStunConnectionProvider.h"
#include "Rtp/AuthenticationTaggingRtpStreamDestination.h"
#include "Rtp/EncryptingRtpStreamDestination.h"
#include "Rtp/HeaderSerializingRtpStreamDestination.h"
#include "Rtp/InactiveStunConnectionPacketDroppingFilter.h"
#include "Rtp/Parsing/RtpMessageWriterFactory.h"
#include "Rtp/PayloadTypeMappingFilter.h"
#include "Rtp/RolloverCounterUpdatingRtpStreamDestination.h"
#include "Rtp/RtpAssemblyLineClosingFilter.h"
#include "Rtp/RtpAssemblyLineCreatingFilter.h"
#include "Rtp/RtpAssemblyLineInitializingFilter.h"
#include "Rtp/RtpAuthenticationTagCalculatorFactory.h"
#include "Rtp/RtpKeychain.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"
#include "Rtp/RtpRolloverCounter.h"
#include "Rtp/RtpStatisticsRecordFactory.h"
#include "Rtp/SocketSendingRtpStreamDestination.h"
#include "Rtp/SsrcMappingRtpStreamDestination.h"
#include "Rtp/StatisticsUpdatingRtpStreamSource.h"

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

using Flow = RtpStreamDestinationFactory::Flow;

// The origin's payload type of each protocol to the one negotiated for sending it, where they differ.
PayloadTypeMappingFilter::Mapping MapPayloadTypes(const std::shared_ptr<sdp::SdpMedia>& from,
                                                  const std::shared_ptr<sdp::SdpMedia>& to) {
    PayloadTypeMappingFilter::Mapping mapping;
    const auto negotiated = sdp::SdpAccessHelper::GetMediaProtocolToPayloadType(to);
    for (const auto& entry : sdp::SdpAccessHelper::GetPayloadTypeToMediaProtocol(from)) {
        const auto found = negotiated.find(entry.second);
        if (found != negotiated.end() && found->second != entry.first) {
            mapping.emplace(static_cast<uint8_t>(entry.first), static_cast<uint8_t>(found->second));
        }
    }
    return mapping;
}

}  // namespace

RtpStreamDestinationFactory::RtpStreamDestinationFactory(
    std::shared_ptr<memory::BufferFactory> bufferFactory,
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
    std::shared_ptr<const RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory,
    std::shared_ptr<StatisticsManager> statisticsManager, std::shared_ptr<logging::Logger> logger)
    : bufferFactory_(std::move(bufferFactory)),
      payloadFactory_(std::move(payloadFactory)),
      keyDerivationCalculatorFactory_(std::move(keyDerivationCalculatorFactory)),
      statisticsManager_(std::move(statisticsManager)),
      logger_(std::move(logger)) {}

std::shared_ptr<logging::Logger> RtpStreamDestinationFactory::DeriveLogger(
    const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction());
}

void RtpStreamDestinationFactory::CreateSocketEndingRtpStreamDestinationPipeline(
    const SubscriptionStreamIdentifier& identifier, const parsing::RtpSsrc& streamSsrc,
    const parsing::RtpSsrc& outgoingSsrc, const std::shared_ptr<sdp::SdpMedia>& localStreamMedia,
    const std::shared_ptr<sdp::SdpMedia>& localSdpMedia, const std::shared_ptr<sdp::SdpMedia>& /*remoteSdpMedia*/,
    const std::shared_ptr<network::ISocketManager>& socketManager,
    const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
    const std::vector<std::shared_ptr<pipeline::IPayloadFilter2<Flow>>>& tailFilters,
    const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<Pipeline>* pipeline) const {
    const auto pipelineLogger = DeriveLogger(logger);
    const auto iceLogger = DeriveLogger(logger);
    const auto provider = std::make_shared<stun::ActiveStunConnectionProvider>(
        sdp::SdpCandidateAttributeComponentIdType(1), selectionStrategy, iceLogger);
    pipeline::PayloadPipelineBuilder2<Flow> builder;

    builder.AddFilter(std::make_shared<InactiveStunConnectionPacketDroppingFilter<Flow>>(provider, iceLogger));
    builder.AddFilter(
        std::make_shared<SsrcMappingRtpStreamDestination>(streamSsrc.GetValue(), outgoingSsrc.GetValue()));
    auto mapping = MapPayloadTypes(localStreamMedia, localSdpMedia);
    if (!mapping.empty()) {
        builder.AddFilter(std::make_shared<PayloadTypeMappingFilter>(std::move(mapping), payloadFactory_));
    }
    // The one copy of the media bytes: into the buffer in which the packet is built.
    builder.AddFilter(std::make_shared<RtpAssemblyLineCreatingFilter>(bufferFactory_, true, kFooterRoom));
    builder.AddFilter(std::make_shared<RtpAssemblyLineInitializingFilter>(
        RtpAssemblyLineInitializingFilter::CopyExtent::kThroughPayload, false, true, true, true, payloadFactory_));
    const auto rolloverCounter = std::make_shared<RtpRolloverCounter>(0);
    builder.AddFilter(std::make_shared<RolloverCounterUpdatingRtpStreamDestination>(rolloverCounter));
    std::shared_ptr<RtpKeychain> keychain;
    if (dtlsContextRetriever->IsEnabled()) {
        keychain = std::make_shared<RtpKeychain>(keyDerivationCalculatorFactory_, dtlsContextRetriever,
                                                 RtpKeychain::kSupportedRtpKeyLabels, 0,
                                                 localSdpMedia->GetMediaLineValue()->GetMediaType(), pipelineLogger);
        builder.AddFilter(std::make_shared<EncryptingRtpStreamDestination>(
            payloadFactory_, std::make_shared<RtpPayloadCryptographerFactory>(bufferFactory_), rolloverCounter,
            bufferFactory_, keychain, pipelineLogger));
    }
    builder.AddFilter(std::make_shared<HeaderSerializingRtpStreamDestination>(
        payloadFactory_, parsing::RtpMessageWriterFactory(bufferFactory_).CreateRtpWriter()));
    if (keychain) {
        builder.AddFilter(std::make_shared<AuthenticationTaggingRtpStreamDestination>(
            payloadFactory_,
            RtpAuthenticationTagCalculatorFactory(bufferFactory_).CreateRtpAuthenticationTagCalculator(),
            rolloverCounter, keychain, pipelineLogger));
    }
    builder.AddFilter(std::make_shared<RtpAssemblyLineClosingFilter>());
    builder.AddFilter(
        std::make_shared<
            StatisticsUpdatingRtpStreamSource<SubscriptionStreamIdentifier, RtpSubscriptionStatisticsLookupKey,
                                              RtpSubscriptionStatisticsLookupKeyHash, Flow>>(
            StatisticsType::Outgoing, identifier,
            std::make_shared<RtpStatisticsRecordFactory>(sdp::SdpAccessHelper::GetFirstClockRate(localSdpMedia)),
            statisticsManager_));
    builder.AddFilter(std::make_shared<SocketSendingRtpStreamDestination>(socketManager, provider, iceLogger));
    for (const auto& filter : tailFilters) {
        builder.AddFilter(filter);
    }
    *pipeline = builder.BuildPayloadPipeline();
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
