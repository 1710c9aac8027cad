/*
 * Assembles the RTCP pipeline heads of media legs: an origin head for a stream that is received, a
 * subscription head for one that is sent. Create checks the services and builds one Factory, whose
 * constructor makes the collaborators its heads share. A call for a head then adds the objects
 * that belong to that leg alone and hands them over behind small adapter interfaces. Through these
 * adapters the head reaches the statistics managers, bit-rate controllers and message generators.
 * A subscription's RTP statistics have to be registered before a message generator can be made for
 * the same SSRC.
 */
#include "Protocol/Rtcp/RtcpPipelineHeadFactory.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/DisposableWrapper.h"
#include "Protocol/Rtcp/BitRateControllerFactory.h"
#include "Protocol/Rtcp/IRelayBitRateControllerFactory.h"
#include "Protocol/Rtcp/IStreamOriginSsrcStatisticsCreator.h"
#include "Protocol/Rtcp/IStreamSubscriptionSsrcRtcpServices.h"
#include "Protocol/Rtcp/LastTemporaryMaximumMediaStreamBitRateRequestPacket.h"
#include "Protocol/Rtcp/RtcpPipelineRetriever.h"
#include "Rtcp/Parsing/RtcpMessageBuilderFactory.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/Parsing/RtcpPacketBuilderFactory.h"
#include "Rtcp/RtcpDestinationFactory.h"
#include "Rtcp/RtcpDestinationOriginPipelineHead.h"
#include "Rtcp/RtcpDestinationSubscriptionPipelineHead.h"
#include "Rtcp/RtcpMessageGeneratorFactory.h"
#include "Rtcp/RtcpPipelineBitRateControllerEventHandlerFactory.h"
#include "Rtcp/RtcpStatisticsHandlerFactory.h"
#include "Rtcp/RtcpStatisticsUpdaterFactory.h"
#include "Rtcp/SenderReportResponderFactory.h"

#include <stdexcept>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// An incoming SSRC's statistics in the process's managers.
class OriginSsrcStatistics final : public IStreamOriginSsrcStatisticsCreator {
public:
    // Heads made by one Factory get the same two managers, so a key registered through one head is
    // visible to the others.
    OriginSsrcStatistics(std::shared_ptr<RtcpPipelineHeadFactory::RtpOriginStatisticsManager> rtp,
                         std::shared_ptr<RtcpPipelineHeadFactory::RtcpOriginStatisticsManager> rtcp)
        : rtp_(std::move(rtp)), rtcp_(std::move(rtcp)) {}

    // Registers one incoming SSRC and returns a single disposable that gathers the registrations.
    // RTP is counted as incoming only, since media arrives on this leg, while RTCP is counted both
    // ways because reports travel in each direction.
    std::unique_ptr<disposable::IDisposable> CreateIfNotExist(rtp::StreamIdentifier stream,
                                                              rtp::parsing::RtpSsrc ssrc) override {
        const rtp::RtpOriginStatisticsLookupKey key{stream, ssrc};
        auto created = std::make_unique<disposable::DisposableList>();
        // The RTP manager may hand back null, and this test keeps a null entry out of the list.
        if (auto statistics = rtp_->CreateIfNotExist(rtp::StatisticsType::Incoming, key)) {
            created->AddDisposable(std::move(statistics));
        }
        created->AddDisposable(rtcp_->CreateIfNotExist(rtp::StatisticsType::Incoming, key));
        created->AddDisposable(rtcp_->CreateIfNotExist(rtp::StatisticsType::Outgoing, key));
        return created;
    }

private:
    const std::shared_ptr<RtcpPipelineHeadFactory::RtpOriginStatisticsManager> rtp_;
    const std::shared_ptr<RtcpPipelineHeadFactory::RtcpOriginStatisticsManager> rtcp_;
};

// A receiving leg's bit-rate controllers, whose changes leave as TMMBR through the leg's pipeline.
class RelayBitRateControllers final : public IRelayBitRateControllerFactory {
public:
    RelayBitRateControllers(std::shared_ptr<const IBitRateControllerFactory> controllers,
                            std::shared_ptr<const RtcpPipelineBitRateControllerEventHandlerFactory> eventHandlers,
                            const bitrate::BitRateControlsType& controls)
        : controllers_(std::move(controllers)), eventHandlers_(std::move(eventHandlers)), controls_(controls) {}

    // The event handler has to be made first, because the controller takes it at creation.
    // CreateHandler expects the sender SSRC before the media SSRC, the reverse of this method's
    // order. The wrapper turns the result into the plain disposable that the interface asks for.
    std::unique_ptr<disposable::IDisposable> CreateBitRateControllerForRelay(
        const std::shared_ptr<sdp::SdpMedia>& localSdpMedia, rtp::parsing::RtpSsrc ssrc,
        const parsing::RtcpSenderSsrc& senderSsrc, const std::shared_ptr<IRtcpDestinationOrigin>& origin,
        const std::shared_ptr<Pipeline>& pipeline, const std::shared_ptr<logging::Logger>& logger) override {
        return std::make_unique<disposable::DisposableWrapper<>>(controllers_->CreateBitRateControllerForRelay(
            localSdpMedia, ssrc, controls_, origin, eventHandlers_->CreateHandler(senderSsrc, ssrc, pipeline), logger));
    }

private:
    const std::shared_ptr<const IBitRateControllerFactory> controllers_;
    const std::shared_ptr<const RtcpPipelineBitRateControllerEventHandlerFactory> eventHandlers_;
    // A copy, so the controls passed in for the head need not outlive the call.
    const bitrate::BitRateControlsType controls_;
};

// A sending leg's SSRC statistics and sender-report generators, its NTP times recorded in the leg's
// converter.
class SubscriptionSsrcServices final : public IStreamSubscriptionSsrcRtcpServices {
public:
    SubscriptionSsrcServices(std::shared_ptr<RtcpPipelineHeadFactory::RtpSubscriptionStatisticsManager> rtp,
                             std::shared_ptr<RtcpPipelineHeadFactory::RtcpSubscriptionStatisticsManager> rtcp,
                             std::shared_ptr<const RtcpMessageGeneratorFactory> generators,
                             std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builders,
                             std::shared_ptr<time::INtpTimeStampConverter> ntpTimeStampConverter)
        : rtp_(std::move(rtp)),
          rtcp_(std::move(rtcp)),
          generators_(std::move(generators)),
          builders_(std::move(builders)),
          ntpTimeStampConverter_(std::move(ntpTimeStampConverter)) {}

    // The mirror of OriginSsrcStatistics: media leaves on this leg, so RTP is counted as outgoing,
    // with RTCP again in both directions. The RTP type and key must stay the ones
    // TryCreateMessageGenerator looks up, or it would find nothing.
    std::unique_ptr<disposable::IDisposable> CreateStatisticsIfNotExist(rtp::SubscriptionStreamIdentifier subscription,
                                                                        rtp::parsing::RtpSsrc ssrc) override {
        const rtp::RtpSubscriptionStatisticsLookupKey key{subscription, ssrc};
        auto created = std::make_unique<disposable::DisposableList>();
        if (auto statistics = rtp_->CreateIfNotExist(rtp::StatisticsType::Outgoing, key)) {
            created->AddDisposable(std::move(statistics));
        }
        created->AddDisposable(rtcp_->CreateIfNotExist(rtp::StatisticsType::Outgoing, key));
        created->AddDisposable(rtcp_->CreateIfNotExist(rtp::StatisticsType::Incoming, key));
        return created;
    }

    // Gives the new generator the outgoing RTP statistics object already registered for this
    // subscription and SSRC. Without one it returns false and leaves *generator untouched, so
    // callers must test the result first. The generator argument must not be null, as it is
    // written without a check.
    bool TryCreateMessageGenerator(const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
                                   const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
                                   rtp::SubscriptionStreamIdentifier subscription, rtp::parsing::RtpSsrc ssrc,
                                   const std::shared_ptr<logging::Logger>& logger,
                                   std::shared_ptr<IRtcpMessageGenerator>* generator) override {
        std::shared_ptr<rtp::RtpStatistics> statistics;
        if (!rtp_->TryGetStatistics(rtp::StatisticsType::Outgoing,
                                    rtp::RtpSubscriptionStatisticsLookupKey{subscription, ssrc}, &statistics)) {
            return false;
        }
        *generator = generators_->CreateRtcpMessageGenerator(localSdpMedia, remoteSdpMedia, statistics, ssrc,
                                                             rtp::StatisticsType::Outgoing, builders_,
                                                             ntpTimeStampConverter_, logger);
        return true;
    }

private:
    const std::shared_ptr<RtcpPipelineHeadFactory::RtpSubscriptionStatisticsManager> rtp_;
    const std::shared_ptr<RtcpPipelineHeadFactory::RtcpSubscriptionStatisticsManager> rtcp_;
    const std::shared_ptr<const RtcpMessageGeneratorFactory> generators_;
    // Shared by every head, and so is its one set of SRTCP index counters: two heads may send under one
    // sender SSRC and key (a drawn SSRC that repeats), and a repeated index would reuse the key stream
    // and be dropped by the peer as a replay.
    const std::shared_ptr<RtcpDestinationFactory> destinations_;
    const std::shared_ptr<const parsing::RtcpPacketBuilderFactory> packetBuilders_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builders_;
    const std::shared_ptr<time::INtpTimeStampConverter> ntpTimeStampConverter_;
};

// Keeps two lifetimes apart. The fields are built once and shared by the heads, whereas the last
// TMMBR, the pipeline retriever, the adapters and the statistics handler factory are made anew for
// the head that needs them.
class Factory final : public RtcpPipelineHeadFactory {
public:
    // Members are constructed in the order of their declarations, not of this list, so a field
    // must stay declared below everything its initializer reads. For example, readers_ feeds the
    // two payload converters and destinations_, while messageBuilders_ and receiverReports_ feed
    // responders_. Moving a field above its source would read an unconstructed member. A supplied
    // bitRateControllerFactory takes precedence; when it is null, a BitRateControllerFactory is
    // built from four of the services.
    explicit Factory(const Services& services)
        : services_(services),
          readers_(services.bufferFactory),
          messageBuilders_(std::make_shared<parsing::RtcpMessageBuilderFactory>(services.bufferFactory)),
          pipelineFactory_(std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(services.logger)),
          payloadToMessage_(
              std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers_.GetDecryptedCompoundMessageReader())),
          messageToPayload_(std::make_shared<RtcpMessageToPipelinePayloadConverter>(
              readers_.GetDecryptedCompoundMessageWriter(), services.timeProvider)),
          tagCalculators_(std::make_shared<RtcpAuthenticationTagCalculatorFactory>(services.bufferFactory)),
          keyDerivations_(std::make_shared<rtp::RtpKeyDerivationCalculatorFactory>(services.bufferFactory)),
          cryptographers_(std::make_shared<rtp::RtpPayloadCryptographerFactory>(services.bufferFactory)),
          updaters_(
              std::make_shared<RtcpStatisticsUpdaterFactory>(services.pointFactory, services.rtcpOriginStatistics)),
          receiverReports_(std::make_shared<ReceiverReportGeneratorFactory>(
              services.rtpOriginStatistics, services.rtcpOriginStatistics, services.timeProvider, services.logger)),
          responders_(std::make_shared<SenderReportResponderFactory>(services.timeProvider, messageBuilders_,
                                                                     receiverReports_, services.logger)),
          controllers_(services.bitRateControllerFactory
                           ? services.bitRateControllerFactory
                           : std::make_shared<BitRateControllerFactory>(
                                 services.timeProvider, services.disposableFactory, services.eventHandlerFactory,
                                 services.applicationStatusChangeNotifier)),
          generators_(std::make_shared<RtcpMessageGeneratorFactory>(
              messageBuilders_, services.bufferFactory, services.timeProvider, services.pointFactory, services.logger)),
          destinations_(std::make_shared<RtcpDestinationFactory>(
              pipelineFactory_, payloadToMessage_, messageToPayload_, services.bufferFactory, tagCalculators_,
              keyDerivations_, cryptographers_, readers_.GetIndexWriter(), services.timeProvider, services.logger)),
          packetBuilders_(std::make_shared<parsing::RtcpPacketBuilderFactory>(services.bufferFactory)),
          sharedProducts_{messageBuilders_,  generators_,  receiverReports_, responders_,    messageToPayload_,
                          payloadToMessage_, controllers_, destinations_,    packetBuilders_} {}

    // These are the instances the heads themselves use, so a destination made through them draws
    // on the same SRTCP index counters. The reference is valid while this factory lives.
    const SharedProducts& GetSharedProducts() const override { return sharedProducts_; }

    // Builds the head of a receiving leg. The logger must not be null: its key and key-reduction
    // setting are read here, so that the controllers' "BR" lines carry the leg's key. The head is
    // returned with its initialization future, because setup may still be pending at that point.
    Head CreateOriginPipelineHead(
        const rtp::StreamIdentifier& streamIdentifier, const parsing::RtcpSenderSsrc& senderSsrc,
        const std::shared_ptr<IRtcpDestinationOriginPipelineHeadInitialization>& initialization,
        const std::shared_ptr<IRtcpDestinationOrigin>& origin, const std::shared_ptr<sdp::SdpMedia>& localMedia,
        const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
        const bitrate::BitRateControlsType& controls,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const override {
        // The responder and the controllers' TMMBR share the leg's last request.
        const auto lastTmmbr = std::make_shared<LastTemporaryMaximumMediaStreamBitRateRequestPacket>();
        // Made for each head because lastTmmbr is; one kept as a field would mix the requests of
        // different legs.
        const auto eventHandlers = std::make_shared<RtcpPipelineBitRateControllerEventHandlerFactory>(
            messageBuilders_, lastTmmbr, messageToPayload_,
            std::make_shared<logging::Logger>("BR", logger->GetKey(), logger->IgnoresKeyReduction()));
        // The retriever passed in is new and empty, so its TryGetPipeline reports false until a
        // pipeline has been set.
        const auto head = RtcpDestinationOriginPipelineHead::CreateRtcpDestinationOriginPipelineHead(
            destinations_, CreateStatisticsHandlerFactory(keyLookup, SeriesOf(timeSeriesBuilderFactory)),
            streamIdentifier, senderSsrc, initialization, origin, localMedia, remoteMedia,
            std::make_shared<RtcpPipelineRetriever>(),
            std::make_shared<OriginSsrcStatistics>(services_.rtpOriginStatistics, services_.rtcpOriginStatistics),
            std::make_shared<RelayBitRateControllers>(controllers_, eventHandlers, controls),
            responders_->CreateSenderReportResponder(senderSsrc, keyLookup, lastTmmbr, logger), services_.futureFactory,
            logger);
        return Head{head, head->GetInitializationFuture()};
    }

    // Builds the head of a sending leg. Unlike the origin head, it gets neither bit-rate
    // controllers nor a sender-report responder; its adapter supplies statistics and generators
    // for outgoing messages instead. The generators of this leg are all given the one
    // ntpTimeStampConverter passed in here.
    Head CreateSubscriptionPipelineHead(
        const rtp::SubscriptionStreamIdentifier& subscriptionIdentifier, const parsing::RtcpSenderSsrc& senderSsrc,
        const std::vector<sdp::SdpMediaSsrc>& mediaSsrcs,
        const std::shared_ptr<IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
        const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
        const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
        const std::shared_ptr<sdp::SdpMedia>& localMedia, const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const override {
        // Chosen once and used twice, so the leg's statistics handlers and message generators
        // build their series with the same factory. Plain auto drops the reference that SeriesOf
        // returns and keeps a share of its own.
        const auto series = SeriesOf(timeSeriesBuilderFactory);
        const auto head = RtcpDestinationSubscriptionPipelineHead::CreateRtcpDestinationSubscriptionPipelineHead(
            destinations_, CreateStatisticsHandlerFactory(keyLookup, series), subscriptionIdentifier, senderSsrc,
            mediaSsrcs, initialization, destinationSubscription, sourceSubscription, localMedia, remoteMedia,
            std::make_shared<SubscriptionSsrcServices>(services_.rtpSubscriptionStatistics,
                                                       services_.rtcpSubscriptionStatistics, generators_, series,
                                                       ntpTimeStampConverter),
            services_.futureFactory, logger);
        return Head{head, head->GetInitializationFuture()};
    }

private:
    // One per head: its pipelines count under the leg's key lookup.
    std::shared_ptr<const IRtcpStatisticsHandlerFactory> CreateStatisticsHandlerFactory(
        const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& series) const {
        // The updaters are common to the heads; the series and key lookup are the leg's own.
        // Another leg's keyLookup here would count the traffic under the wrong key.
        return std::make_shared<RtcpStatisticsHandlerFactory>(updaters_, series, keyLookup);
    }

    // A connection's series go to its own registry, which lives on its thread; the services' factory
    // serves callers that have none.
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& SeriesOf(
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& connection) const {
        // The result refers to either the caller's pointer or the stored services, so it must not
        // outlive them. Both operands have to keep the same pointer type: a conversion would
        // create a temporary and leave the returned reference dangling.
        return connection != nullptr ? connection : services_.timeSeriesBuilderFactory;
    }

    // A copy, so the caller's struct may go once Create returns. The per-head methods still read
    // the statistics managers, the future factory and the fallback series factory from it.
    const Services services_;
    const parsing::RtcpMessageReaderFactory readers_;
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory> messageBuilders_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>> pipelineFactory_;
    const std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> payloadToMessage_;
    const std::shared_ptr<RtcpMessageToPipelinePayloadConverter> messageToPayload_;
    const std::shared_ptr<const RtcpAuthenticationTagCalculatorFactory> tagCalculators_;
    const std::shared_ptr<const rtp::RtpKeyDerivationCalculatorFactory> keyDerivations_;
    const std::shared_ptr<const rtp::RtpPayloadCryptographerFactory> cryptographers_;
    const std::shared_ptr<const RtcpStatisticsUpdaterFactory> updaters_;
    const std::shared_ptr<ReceiverReportGeneratorFactory> receiverReports_;
    const std::shared_ptr<const SenderReportResponderFactory> responders_;
    // Not null after construction, whether it came from the services or from the built-in default.
    const std::shared_ptr<const IBitRateControllerFactory> controllers_;
    const std::shared_ptr<const RtcpMessageGeneratorFactory> generators_;
    // Shared by every head, and so is its one set of SRTCP index counters: two heads may send under one
    // sender SSRC and key (a drawn SSRC that repeats), and a repeated index would reuse the key stream
    // and be dropped by the peer as a replay.
    const std::shared_ptr<RtcpDestinationFactory> destinations_;
    const std::shared_ptr<const parsing::RtcpPacketBuilderFactory> packetBuilders_;
    // Declared last so that the pointers it copies are already set; a field that joins it must be
    // declared above.
    const SharedProducts sharedProducts_;
};

}  // namespace

// Factory is local to this file, so outside callers obtain it here. bitRateControllerFactory is
// absent from the test because the constructor has a default for it. The services that serve only
// this default, such as applicationStatusChangeNotifier, are required even when a controller
// factory is supplied. The exception comes before any collaborator is built.
std::shared_ptr<const RtcpPipelineHeadFactory> RtcpPipelineHeadFactory::Create(const Services& services) {
    if (!services.bufferFactory || !services.timeProvider || !services.futureFactory || !services.disposableFactory ||
        !services.eventHandlerFactory || !services.applicationStatusChangeNotifier || !services.pointFactory ||
        !services.timeSeriesBuilderFactory || !services.rtpOriginStatistics || !services.rtpSubscriptionStatistics ||
        !services.rtcpOriginStatistics || !services.rtcpSubscriptionStatistics || !services.logger) {
        throw std::invalid_argument("RtcpPipelineHeadFactory needs every service");
    }
    return std::make_shared<Factory>(services);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
