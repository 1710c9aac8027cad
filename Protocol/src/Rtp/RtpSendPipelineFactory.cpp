/*
 * Builds the sending pipelines of RTP streams, in a socket-ending and a stream-ending variant. The
 * constructor wires one destination factory with its helpers; both pipeline calls hand their
 * arguments to it and return what it writes to an out-parameter. The socket variant first chooses
 * where the protection keys come from, while the stream variant passes no key source at all. A
 * separate call joins pipelines that already exist to a message destination through a router,
 * which the caller then owns.
 */
#include "Protocol/Rtp/RtpSendPipelineFactory.h"

#include "Common/Crypto/Base64Codec.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableWrapper.h"
#include "Common/System/Checks.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/FrameTrackingUtilities.h"
#include "Protocol/Dtls/SdpDtlsMediaDescription.h"
#include "Protocol/Rtp/DtlsContextRetrieverFromManagers.h"
#include "Protocol/Rtp/IDtlsContextRetrieverFactory.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecMaskArray.h"
#include "Rtp/Fec/FecMessageReader.h"
#include "Rtp/Fec/FecPayloadGenerator.h"
#include "Rtp/Fec/FecPayloadWithAssociatePayloadsFactory.h"
#include "Rtp/NullDtlsContextRetriever.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpStreamDestinationFactory.h"
#include "Rtp/StreamSubscriptionToRtpPipelinesAdapter.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// The one message reader is shared: the strategy factory gets it directly and the associated
// payloads factory gets the same instance.
std::shared_ptr<const fec::FecEncodingStrategyFactory> CreateFecEncodingStrategyFactory(
    const std::shared_ptr<memory::BufferFactory>& bufferFactory, const std::shared_ptr<logging::Logger>& logger) {
    const auto reader = std::make_shared<fec::FecMessageReader>(std::make_shared<fec::FecHeaderReader>());
    return std::make_shared<fec::FecEncodingStrategyFactory>(
        bufferFactory, reader, std::make_shared<fec::FecPayloadGenerator>(bufferFactory),
        std::make_shared<fec::FecPayloadWithAssociatePayloadsFactory>(reader),
        std::make_shared<fec::FecMaskArrayFactory>(), logger);
}

// An offer may name several keys; the section names one at least.
bool NamesKey(const sdp::SdpMedia& media) {
    return media.ContainsAttributeLines(sdp::SdpAttributeValueType::kCrypto);
}

// Holds only const members set in the constructor, so the calls differ by their arguments alone.
// Sections, sockets, timers and the DTLS context manager belong to a single call and are not kept
// here.
class RtpSendPipelineFactoryImpl final : public RtpSendPipelineFactory {
public:
    // The point factory made first is used three times: by the destination factory itself, by the
    // byte count source factory and by the frame tracking utilities. The logger given here goes to
    // the destination factory and its FEC strategy; the pipeline calls take a logger of their own
    // and pass that one on.
    RtpSendPipelineFactoryImpl(const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                               const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                               const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                               const std::shared_ptr<StatisticsManager>& statisticsManager,
                               const std::shared_ptr<logging::Logger>& logger)
        : pointFactory_(std::make_shared<statistics::PointFactory>(timeProvider)),
          destinationFactory_(
              bufferFactory, payloadFactory, std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory),
              statisticsManager, timeProvider, std::make_shared<disposable::DisposableFactory>(), pointFactory_,
              CreateFecEncodingStrategyFactory(bufferFactory, logger),
              std::make_shared<ByteCountStatisticUpdatingRtpStreamSourceFactory>(pointFactory_),
              std::make_shared<FrameCountingFilterFactory>(
                  timeProvider, std::make_shared<const pipeline::FrameTrackingUtilities>(pointFactory_)),
              logger),
          packetFactory_(std::make_shared<pipeline::ControlPacketFactory>(bufferFactory, payloadFactory, timeProvider)),
          retrieverFactory_(std::make_shared<tavrin::crypto::Base64Codec>(bufferFactory)) {}

    // Picks a key retriever, checks that it has what it needs, then delegates. The retriever is
    // chosen anew for each call, since it depends on the negotiated sections passed in.
    std::shared_ptr<Pipeline> CreateSocketEndingPipeline(
        const SubscriptionStreamIdentifier& identifier, const parsing::RtpSsrc& streamSsrc,
        const parsing::RtpSsrc& outgoingSsrc, const std::shared_ptr<sdp::SdpMedia>& streamMedia,
        const std::shared_ptr<sdp::SdpMedia>& localMedia, const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
        const std::vector<std::shared_ptr<pipeline::IPayloadFilter2<Flow>>>& tailFilters,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<logging::Logger>& logger) const override {
        // SDES when both sections name a key: what this side sends is protected with its own section's.
        // Against a peer that answered with DTLS alone, the keys of the handshake.
        std::shared_ptr<protocol::crypto::IDtlsContextRetriever> retriever;
        if (localMedia && remoteMedia && NamesKey(*remoteMedia)) {
            retriever = retrieverFactory_.CreateDtlsContextRetriever(dtlsContextManager, localMedia);
        } else if (localMedia && dtls::SdpDtlsMediaDescription::UsesSecureRtpProfile(*localMedia)) {
            // Reads the profile of the local section only, so this branch is also open when there
            // is no remote section.
            retriever = std::make_shared<DtlsContextRetrieverFromManagers>(dtlsContextManager);
        } else {
            // Reached without a local section, or with one whose profile is not a secure one. The
            // destination factory is still given a retriever object rather than a null pointer.
            retriever = std::make_shared<NullDtlsContextRetriever>();
        }
        // A null manager is acceptable as long as the keys do not come from it. The test looks at
        // the type of the retriever instead of repeating the branch conditions, so it would also
        // cover a retriever of that type returned by retrieverFactory_. It has to stay ahead of
        // the pipeline's creation, so that a missing manager is reported here and not when keys
        // are first wanted.
        TAVRIN_CHECK(dtlsContextManager != nullptr ||
                         std::dynamic_pointer_cast<DtlsContextRetrieverFromManagers>(retriever) == nullptr,
                     "No DTLS context manager for a secure RTP profile");
        std::shared_ptr<Pipeline> pipeline;
        // The result comes back through the last argument. The pointer starts out null, so null is
        // what the caller gets if the factory leaves it unset.
        destinationFactory_.CreateSocketEndingRtpStreamDestinationPipeline(
            identifier, streamSsrc, outgoingSsrc, streamMedia, localMedia, remoteMedia, timerFactory, socketManager,
            selectionStrategy, tailFilters, timeSeriesBuilderFactory, retriever, logger, &pipeline);
        return pipeline;
    }

    // Needs no timers, sockets, tail filters or key retriever: the message source takes their
    // place in the arguments, and the sections are passed on without being examined here.
    std::shared_ptr<Pipeline> CreateStreamEndingPipeline(
        const std::shared_ptr<IRtpMessageSource>& messageSource, const SubscriptionStreamIdentifier& identifier,
        const parsing::RtpSsrc& streamSsrc, const parsing::RtpSsrc& outgoingSsrc,
        const std::shared_ptr<sdp::SdpMedia>& streamMedia, const std::shared_ptr<sdp::SdpMedia>& localMedia,
        const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const override {
        std::shared_ptr<Pipeline> pipeline;
        destinationFactory_.CreateStreamEndingRtpStreamDestinationPipeline(
            messageSource, identifier, streamSsrc, outgoingSsrc, streamMedia, localMedia, remoteMedia,
            timeSeriesBuilderFactory, logger, &pipeline);
        return pipeline;
    }

    // Builds no pipeline; it connects the given ones to the destination, with the control packet
    // factory this object keeps for the purpose.
    std::unique_ptr<disposable::IDisposable> CreateSubscriptionRouter(
        const std::shared_ptr<IRtpMessageDestination>& destination, const PipelinesBySsrc& pipelines) const override {
        const auto router = StreamSubscriptionToRtpPipelinesAdapter::CreateStreamSubscriptionToRtpPipelinesAdapter(
            destination, packetFactory_, pipelines);
        // The caller becomes the sole owner of the wrapper, and holds the router only through the
        // IDisposable interface.
        return std::make_unique<disposable::DisposableWrapper<>>(router);
    }

private:
    // Must stay declared above destinationFactory_. Members are initialised in order of
    // declaration, and the initialiser of destinationFactory_ already passes this pointer on;
    // below it, the pointer would be read before it was set.
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
    const RtpStreamDestinationFactory destinationFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> packetFactory_;
    const IDtlsContextRetrieverFactory retrieverFactory_;
};

}  // namespace

// The only way to the implementation, whose class is local to this source file. The result is
// shared and const, which is why the calls of the class are const too.
std::shared_ptr<const RtpSendPipelineFactory> RtpSendPipelineFactory::Create(
    const std::shared_ptr<memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<StatisticsManager>& statisticsManager, const std::shared_ptr<logging::Logger>& logger) {
    return std::make_shared<RtpSendPipelineFactoryImpl>(bufferFactory, payloadFactory, timeProvider, statisticsManager,
                                                        logger);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
