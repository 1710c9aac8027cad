/*
 * Assembles the chain of filters that an incoming RTP stream's packets pass through, picking the
 * optional stages from the SDP, the DTLS state, the parameter set and the injected collaborators.
 * CreateRtpStreamSourcePipeline adds filters to one builder from top to bottom, and the order of
 * the AddFilter calls is the order of the stages, so moving a call changes what the later stages
 * see. Two helpers append groups that need wiring of their own: the transit delay calculator with
 * its jitter buffer, and the header extension removers. The rollover counters, keychain provider
 * and filters are made anew in each call, while the buffer, payload and statistics objects held by
 * the factory are shared by its pipelines.
 */
#include "Rtp/RtpStreamSourceFactory.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Math/IntervalExponentialMovingAverage.h"
#include "Common/Math/RolloverCounter.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Protocol/Rtp/PayloadTimeStampFromRtpTimeStampFilter.h"
#include "Protocol/Rtp/SdpBasedDecisions.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Rtp/AbsoluteSendTimeHeaderExtensionRemovingFilter.h"
#include "Rtp/AuthenticationTagVerifyingRtpStreamSource.h"
#include "Rtp/DecryptingRtpStreamSource.h"
#include "Rtp/DuplicatePayloadDroppingFilter.h"
#include "Rtp/EmptyRtpPayloadLoggingFilter.h"
#include "Rtp/ExtendedMarkerHeaderExtensionRemovingFilter.h"
#include "Rtp/Fec/FecDecoder.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecMessageReader.h"
#include "Rtp/Fec/FecTransitionLoggingRtpStreamSource.h"
#include "Rtp/HeaderStrippingRtpStreamDestination.h"
#include "Rtp/LostPacketLoggingFilter.h"
#include "Rtp/MissingPacketHandler.h"
#include "Rtp/NackingDetectMissingPacketsFilter.h"
#include "Rtp/NewFrameIdentifyingFilter.h"
#include "Rtp/OutOfOrderPacketLoggingRtpStreamDestination.h"
#include "Rtp/Parsing/ExtendedPayloadBuilderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionReaderFactory.h"
#include "Rtp/PayloadRtpTimeStampRocFilter.h"
#include "Rtp/PayloadSequenceNumberRocFilter.h"
#include "Rtp/PlayoutDelayHeaderExtensionRemovingFilter.h"
#include "Rtp/RedStrippingFilter.h"
#include "Rtp/RtpAuthenticationTagCalculatorFactory.h"
#include "Rtp/RtpAuthenticationTagVerifier.h"
#include "Rtp/RtpHeaderExtensionMapFromSdp.h"
#include "Rtp/RtpJitterUpdateNotificationFilter.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"
#include "Rtp/RtpRolloverCounter.h"
#include "Rtp/RtpStatisticsRecordFactory.h"
#include "Rtp/RtpStreamSourcePipelineParametersFactoryClient.h"
#include "Rtp/SmartJitterBufferFilter.h"
#include "Rtp/StatisticsUpdatingRtpStreamSource.h"
#include "Rtp/StreamOriginFeedingRtpStreamSource.h"
#include "Rtp/TargetTransitDelayCalculatingFilter.h"

#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

using RtpStreamSourceFactoryFlow = IRtpStreamSourceFactory::Flow;

// The NACK filter's settings from the pipeline's parameter set.
NackingDetectMissingPacketsFilter::Parameters NackParameters(const IRtpStreamSourcePipelineParameters& parameters) {
    // The two timeouts and the payload age are handed over as they come from the parameter set.
    // Only the counts change type, since the filter's limits are size_t. Used only for video,
    // where the NACK stage is added.
    NackingDetectMissingPacketsFilter::Parameters nack;
    nack.maxRetransmitPayloadAge = parameters.GetMaxRetransmitPayloadAge();
    nack.initialRetransmitTimeout = parameters.GetInitialRetransmitTimeout();
    nack.retryRetransmitTimeout = parameters.GetRetryRetransmitTimeout();
    nack.maxRetransmitRequestsPerPacket = static_cast<size_t>(parameters.GetMaxRetransmitRequestsPerPacket());
    nack.maxPendingRetransmitRequests = static_cast<size_t>(parameters.GetMaxPendingRetransmitRequests());
    return nack;
}

// The moving average's outlier handling: initial threshold, its growth, damping exponent and the
// samples needed before outliers count.
constexpr double kAverageInitialOutlierThreshold = 3.0;
constexpr double kAverageOutlierThresholdGrowth = 1.2;
constexpr double kAverageOutlierDampingExponent = 0.25;
constexpr uint64_t kAverageMinimumSampleCountForOutliers = 5;

}  // namespace

// Delegates with empty collaborators. The null control packet factory makes the pipeline skip the
// jitter notification filter, and a parameter set that enables the smart jitter buffer fails the
// check in AddSmartJitterBuffer. Use the other constructor when either feature is wanted.
RtpStreamSourceFactory::RtpStreamSourceFactory(std::shared_ptr<memory::BufferFactory> bufferFactory,
                                               std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
                                               std::shared_ptr<const environment::ITimeProvider> timeProvider,
                                               std::shared_ptr<const RtpKeychainFactory> keychainFactory,
                                               std::shared_ptr<StatisticsManager> statisticsManager,
                                               std::shared_ptr<logging::Logger> logger)
    : RtpStreamSourceFactory(std::move(bufferFactory), std::move(payloadFactory), std::move(timeProvider),
                             std::move(keychainFactory), std::move(statisticsManager),
                             std::make_shared<RtpStreamSourcePipelineParametersFactoryClient>(), JitterCollaborators(),
                             std::move(logger)) {}

// Only stores its arguments. The collaborators are not checked here because what is required
// depends on each stream's parameter set, which is first known when a pipeline is created.
RtpStreamSourceFactory::RtpStreamSourceFactory(
    std::shared_ptr<memory::BufferFactory> bufferFactory,
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
    std::shared_ptr<const environment::ITimeProvider> timeProvider,
    std::shared_ptr<const RtpKeychainFactory> keychainFactory, std::shared_ptr<StatisticsManager> statisticsManager,
    std::shared_ptr<const IRtpStreamSourcePipelineParametersFactory> parametersFactory,
    JitterCollaborators jitterCollaborators, std::shared_ptr<logging::Logger> logger)
    : bufferFactory_(std::move(bufferFactory)),
      payloadFactory_(std::move(payloadFactory)),
      timeProvider_(std::move(timeProvider)),
      keychainFactory_(std::move(keychainFactory)),
      statisticsManager_(std::move(statisticsManager)),
      parametersFactory_(std::move(parametersFactory)),
      jitterCollaborators_(std::move(jitterCollaborators)),
      logger_(std::move(logger)) {}

// Results go out through the three pointers. The pipeline and the registration are written at the
// very end, but the keychain setter is written only when DTLS is enabled; otherwise the caller's
// pointer keeps its earlier value, so initialize it to null. The registration carries the jitter
// buffer's event subscription and is an empty list when that buffer is off. The media type
// argument is ignored: the choice for video further down is made from the local SDP.
void RtpStreamSourceFactory::CreateRtpStreamSourcePipeline(
    const StreamIdentifier& streamIdentifier, pipeline::MediaType /*mediaType*/,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const std::shared_ptr<IRtpMessageSourceWithFeedback>& messageSource,
    const std::shared_ptr<sdp::SdpMedia>& streamSdpMedia, const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
    const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
    const std::vector<std::shared_ptr<pipeline::IPayloadFilter2<RtpStreamSourceFactoryFlow>>>& payloadFilters,
    const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<RtpMessageSourceAndSdps::PipelineType>* pipeline,
    std::shared_ptr<RtpKeychainSetter>* keychainSetter, std::unique_ptr<disposable::IDisposable>* registration) const {
    // Combines the factory logger's name with the key and key-reduction setting of the caller's
    // logger, so messages from these filters carry the key of the stream they belong to.
    const auto pipelineLogger =
        std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction());
    // Held in a local for the whole call, because the reference below points into this object and
    // is used down to the NACK stage.
    const auto parametersPointer = parametersFactory_->CreateFromSdp(streamSdpMedia);
    const IRtpStreamSourcePipelineParameters& parameters = *parametersPointer;
    const uint32_t clockRate = parameters.GetClockRate();
    // Collects subscriptions that have to outlive this call. Only AddSmartJitterBuffer puts
    // anything in it.
    auto disposables = std::make_unique<disposable::DisposableList>();
    pipeline::PayloadPipelineBuilder2<RtpStreamSourceFactoryFlow> builder;

    if (dtlsContextRetriever->IsEnabled()) {
        // The rollover counter is shared by the verifying and the decrypting stage, and the
        // keychain provider by both of these and the setter. SRTP does not send the full rollover
        // count, yet both the tag and the decryption depend on it, so two separate counters could
        // drift apart. When the sequence number goes from 65535 to 0, for instance, both stages
        // have to move to the next rollover value together.
        const auto rolloverCounter = std::make_shared<RtpRolloverCounter>();
        const auto keychainProvider = std::make_shared<RtpKeychainProvider>();
        const auto tagCalculator =
            RtpAuthenticationTagCalculatorFactory(bufferFactory_).CreateRtpAuthenticationTagCalculator();
        // The setter tries candidates on a counter of its own: the packet that sets the keychain must
        // still verify, and be taken, in the pipeline's stage.
        *keychainSetter = std::make_shared<RtpKeychainSetter>(
            dtlsContextRetriever,
            std::make_shared<RtpAuthenticationTagVerifier>(std::make_shared<RtpRolloverCounter>(), tagCalculator,
                                                           bufferFactory_),
            keychainProvider, keychainFactory_, pipelineLogger);
        // Verification goes first because the SRTP tag is computed over the encrypted payload:
        // after decryption the bytes would no longer match it. This verifier takes the pipeline's
        // counter, unlike the one given to the setter above.
        builder.AddFilter(std::make_shared<AuthenticationTagVerifyingRtpStreamSource>(
            std::make_shared<RtpAuthenticationTagVerifier>(rolloverCounter, tagCalculator, bufferFactory_),
            keychainProvider, pipelineLogger));
        // Uses the counter and provider of the stage before it, so a packet is decrypted under the
        // same rollover state and keychain source that it was verified with.
        builder.AddFilter(std::make_shared<DecryptingRtpStreamSource>(
            std::make_shared<RtpPayloadCryptographerFactory>(bufferFactory_), rolloverCounter, keychainProvider,
            bufferFactory_, pipelineLogger));
    }
    // Extended only from authenticated packets: a forged one cannot fake a wrap.
    builder.AddFilter(std::make_shared<PayloadSequenceNumberRocFilter>(
        payloadFactory_, std::make_shared<math::RolloverCounter<uint16_t>>()));
    // RTP time stamps are 32 bits wide and wrap: at a clock rate of 90000 that happens after
    // 4294967296 / 90000, about 47722 seconds or a little over 13 hours. The extension has to come
    // before the conversion to media time below, or that time would jump back at each wrap.
    builder.AddFilter(std::make_shared<PayloadRtpTimeStampRocFilter>(
        payloadFactory_, std::make_shared<math::RolloverCounter<uint32_t>>()));
    // The clock rate turns ticks into time: at 90000, a distance of 180000 ticks is two seconds.
    // The same rate goes to the statistics records below, so both read the time stamps on one
    // scale.
    builder.AddFilter(std::make_shared<PayloadTimeStampFromRtpTimeStampFilter>(clockRate, payloadFactory_));
    builder.AddFilter(std::make_shared<HeaderStrippingRtpStreamDestination>(payloadFactory_));
    // Records are kept under this stream's identifier in the manager shared by all pipelines of
    // the factory. The record factory needs the clock rate because RFC 3550 measures interarrival
    // jitter in time stamp units, while arrival is observed in real time.
    builder.AddFilter(std::make_shared<StatisticsUpdatingRtpStreamSource<StreamIdentifier, RtpOriginStatisticsLookupKey,
                                                                         RtpOriginStatisticsLookupKeyHash>>(
        StatisticsType::Incoming, streamIdentifier, std::make_shared<RtpStatisticsRecordFactory>(clockRate),
        statisticsManager_));
    // Optional stage. It gets the same identifier and manager as the statistics stage above, which
    // ties its announcements to this stream's records. With the interval of 500 ms there are at
    // most two announcements a second.
    if (jitterCollaborators_.controlPacketFactory) {
        builder.AddFilter(std::make_shared<RtpJitterUpdateNotificationFilter>(
            kJitterUpdateNotificationInterval, streamIdentifier, jitterCollaborators_.controlPacketFactory,
            statisticsManager_));
    }
    // Turned on per stream by the parameter set. This is the only branch that needs the other
    // collaborators, so a factory without them still serves streams that leave it off.
    if (parameters.IsSmartJitterBufferEnabled()) {
        AddSmartJitterBuffer(parameters, timerFactory, pipelineLogger, &builder, disposables.get());
    }
    // Behind the header stripping (the new-frame filter refuses packets that still count a header)
    // and the statistics, which count duplicates as RFC 3550 does.
    builder.AddFilter(std::make_shared<NewFrameIdentifyingFilter>(messageSource));
    // Placed ahead of the FEC and NACK stages, so these work on a sequence from which repeats have
    // been taken out, such as a retransmission arriving next to its late original.
    builder.AddFilter(std::make_shared<DuplicatePayloadDroppingFilter>(pipelineLogger));
    builder.AddFilter(std::make_shared<OutOfOrderPacketLoggingRtpStreamDestination<RtpStreamSourceFactoryFlow>>(
        network::TrafficDirection::kIncoming, timeProvider_, pipelineLogger));

    // Filled in by the decision calls below, and meaningful only when such a call returns true.
    sdp::SdpRtpPayloadType red = 0;
    sdp::SdpRtpPayloadType fec = 0;
    // Looks at the stream's media alone, whereas the decoder further down also asks the local
    // media. Transitions can therefore be logged for a stream that gets no decoder.
    if (SdpBasedDecisions::ShouldAddTransitionLoggingRtpStreamSource(streamSdpMedia, &red, &fec)) {
        TAVRIN_LOG(pipelineLogger, Info) << "Adding FEC transition logging filter with payload types: RED [" << red
                                         << "], and FEC [" << fec << "]";
        builder.AddFilter(std::make_shared<fec::FecTransitionLoggingRtpStreamSource>(red, fec, pipelineLogger));
    }
    SdpBasedDecisions::PayloadTypes encoded;
    const auto streamRed = sdp::SdpAccessHelper::TryGetPayloadType(streamSdpMedia, pipeline::MediaProtocol::kRed);
    // Both conditions are needed: the set of encoded types tells the filter what it may find
    // inside RED, and the RED payload type tells the reader which packets to unwrap. The optional
    // is dereferenced only in here, where it is known to be set. RTP payload types are 7-bit
    // numbers, 0 to 127, so a valid one fits the uint8_t.
    if (SdpBasedDecisions::TryGetEncodedMediaTypes(streamSdpMedia, &encoded) && streamRed) {
        builder.AddFilter(std::make_shared<RedStrippingFilter<RtpStreamSourceFactoryFlow>>(
            encoded, std::make_shared<fec::RedPayloadReader>(static_cast<uint8_t>(*streamRed)),
            std::make_shared<fec::RedPayloadWriter>(bufferFactory_)));
    }
    // Cleared so that the decision about the decoder starts from zero and does not carry over the
    // numbers found for transition logging.
    red = 0;
    fec = 0;
    // Needs the local media to agree as well. If the stream's media has RED and FEC but the local
    // media lacks them, RED is still stripped above and no decoder is added.
    if (SdpBasedDecisions::ShouldAddFecDecoder(streamSdpMedia, localSdpMedia, &red, &fec)) {
        TAVRIN_LOG(pipelineLogger, Info) << "Adding FEC decoder with payload types: RED [" << red << "], and FEC ["
                                         << fec << "]";
        // The collaborators follow the path of a repair: the header and message readers parse an
        // FEC payload, the factory groups it with the media packets it protects, the recovery
        // rebuilds a missing one using buffers from the shared factory, and the post-processor
        // finishes it. Hold size and pending capacity are the decoder's own defaults, not values
        // from the parameter set.
        builder.AddFilter(std::make_shared<fec::FecDecoder>(
            red, fec, fec::FecDecoder::kDefaultMaxHoldSize,
            std::make_shared<fec::FecPayloadWithAssociatePayloadsFactory>(
                std::make_shared<fec::FecMessageReader>(std::make_shared<fec::FecHeaderReader>())),
            std::make_shared<fec::FecBasedPacketRecovery>(
                std::make_shared<fec::PayloadRecoveryCacheBuilder>(bufferFactory_)),
            std::make_shared<fec::RecoveredPayloadPostProcessor>(), fec::FecDecoder::kDefaultPendingFecPayloadCapacity,
            pipelineLogger));
    }
    AddHeaderExtensionRemoval(remoteSdpMedia, pipelineLogger, &builder);

    // Retransmissions are requested for video only; other media go on without this stage. Standing
    // behind the FEC decoder, it looks for gaps after recovery has had its turn. The local media
    // and its media line value must not be null here, as both are dereferenced. The handler gets
    // the message source, which is the way back to the sender.
    if (localSdpMedia->GetMediaLineValue()->GetMediaType() == sdp::SdpMediaValueType::kVideo) {
        builder.AddFilter(std::make_shared<NackingDetectMissingPacketsFilter>(
            NackParameters(parameters), timeProvider_,
            std::make_shared<MissingPacketHandler>(messageSource, pipelineLogger), pipelineLogger, timerFactory));
    }
    // Behind both repair stages, so what it logs as lost is judged on the sequence they pass on,
    // not on the one that arrived from the network.
    builder.AddFilter(std::make_shared<LostPacketLoggingFilter<RtpStreamSourceFactoryFlow>>(
        network::TrafficDirection::kIncoming, pipelineLogger));
    builder.AddFilter(std::make_shared<EmptyRtpPayloadLoggingFilter<RtpStreamSourceFactoryFlow>>(
        pipelineLogger, timeProvider_, "Rtp Source Pipeline"));
    // The same message source that feeds the new-frame filter and the missing packet handler also
    // receives the finished packets here.
    builder.AddFilter(std::make_shared<StreamOriginFeedingRtpStreamSource<>>(messageSource));
    // Added in the order given. They stand behind the publication above, so they cannot change
    // what the stream origin stage gets to see first. An empty vector adds nothing.
    for (const auto& filter : payloadFilters) {
        builder.AddFilter(filter);
    }
    *pipeline = builder.BuildPayloadPipeline();
    *registration = std::move(disposables);
}

// Creates the calculator and the buffer, connects them through an event and appends them as a
// pair. The calculator works out a target transit delay from passing packets, and its event
// carries each new target to SetTargetTransitDelay on the buffer. The builder and the disposables
// are borrowed from the caller and must not be null; the subscription belongs to the disposables
// afterwards.
void RtpStreamSourceFactory::AddSmartJitterBuffer(
    const IRtpStreamSourcePipelineParameters& parameters, const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<logging::Logger>& logger,
    pipeline::PayloadPipelineBuilder2<RtpStreamSourceFactoryFlow>* builder,
    disposable::DisposableList* disposables) const {
    using std::chrono::microseconds;
    const auto& collaborators = jitterCollaborators_;
    // Runs before either filter is made, so the builder never gets one half of the pair. The time
    // series factory is left out on purpose: it may be null and is handed on to the statistics as
    // it is.
    TAVRIN_CHECK(collaborators.eventHandlerFactory && collaborators.pointFactory &&
                     collaborators.rollingExtremumFactory && timerFactory,
                 "The smart jitter buffer needs its event handler, point and rolling-extremum factories and a timer "
                 "factory");
    // Combines a rolling minimum of the transit delay with an exponential moving average, each
    // with its own alpha. Both work on long long samples, and the time settings are passed as
    // microseconds; keep the units equal when adding a setting. The minimum change and minimum
    // update interval limit how readily a new target is raised.
    const auto calculator = std::make_shared<TargetTransitDelayCalculatingFilter>(
        collaborators.rollingExtremumFactory->CreateRollingMinimum<long long>(
            parameters.GetTargetTransitDelayMinimumAlpha()),
        std::make_shared<math::IntervalExponentialMovingAverage<long long>>(
            kAverageInitialOutlierThreshold, kAverageOutlierThresholdGrowth, kAverageOutlierDampingExponent,
            kAverageMinimumSampleCountForOutliers, parameters.GetTargetTransitDelayAverageAlpha(),
            microseconds(parameters.GetTargetTransitDelayAverageInterval())),
        microseconds(parameters.GetTargetTransitDelayMinimumChangeForUpdate()),
        parameters.GetTargetTransitDelayJitterMultiplier(),
        microseconds(parameters.GetTargetTransitDelayMinimumUpdateInterval()), collaborators.eventHandlerFactory);
    // The buffer takes two timer factories, and the same one serves for both. The minimum and
    // maximum delay come from the parameter set in microseconds, like the calculator's settings.
    const auto jitterBuffer = std::make_shared<SmartJitterBufferFilter>(
        timeProvider_, timerFactory, timerFactory,
        std::make_shared<SmartJitterBufferFilterStatistics>(timeProvider_, collaborators.pointFactory,
                                                            collaborators.rollingExtremumFactory,
                                                            collaborators.timeSeriesBuilderFactory),
        logger, microseconds(parameters.GetSmartJitterBufferMinimumDelayDuration()),
        microseconds(parameters.GetSmartJitterBufferMaximumDelayDuration()));
    // Weak: the listener goes once the jitter buffer is gone.
    disposables->AddDisposable(calculator->GetTargetTransitDelayEvent()->AddListener(
        TargetTransitDelayCalculatingFilter::Event::CreateEventListener(
            &SmartJitterBufferFilter::SetTargetTransitDelay, std::weak_ptr<SmartJitterBufferFilter>(jitterBuffer)),
        "SmartJitterBufferFilter"));
    // The calculator must come first so that it sees packets before the buffer holds them back.
    // Behind the buffer, the transit delay it measures would include the delay that it sets
    // itself.
    builder->AddFilter(calculator);
    builder->AddFilter(jitterBuffer);
}

// Adds between zero and three filters, one for each of the three extension types that the remote
// media negotiated. The types are first gathered in one list, which then goes to whichever filter
// is added first.
void RtpStreamSourceFactory::AddHeaderExtensionRemoval(
    const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia, const std::shared_ptr<logging::Logger>& logger,
    pipeline::PayloadPipelineBuilder2<RtpStreamSourceFactoryFlow>* builder) const {
    using sdp::HeaderExtensionElementDataType;
    const bool absoluteSendTime =
        RtpHeaderExtensionMapFromSdp::IsNegotiated(remoteSdpMedia, HeaderExtensionElementDataType::kAbsoluteSendTime);
    const bool playoutDelay =
        RtpHeaderExtensionMapFromSdp::IsNegotiated(remoteSdpMedia, HeaderExtensionElementDataType::kPlayoutDelay);
    const bool extMarker =
        RtpHeaderExtensionMapFromSdp::IsNegotiated(remoteSdpMedia, HeaderExtensionElementDataType::kExtMarker);
    // With nothing to remove, the stream gets no extra stage and no map, reader or builders are
    // made. Past this point the list of removed types has at least one entry.
    if (!absoluteSendTime && !playoutDelay && !extMarker) {
        return;
    }
    // Made once from the remote media and shared by the filters below, so they agree on which
    // extension id stands for which element.
    const auto map = RtpHeaderExtensionMapFromSdp::Create(remoteSdpMedia);
    const auto reader = parsing::RtpHeaderExtensionReaderFactory(map).GetHeaderExtensionReader();
    const auto payloadBuilders =
        std::make_shared<parsing::ExtendedPayloadBuilderFactory>(bufferFactory_, parsing::RtpHeaderExtensionWriter());
    // The first of the filters takes out the elements of all of them, in one read and one rebuild of
    // each packet; those behind it are given none and pass packets on.
    std::vector<HeaderExtensionElementDataType> removed;
    // Hands over the gathered types and leaves the list empty, so only the first call returns any.
    // With send time and marker negotiated, the send time filter gets both types and the marker
    // filter gets an empty list.
    const auto takeRemoved = [&removed] { return std::exchange(removed, {}); };
    for (const auto& negotiated : {std::make_pair(absoluteSendTime, HeaderExtensionElementDataType::kAbsoluteSendTime),
                                   std::make_pair(playoutDelay, HeaderExtensionElementDataType::kPlayoutDelay),
                                   std::make_pair(extMarker, HeaderExtensionElementDataType::kExtMarker)}) {
        if (negotiated.first) {
            removed.push_back(negotiated.second);
        }
    }
    // The order of these three blocks decides which filter does the removal for all. This one
    // takes the logger where the other two take the shared reader.
    if (absoluteSendTime) {
        builder->AddFilter(std::make_shared<AbsoluteSendTimeHeaderExtensionRemovingFilter>(payloadBuilders, logger, map,
                                                                                           takeRemoved()));
    }
    // Does the whole removal when send time is not negotiated: with playout delay and marker
    // present, it receives both types and the marker filter below receives none.
    if (playoutDelay) {
        builder->AddFilter(
            std::make_shared<PlayoutDelayHeaderExtensionRemovingFilter>(payloadBuilders, reader, map, takeRemoved()));
    }
    if (extMarker) {
        builder->AddFilter(
            std::make_shared<ExtendedMarkerHeaderExtensionRemovingFilter>(payloadBuilders, reader, map, takeRemoved()));
    }
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
