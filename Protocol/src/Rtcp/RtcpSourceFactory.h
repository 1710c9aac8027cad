#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Rtcp/IRtcpDecryptedCompoundMessageHandler.h"
#include "Protocol/Rtcp/IRtcpSourceOrigin.h"
#include "Protocol/Rtcp/IRtcpSourceRetriever.h"
#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Protocol/Rtcp/RtcpStatisticsManager.h"
#include "Rtcp/Parsing/RtcpEncryptedMessageReader.h"
#include "Rtcp/Parsing/RtcpIndexWriter.h"
#include "Rtcp/PipelinePayloadToRtcpMessageConverter.h"
#include "Rtcp/RtcpAuthenticationTagCalculatorFactory.h"
#include "Rtcp/RtcpPayloadFilter.h"
#include "Rtcp/StreamSubscriptionFeedingRtcpSource.h"
#include "Rtcp/ThrottlingRtcpMessageHandler.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Builds the receive pipeline of a connection: SRTCP tag check and decryption when the connection
// is protected, then decoding into compound messages for the statistics handler, the picture-loss
// throttle and, behind it, the caller's handlers.
class RtcpSourceFactory {
public:
    using Pipeline = pipeline::IPayloadPipeline2<RtcpPayloadFlow>;
    using Handlers = std::vector<std::shared_ptr<IRtcpDecryptedCompoundMessageHandler>>;

    RtcpSourceFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                      std::shared_ptr<const pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>> pipelineFactory,
                      std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> payloadToMessageConverter,
                      std::shared_ptr<const RtcpAuthenticationTagCalculatorFactory> tagCalculatorFactory,
                      std::shared_ptr<const rtp::RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory,
                      std::shared_ptr<const rtp::RtpPayloadCryptographerFactory> cryptographerFactory,
                      std::shared_ptr<const parsing::RtcpEncryptedMessageReader> encryptedMessageReader,
                      std::shared_ptr<const parsing::RtcpIndexWriter> indexWriter,
                      std::shared_ptr<const environment::ITimeProvider> timeProvider,
                      std::shared_ptr<logging::Logger> logger);

    // The feeding sources, each with a logger of the factory's name and the caller's key and flag.
    std::shared_ptr<IRtcpDecryptedCompoundMessageHandler> CreateStreamOriginFeedingRtcpSource(
        const std::shared_ptr<const IRtcpSourceRetriever<IRtcpSourceOrigin>>& retriever,
        const std::shared_ptr<logging::Logger>& logger) const;
    std::shared_ptr<IRtcpDecryptedCompoundMessageHandler> CreateStreamSubscriptionFeedingRtcpSource(
        const std::shared_ptr<const IRtcpSourceRetriever<IRtcpSourceSubscription>>& retriever,
        StreamSubscriptionFeedingRtcpSource::Calculators&& calculators,
        const std::shared_ptr<RtcpSubscriptionStatisticsManager>& statistics,
        const std::shared_ptr<logging::Logger>& logger) const;

    // With protection the profile is the first remote candidate whose tag verifies the initial
    // datagram (recorded as verified), or the first one when there is no datagram. False,
    // out-parameters untouched, when no candidate is known or none verifies the datagram.
    // statisticsHandler may be null.
    bool TryCreateRtcpSourcePipeline(const std::optional<memory::Buffer2View<const uint8_t*>>& initialPayload,
                                     const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& retriever,
                                     const std::shared_ptr<IRtcpDecryptedCompoundMessageHandler>& statisticsHandler,
                                     const std::shared_ptr<logging::Logger>& logger, Handlers&& handlers,
                                     std::shared_ptr<Pipeline>* pipeline,
                                     std::unique_ptr<disposable::IDisposable>* registration) const;
    // The same with the statistics handler made only once the initial datagram authenticated (or
    // there is none to check): a datagram refused leaves no statistics behind. The maker may
    // return null.
    using StatisticsHandlerMaker = std::function<std::shared_ptr<IRtcpDecryptedCompoundMessageHandler>()>;
    bool TryCreateRtcpSourcePipelineWithStatisticsMaker(
        const std::optional<memory::Buffer2View<const uint8_t*>>& initialPayload,
        const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& retriever,
        const StatisticsHandlerMaker& makeStatisticsHandler, const std::shared_ptr<logging::Logger>& logger,
        Handlers&& handlers, std::shared_ptr<Pipeline>* pipeline,
        std::unique_ptr<disposable::IDisposable>* registration) const;

    // The receive side's picture-loss throttle (one PLI per 150 ms); a held-back message reaches
    // the followers without its PLIs.
    std::shared_ptr<ThrottlingRtcpMessageHandler> CreatePliThrottlingMessageHandler(Handlers&& followers) const;

    static constexpr std::chrono::microseconds kPliMinimumInterval{150000};

    std::shared_ptr<logging::Logger> DeriveLogger(const std::shared_ptr<logging::Logger>& caller) const;
    const std::shared_ptr<const environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>> pipelineFactory_;
    const std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> payloadToMessageConverter_;
    const std::shared_ptr<const RtcpAuthenticationTagCalculatorFactory> tagCalculatorFactory_;
    const std::shared_ptr<const rtp::RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory_;
    const std::shared_ptr<const rtp::RtpPayloadCryptographerFactory> cryptographerFactory_;
    const std::shared_ptr<const parsing::RtcpEncryptedMessageReader> encryptedMessageReader_;
    const std::shared_ptr<const parsing::RtcpIndexWriter> indexWriter_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
