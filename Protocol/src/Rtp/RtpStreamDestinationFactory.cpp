/*
 * Builds the chain of filters that an outgoing RTP stream passes through on its way to a socket or
 * an in-process source. Two entry points prepare the ends of the chain and hand over to one common
 * method, which compares the stream's media description with the connection's local and remote
 * ones to choose the stages between. That method gathers the stages for before and after packet
 * assembly in two lists, adds up the bytes they may add, and only then makes the assembly stage,
 * which needs that sum. Stages of one chain work together through shared objects such as the
 * roll-over counter, the keychain and the last RED conversion. The factory keeps nothing of a
 * finished chain; what chains have in common are the collaborators passed to the constructor.
 */
#include "Rtp/RtpStreamDestinationFactory.h"

#include "Common/Environment/OverrideUtilities.h"
#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/FullFrameThroughputLoggingPayloadFilter.h"
#include "Pipeline/LeakyBucketFilterFactory.h"
#include "Pipeline/MediaDataBufferTypeEnsuringFilter.h"
#include "Pipeline/PayloadLoggingFilter.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/Threading/SingleThreadAssertingFilter.h"
#include "Protocol/Rtp/DepaddingRtpStreamDestination.h"
#include "Protocol/Rtp/Fec/FecUtilities.h"
#include "Protocol/Rtp/SdpBasedDecisions.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Protocol/Sdp/SdpCandidateAttributeComponentIdType.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpXLeakyBucketAttributeValue.h"
#include "Protocol/Stun/ActiveStunConnectionProvider.h"
#include "Rtp/AbsoluteSendTimeStampingFilter.h"
#include "Rtp/AuthenticationTaggingRtpStreamDestination.h"
#include "Rtp/EmptyRtpPayloadLoggingFilter.h"
#include "Rtp/ExtendedMarkerHeaderExtensionAddingFilter.h"
#include "Rtp/Fec/FecEncoder.h"
#include "Rtp/Fec/FecRemovalFilter.h"
#include "Rtp/InactiveStunConnectionPacketDroppingFilter.h"
#include "Rtp/LostPacketLoggingFilter.h"
#include "Rtp/NullDtlsContextRetriever.h"
#include "Rtp/OutOfOrderPacketLoggingRtpStreamDestination.h"
#include "Rtp/Parsing/ExtendedPayloadBuilderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionReaderFactory.h"
#include "Rtp/Parsing/RtpMessageWriterFactory.h"
#include "Rtp/PayloadLookbackCacheFilter.h"
#include "Rtp/PayloadSequenceNumberToHeaderExtensionFilter.h"
#include "Rtp/PayloadTypeMappingFilter.h"
#include "Rtp/PlayoutDelayHeaderExtensionAddingFilter.h"
#include "Rtp/RateLimitedPlayoutDelayUpdateStrategy.h"
#include "Rtp/RedConversionFilter.h"
#include "Rtp/RedStrippingFilter.h"
#include "Rtp/RolloverCounterUpdatingRtpStreamDestination.h"
#include "Rtp/RtpAuthenticationTagCalculatorFactory.h"
#include "Rtp/RtpHeaderExtensionMapFromSdp.h"
#include "Rtp/RtpKeychain.h"
#include "Rtp/RtpPacketAssemblingFilter.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"
#include "Rtp/RtpRolloverCounter.h"
#include "Rtp/RtpStatisticsRecordFactory.h"
#include "Rtp/SocketSendingRtpStreamDestination.h"
#include "Rtp/SsrcMappingRtpStreamDestination.h"
#include "Rtp/StatisticsUpdatingRtpStreamSource.h"
#include "Rtp/StreamOriginFeedingRtpStreamSource.h"
#include "Rtp/UndeterminedDtlsContextPacketDroppingFilter.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

using Flow = RtpStreamDestinationFactory::Flow;
using Filter = pipeline::IPayloadFilter2<Flow>;
using sdp::HeaderExtensionElementDataType;

// Values of the playout-delay update strategy: start, most change per second, most per update.
constexpr std::chrono::milliseconds kPlayoutDelayInitialValue{50};
// At 15 ms per second, going from the initial 50 ms to a target of 200 ms takes at least (200 -
// 50) / 15 = 10 seconds.
constexpr std::chrono::milliseconds kPlayoutDelayChangePerSecond{15};
constexpr std::chrono::milliseconds kPlayoutDelayChangePerUpdate{50};

// Filters can only print into a stream, so the text is collected in a local one to be placed
// inside a longer log line.
std::string Printed(const Filter& filter) {
    std::ostringstream stream;
    filter.Print(&stream);
    return stream.str();
}

// Counts only the FEC packets of the stream.
std::shared_ptr<Filter> FecByteCounter(const ByteCountStatisticUpdatingRtpStreamSourceFactory& factory,
                                       const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& series,
                                       sdp::SdpRtpPayloadType red, sdp::SdpRtpPayloadType fec) {
    // The predicate is stored in the filter and runs long after this call has returned, so both
    // payload types are captured by value; references to the parameters would dangle.
    return factory.CreateByteCountStatisticUpdatingRtpStreamSource<Flow>(
        RtpByteCountStatisticsSeriesNameType::FecBytesSent, series, [red, fec](pipeline::PayloadContainer& container) {
            // The payload is dereferenced without a test, so a container that gets this far must
            // hold one.
            return fec::FecUtilities::IsFecPacket(*container.payload, red, fec);
        });
}

}  // namespace

// The pointers are taken by value and moved into const members, so a factory's collaborators stay
// the same for its lifetime. None is tested for null here; a missing one shows up only when a
// pipeline is built.
RtpStreamDestinationFactory::RtpStreamDestinationFactory(
    std::shared_ptr<memory::BufferFactory> bufferFactory,
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
    std::shared_ptr<const RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory,
    std::shared_ptr<StatisticsManager> statisticsManager,
    std::shared_ptr<const environment::ITimeProvider> timeProvider,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
    std::shared_ptr<const statistics::PointFactory> pointFactory,
    std::shared_ptr<const fec::FecEncodingStrategyFactory> fecEncodingStrategyFactory,
    std::shared_ptr<const ByteCountStatisticUpdatingRtpStreamSourceFactory> byteCountFactory,
    std::shared_ptr<const FrameCountingFilterFactory> frameCountingFilterFactory,
    std::shared_ptr<logging::Logger> logger)
    : bufferFactory_(std::move(bufferFactory)),
      payloadFactory_(std::move(payloadFactory)),
      keyDerivationCalculatorFactory_(std::move(keyDerivationCalculatorFactory)),
      statisticsManager_(std::move(statisticsManager)),
      timeProvider_(std::move(timeProvider)),
      disposableFactory_(std::move(disposableFactory)),
      pointFactory_(std::move(pointFactory)),
      fecEncodingStrategyFactory_(std::move(fecEncodingStrategyFactory)),
      byteCountFactory_(std::move(byteCountFactory)),
      frameCountingFilterFactory_(std::move(frameCountingFilterFactory)),
      logger_(std::move(logger)) {}

// Combines two loggers: the name comes from the factory's own, the key and the key-reduction
// setting from the caller's. Log lines therefore appear under the factory's name but stay tied to
// the caller's key. Both loggers must be non-null.
std::shared_ptr<logging::Logger> RtpStreamDestinationFactory::DeriveLogger(
    const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction());
}

// Serves the re-wrapping after a payload-type change. The last RED conversion of a chain is made
// separately in CreateRtpStreamDestinationPipeline, because it needs one more constructor argument
// and its concrete type.
std::shared_ptr<Filter> RtpStreamDestinationFactory::CreateRedConversionFilter(
    const std::unordered_set<sdp::SdpRtpPayloadType>& payloadTypes, sdp::SdpRtpPayloadType redPayloadType) const {
    return std::make_shared<RedConversionFilter>(payloadTypes, std::make_shared<fec::RedPayloadReader>(redPayloadType),
                                                 std::make_shared<fec::RedPayloadWriter>(bufferFactory_));
}

// Null is a normal result: it means that no readable value was found, and the caller then leaves
// pacing out. The timer factory is checked only once a value has been found, so callers may pass
// null when no leaky bucket is described.
std::shared_ptr<pipeline::IPayloadFilter2<RtpStreamDestinationFactory::Flow>>
RtpStreamDestinationFactory::CreateLeakyBucketFilter(const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
                                                     const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                                     const std::shared_ptr<logging::Logger>& logger) const {
    // The section's own line, else its session's while that description is still held.
    constexpr auto kType = sdp::SdpAttributeValueType::kXLeakyBucket;
    // Typed as the common interface so that it can point to either the media section or the
    // session description.
    std::shared_ptr<sdp::ISdpHasLineValue> holder = localSdpMedia;
    // The presence of the line decides, not whether its value can be read: a section with an
    // unreadable line gets no bucket, even if its session has a good one.
    if (!localSdpMedia->ContainsAttributeLines(kType)) {
        // The parent is held weakly. Locking it keeps the session alive while its value is read,
        // and yields null if it is already gone, which the next condition tests before using the
        // holder.
        holder = localSdpMedia->GetParentSdp().lock();
    }
    std::shared_ptr<sdp::SdpXLeakyBucketAttributeValue> value;
    if (holder == nullptr || !sdp::SdpAccessHelper::TryGetAttributeValueFromSdp(holder, kType, &value)) {
        return nullptr;
    }
    TAVRIN_CHECK(timerFactory != nullptr, "A leaky bucket needs a timer factory");
    const auto bucketLogger = DeriveLogger(logger);
    // Turns the optional type the getters return into a std::optional of the same element type,
    // with empty staying empty. The decay removes the reference and const that dereferencing
    // brings, since std::optional cannot hold a reference.
    const auto toStd = [](const auto& optional) {
        using T = std::decay_t<decltype(*optional)>;
        return optional ? std::optional<T>(*optional) : std::nullopt;
    };
    pipeline::LeakyBucketOptions options;
    // The value from the description is passed as the default, and it is empty when the attribute
    // does not give the interval. The count below is handled the same way.
    options.forcedEmissionInterval = environment::OverrideUtilities::GetOverrideOrDefault<std::chrono::milliseconds>(
        "TAVRIN_FORCED_EMISSION_INTERVAL_OVERRIDE", toStd(value->GetForcedEmissionInterval()), bucketLogger);
    options.forcedEmissionCount = environment::OverrideUtilities::GetOverrideOrDefault<unsigned long>(
        "TAVRIN_FORCED_EMISSION_COUNT_OVERRIDE", toStd(value->GetForcedEmissionCount()), bucketLogger);
    return pipeline::LeakyBucketFilterFactory::CreateLeakyBucketFilter(timeProvider_, timerFactory, bucketLogger,
                                                                       options);
}

// Adds what only a network connection needs: guards at the front, optional pacing and the socket
// stage at the back. The order at the back is bucket, socket, then the caller's tail filters, so
// those see a packet only after the socket stage has handled it.
void RtpStreamDestinationFactory::CreateSocketEndingRtpStreamDestinationPipeline(
    const SubscriptionStreamIdentifier& identifier, const parsing::RtpSsrc& streamSsrc,
    const parsing::RtpSsrc& outgoingSsrc, const std::shared_ptr<sdp::SdpMedia>& localStreamMedia,
    const std::shared_ptr<sdp::SdpMedia>& localSdpMedia, const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<network::ISocketManager>& socketManager,
    const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy, const Filters& tailFilters,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<Pipeline>* pipeline) const {
    const auto pipelineLogger = DeriveLogger(logger);
    const auto leakyBucket = CreateLeakyBucketFilter(localSdpMedia, timerFactory, logger);
    const auto iceLogger = DeriveLogger(logger);
    // Component 1 is the RTP component in ICE. The guard at the front and the socket stage at the
    // back share this one provider, so both rely on the same selection strategy for the connection
    // in use.
    const auto provider = std::make_shared<stun::ActiveStunConnectionProvider>(
        sdp::SdpCandidateAttributeComponentIdType(1), selectionStrategy, iceLogger);
    // Stands at the very front so that a packet dropped for want of a connection is not counted,
    // numbered, protected by FEC or copied.
    Filters head = {std::make_shared<InactiveStunConnectionPacketDroppingFilter<Flow>>(provider, iceLogger)};
    // The common method asks the retriever the same question to decide on a keychain, so this
    // guard and the encryption are present or absent together.
    if (dtlsContextRetriever->IsEnabled()) {
        // Packets of a protected stream stop here, before any copy, until its keys are known.
        head.push_back(
            std::make_shared<UndeterminedDtlsContextPacketDroppingFilter>(dtlsContextRetriever, pipelineLogger));
    }
    Filters tail;
    // Being in the tail, the bucket comes behind the look-back cache, which therefore sees a
    // packet before any pacing delay. The common method reserves no buffer room for head or tail
    // filters, so a stage added here has to manage without it.
    if (leakyBucket) {
        tail.push_back(leakyBucket);
    }
    tail.push_back(std::make_shared<SocketSendingRtpStreamDestination>(socketManager, provider, iceLogger));
    tail.insert(tail.end(), tailFilters.begin(), tailFilters.end());
    CreateRtpStreamDestinationPipeline(identifier, streamSsrc, outgoingSsrc, localStreamMedia, localSdpMedia,
                                       remoteSdpMedia, timeSeriesBuilderFactory, dtlsContextRetriever, head, tail,
                                       pipelineLogger, pipeline);
}

// No connection has to come up first, so the head is empty. Nothing is paced either: a leaky
// bucket line in the local section has no effect on this path, and no timer factory is asked for.
void RtpStreamDestinationFactory::CreateStreamEndingRtpStreamDestinationPipeline(
    const std::shared_ptr<IRtpMessageSource>& messageSource, const SubscriptionStreamIdentifier& identifier,
    const parsing::RtpSsrc& streamSsrc, const parsing::RtpSsrc& outgoingSsrc,
    const std::shared_ptr<sdp::SdpMedia>& localStreamMedia, const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
    const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<Pipeline>* pipeline) const {
    const auto pipelineLogger = DeriveLogger(logger);
    const Filters tail = {std::make_shared<StreamOriginFeedingRtpStreamSource<Flow>>(messageSource)};
    CreateRtpStreamDestinationPipeline(
        identifier, streamSsrc, outgoingSsrc, localStreamMedia, localSdpMedia, remoteSdpMedia, timeSeriesBuilderFactory,
        std::make_shared<NullDtlsContextRetriever>(), {}, tail, pipelineLogger, pipeline);
}

// Stages are pushed in the order packets meet them, so moving a block changes what the later
// stages see. Each optional stage depends on a decision drawn from the descriptions; all three of
// these and the retriever are dereferenced and must be non-null. The assembly stage is created
// last although it sits in the middle, because its buffer reserve depends on the stages on both
// sides.
void RtpStreamDestinationFactory::CreateRtpStreamDestinationPipeline(
    const SubscriptionStreamIdentifier& identifier, const parsing::RtpSsrc& streamSsrc,
    const parsing::RtpSsrc& outgoingSsrc, const std::shared_ptr<sdp::SdpMedia>& localStreamMedia,
    const std::shared_ptr<sdp::SdpMedia>& localSdpMedia, const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever, const Filters& headFilters,
    const Filters& tailFilters, const std::shared_ptr<logging::Logger>& logger,
    std::shared_ptr<Pipeline>* pipeline) const {
    const uint32_t ssrc = outgoingSsrc.GetValue();
    const auto mediaType = localSdpMedia->GetMediaLineValue()->GetMediaType();
    // For any other kind of media both flags are false: the stream gets no frame counters, no
    // payload log and no look-back cache, but the rest of the chain still applies.
    const bool video = mediaType == sdp::SdpMediaValueType::kVideo;
    const bool audio = mediaType == sdp::SdpMediaValueType::kAudio;
    const auto& series = timeSeriesBuilderFactory;
    // One map, taken from the local section, serves both the reader and the stages that write
    // elements, so the ids read and the ids written agree.
    const auto extensionMap = RtpHeaderExtensionMapFromSdp::Create(localSdpMedia);
    const auto headerExtensionReader =
        parsing::RtpHeaderExtensionReaderFactory(extensionMap).GetHeaderExtensionReader();
    const auto extendedPayloadBuilderFactory =
        std::make_shared<parsing::ExtendedPayloadBuilderFactory>(bufferFactory_, parsing::RtpHeaderExtensionWriter());
    // Shared by the stage that advances it and the assembly line, which needs the count for SRTP.
    // Two separate counters would drift apart at the first wrap.
    const auto rolloverCounter = std::make_shared<RtpRolloverCounter>(0);
    // The header-extension stages and the assembly line work on Buffer2 data; a payload made with an
    // IBuffer (an encoder's packetizer) gets a Buffer2 over the same bytes before each of them.
    const auto toBuffer2 = std::make_shared<pipeline::MediaDataBufferTypeEnsuringFilter<memory::Buffer2, Flow>>(
        bufferFactory_, payloadFactory_);

    // Everything up to the assembly line; the stages behind it go to `after`.
    Filters before;
    // The asserter is new for each pipeline, so different pipelines may run on different threads,
    // while the packets of one are expected on a single thread.
    before.push_back(std::make_shared<pipeline::threading::SingleThreadAssertingFilter<Flow>>(
        std::make_shared<tavrin::threading::ThreadAsserter>(), std::vector<std::string>{"rtp", "destination"}));
    if (video) {
        if (series) {
            before.push_back(frameCountingFilterFactory_->CreateVideoFrameCountingFilter<Flow>(series));
            before.push_back(frameCountingFilterFactory_->CreateVideoKeyFrameCountingFilter<Flow>(series));
        }
        // A video frame can span many packets, so only those with a fragment marker or at the end
        // of a frame are logged. The audio log below has no such condition.
        before.push_back(std::make_shared<pipeline::PayloadLoggingFilter<Flow>>(
            "destination video pipeline", logger, [](const std::shared_ptr<pipeline::Payload>& payload) {
                return payload->GetFragMarker() != 0 ||
                       payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
            }));
    } else if (audio) {
        if (series) {
            before.push_back(frameCountingFilterFactory_->CreateAudioFrameCountingFilter<Flow>(series));
        }
        before.push_back(std::make_shared<pipeline::PayloadLoggingFilter<Flow>>("destination audio pipeline", logger));
    }
    // Counted ahead of the FEC encoders, so FEC packets created further down are not part of this
    // figure; they have a series of their own.
    if (series) {
        before.push_back(byteCountFactory_->CreateByteCountStatisticUpdatingRtpStreamSource<Flow>(
            RtpByteCountStatisticsSeriesNameType::MediaBytesSent, series));
    }
    // Order and loss are examined before the stages that remove or add FEC packets. A gap reported
    // here was therefore already present on arrival, or came from a head filter that dropped
    // packets, and is not a result of FEC handling.
    before.push_back(std::make_shared<OutOfOrderPacketLoggingRtpStreamDestination<Flow>>(
        network::TrafficDirection::kOutgoing, timeProvider_, logger));
    before.push_back(std::make_shared<LostPacketLoggingFilter<Flow>>(network::TrafficDirection::kOutgoing, logger));
    // SRTP mixes the SSRC into the initialization vector, and the receiver takes it from the
    // packet header, so the rewrite must come before encryption.
    before.push_back(std::make_shared<SsrcMappingRtpStreamDestination>(streamSsrc.GetValue(), ssrc));

    // Captures the logger by reference, which holds because the lambda is called only while this
    // method runs.
    const auto logCreated = [&logger, ssrc](const Filter& filter) {
        TAVRIN_LOG(logger, Info) << "Created [" << Printed(filter) << "] for outgoing SSRC [" << ssrc << "]";
    };
    SdpBasedDecisions::PayloadTypeMapping mapping;
    if (SdpBasedDecisions::TryGetPayloadTypeMappingIfDifferent(localStreamMedia, localSdpMedia, &mapping)) {
        sdp::SdpRtpPayloadType streamRed = 0;
        sdp::SdpRtpPayloadType localRed = 0;
        SdpBasedDecisions::PayloadTypes streamTypes;
        SdpBasedDecisions::PayloadTypes localTypes;
        // RED is taken off before the numbers change and put back on under the connection's numbers.
        const bool rewrapRed = SdpBasedDecisions::ShouldAddDestinationRedRemovalFilter(
            localStreamMedia, localSdpMedia, remoteSdpMedia, &streamRed, &localRed, &streamTypes, &localTypes);
        // RED keeps the inner payload type in a header inside the payload, where changing the
        // packet's own type does not reach it. Suppose the stream uses RED 100 around 96 and the
        // connection RED 110 around 98: stripping gives plain 96, the mapping makes it 98, and the
        // conversion wraps it as 110 around 98.
        if (rewrapRed) {
            before.push_back(std::make_shared<RedStrippingFilter<Flow>>(
                streamTypes, std::make_shared<fec::RedPayloadReader>(static_cast<uint8_t>(streamRed)),
                std::make_shared<fec::RedPayloadWriter>(bufferFactory_)));
            logCreated(*before.back());
        }
        before.push_back(std::make_shared<PayloadTypeMappingFilter>(std::move(mapping), payloadFactory_));
        logCreated(*before.back());
        if (rewrapRed) {
            before.push_back(CreateRedConversionFilter(localTypes, localRed));
            logCreated(*before.back());
        }
    }
    {
        // Each decision has its own block and fresh variables, so payload types found for one
        // cannot slip into the next.
        SdpBasedDecisions::PayloadTypes encoded;
        sdp::SdpRtpPayloadType red = 0;
        sdp::SdpRtpPayloadType fec = 0;
        if (SdpBasedDecisions::ShouldAddFecRemovalFilter(localStreamMedia, localSdpMedia, remoteSdpMedia, &encoded,
                                                         &red, &fec)) {
            // Each optional block adds the conversion itself, because it cannot count on an
            // earlier block having been added. The same object thus stands at several places in
            // the chain and must not keep state tied to one of them.
            before.push_back(toBuffer2);
            // Taking out FEC packets leaves holes in the numbering: media 10 and 11, FEC 12, media
            // 13 becomes 10, 11, 13. The reader gives the filter access to header extensions,
            // where the origin's own number travels.
            before.push_back(
                std::make_shared<fec::FecRemovalFilter>(std::move(encoded), red, fec, headerExtensionReader));
            TAVRIN_LOG(logger, Info) << "Created FEC removal filter for outgoing SSRC [" << ssrc << "]";
        }
    }
    // The header-extension stages come before the FEC encoders because FEC data is computed from
    // the packets; an element changed afterwards would no longer match it.
    if (RtpHeaderExtensionMapFromSdp::IsNegotiated(localSdpMedia, HeaderExtensionElementDataType::kAbsoluteSendTime)) {
        before.push_back(toBuffer2);
        before.push_back(std::make_shared<AbsoluteSendTimeStampingFilter<Flow>>(
            timeProvider_, extendedPayloadBuilderFactory, logger, extensionMap));
    }
    std::shared_ptr<const sdp::Interval> playoutDelay;
    // The element is added only if the extension is negotiated and the description also gives a
    // delay. The pointer is tested as well as the result of the lookup, since it is dereferenced
    // below.
    if (RtpHeaderExtensionMapFromSdp::IsNegotiated(localSdpMedia, HeaderExtensionElementDataType::kPlayoutDelay) &&
        sdp::SdpAccessHelper::TryGetInterval(localSdpMedia, sdp::SdpAttributeValueType::kXPlayoutDelay,
                                             &playoutDelay) &&
        playoutDelay) {
        const auto strategy = std::make_shared<RateLimitedPlayoutDelayUpdateStrategy>(
            kPlayoutDelayInitialValue, kPlayoutDelayChangePerSecond, kPlayoutDelayChangePerUpdate);
        strategy->SetTargetValue(playoutDelay->interval);
        before.push_back(toBuffer2);
        // Without a maximum, the target serves as the maximum too: an interval of 100 alone gives
        // 100 and 100, while 100 with a maximum of 400 gives 100 and 400.
        before.push_back(std::make_shared<PlayoutDelayHeaderExtensionAddingFilter>(
            strategy, playoutDelay->maxInterval.value_or(playoutDelay->interval), extendedPayloadBuilderFactory,
            headerExtensionReader, extensionMap));
        TAVRIN_LOG(logger, Debug) << "Inserting playout delay RTP header extension for outgoing SSRC [" << ssrc << "]";
    }
    if (RtpHeaderExtensionMapFromSdp::IsNegotiated(localSdpMedia, HeaderExtensionElementDataType::kExtMarker)) {
        before.push_back(toBuffer2);
        before.push_back(std::make_shared<ExtendedMarkerHeaderExtensionAddingFilter>(
            extendedPayloadBuilderFactory, headerExtensionReader, extensionMap));
        TAVRIN_LOG(logger, Debug) << "Inserting extended marker RTP header extension for outgoing SSRC [" << ssrc
                                  << "]";
    }
    before.push_back(
        std::make_shared<EmptyRtpPayloadLoggingFilter<Flow>>(logger, timeProvider_, "Rtp Destination Pipeline"));
    // Placed ahead of the FEC encoders, so that these work on packets already stripped of padding.
    before.push_back(std::make_shared<DepaddingRtpStreamDestination<Flow>>(logger));

    // Written whether or not an FEC stage follows, so that the decisions below can be traced back
    // to the descriptions they were made from.
    TAVRIN_LOG(logger, Debug) << "Evaluating whether to insert FEC encoding strategy for outgoing SSRC [" << ssrc
                              << "]. Local stream media [" << *localStreamMedia << "], local SDP media ["
                              << *localSdpMedia << "], remote SDP media [" << *remoteSdpMedia << "]";
    {
        sdp::SdpRtpPayloadType red = 0;
        sdp::SdpRtpPayloadType fec = 0;
        if (SdpBasedDecisions::DoesFecEncoderUseUpdateExistingFecStrategy(localStreamMedia, localSdpMedia,
                                                                          remoteSdpMedia, &red, &fec)) {
            // The stages above have changed the SSRC and perhaps payload types and header
            // extensions, so FEC packets that came with the stream no longer match the media. This
            // has to follow those changes to bring them into line.
            before.push_back(std::make_shared<fec::FecEncoder<Flow>>(
                fecEncodingStrategyFactory_->CreateFecEncodingStrategyForUpdatingExistingFecPackets(red, fec)));
            if (series) {
                before.push_back(FecByteCounter(*byteCountFactory_, series, red, fec));
            }
            TAVRIN_LOG(logger, Info) << "Created FEC encoding strategy for updating existing FEC packets for outgoing "
                                        "SSRC ["
                                     << ssrc << "]";
        }
    }
    {
        SdpBasedDecisions::PayloadTypes encoded;
        sdp::SdpRtpPayloadType red = 0;
        sdp::SdpRtpPayloadType fec = 0;
        if (SdpBasedDecisions::DoesFecEncoderUseCreateNewFecStrategy(localStreamMedia, localSdpMedia, remoteSdpMedia,
                                                                     &encoded, &red, &fec)) {
            // The origin's own numbers travel with the media, so a relay that drops FEC can restore them.
            before.push_back(std::make_shared<PayloadSequenceNumberToHeaderExtensionFilter<Flow>>(
                encoded, extendedPayloadBuilderFactory, headerExtensionReader, extensionMap));
            // FEC packets use up sequence numbers. If one follows media 10 and 11, the media
            // packet that was 12 leaves as 13, and only the element written just before still says
            // 12; that is why the two stages must keep this order.
            before.push_back(std::make_shared<fec::FecEncoder<Flow>>(
                fecEncodingStrategyFactory_->CreateFecEncodingStrategyForCreatingFecPacketsAtStreamOrigin(localSdpMedia,
                                                                                                          red, fec)));
            if (series) {
                before.push_back(FecByteCounter(*byteCountFactory_, series, red, fec));
            }
            TAVRIN_LOG(logger, Info) << "Created FEC encoding strategy for outgoing SSRC [" << ssrc << "]";
        }
    }
    // The last conversion to RED leaves the wrapping of Buffer2 data to the assembly line, which
    // copies the packet anyway; only the roll-over counter's stage and the Buffer2 check stand between.
    std::shared_ptr<const RedConversionFilter> lineRed;
    {
        SdpBasedDecisions::PayloadTypes encoded;
        sdp::SdpRtpPayloadType red = 0;
        if (SdpBasedDecisions::ShouldAddRedConversionFilter(localSdpMedia, remoteSdpMedia, &encoded, &red)) {
            // Made here rather than by CreateRedConversionFilter because the assembly line needs
            // the concrete type. The same object stands in the chain and is handed over as
            // lineRed, which stays null when no conversion is wanted.
            const auto conversion =
                std::make_shared<RedConversionFilter>(encoded, std::make_shared<fec::RedPayloadReader>(red),
                                                      std::make_shared<fec::RedPayloadWriter>(bufferFactory_), true);
            lineRed = conversion;
            before.push_back(conversion);
            logCreated(*before.back());
        }
    }
    // SRTP numbers a packet as roll-over count * 65536 + sequence number. When the sequence number
    // goes from 65535 to 0, the count must already have gone from 0 to 1 as that packet is
    // encrypted, giving 65536; a stale count would give 0 again. The update therefore comes
    // directly before assembly, behind the stages that add or remove packets.
    before.push_back(std::make_shared<RolloverCounterUpdatingRtpStreamDestination>(rolloverCounter));
    before.push_back(toBuffer2);

    // The stages behind the assembly line.
    Filters after;
    std::shared_ptr<RtpKeychain> keychain;
    // The keychain stays null for an unprotected stream, and that null carries the choice onwards:
    // no room is set aside for a tag, and the assembly line receives no keys.
    if (dtlsContextRetriever->IsEnabled()) {
        keychain = std::make_shared<RtpKeychain>(keyDerivationCalculatorFactory_, dtlsContextRetriever,
                                                 RtpKeychain::kSupportedRtpKeyLabels, 0, mediaType, logger);
    }
    // Header, payload and footer can be measured separately only once the packet is assembled, so
    // these counters belong behind the assembly line.
    if (series) {
        for (const auto type : {RtpByteCountStatisticsSeriesNameType::HeaderBytesSent,
                                RtpByteCountStatisticsSeriesNameType::PayloadBytesSent,
                                RtpByteCountStatisticsSeriesNameType::FooterBytesSent,
                                RtpByteCountStatisticsSeriesNameType::RtpBytesSent}) {
            after.push_back(byteCountFactory_->CreateByteCountStatisticUpdatingRtpStreamSource<Flow>(type, series));
        }
    }
    // The statistics manager is shared by the factory's pipelines, and the identifier tells their
    // records apart. RTP timestamps count clock ticks, 3000 ticks at 90000 Hz being about 33 ms,
    // so the record factory is given the first clock rate of the local section.
    after.push_back(std::make_shared<
                    StatisticsUpdatingRtpStreamSource<SubscriptionStreamIdentifier, RtpSubscriptionStatisticsLookupKey,
                                                      RtpSubscriptionStatisticsLookupKeyHash, Flow>>(
        StatisticsType::Outgoing, identifier,
        std::make_shared<RtpStatisticsRecordFactory>(sdp::SdpAccessHelper::GetFirstClockRate(localSdpMedia)),
        statisticsManager_));
    if (video) {
        // The section's own value, else its session's while that description is still held.
        unsigned long maxPacketAge = 0;
        const std::shared_ptr<sdp::ISdpHasLineValue> session = localSdpMedia->GetParentSdp().lock();
        // Unlike the leaky bucket lookup, this falls back to the session whenever the section
        // yields no value, even if the section has the line. The session is not consulted once the
        // section has answered.
        const bool found = sdp::SdpAccessHelper::TryGetGenericSingle<unsigned long>(
                               localSdpMedia, sdp::SdpAttributeValueType::kXMaxPacketAge, &maxPacketAge) ||
                           (session && sdp::SdpAccessHelper::TryGetGenericSingle<unsigned long>(
                                           session, sdp::SdpAttributeValueType::kXMaxPacketAge, &maxPacketAge));
        // The lookup result decides, not the number, so an explicit 0 gives a window of 0 ms
        // instead of the default. A section value of 500 with a session value of 3000 gives 500
        // ms; with neither, the window is 2000 ms.
        const auto window = found ? std::chrono::milliseconds(maxPacketAge) : kDefaultLookbackDuration;
        // The cache's statistics carry the stream's own SSRC, although the packets in it already
        // bear the outgoing one.
        after.push_back(
            std::make_shared<PayloadLookbackCacheFilter>(window,
                                                         std::make_shared<PayloadLookbackCacheFilterStatistics>(
                                                             pointFactory_, disposableFactory_, streamSsrc, series),
                                                         logger));
        after.push_back(std::make_shared<pipeline::FullFrameThroughputLoggingPayloadFilter<Flow>>(
            network::TrafficDirection::kOutgoing, "RtpStreamDestinationFactory", timeProvider_,
            std::make_shared<logging::Logger>(logger->GetName(), logger->GetKey(), logger->IgnoresKeyReduction())));
    }

    // Room in the one packet buffer for everything the stages around the assembly line may add, the
    // SRTP tag among them.
    size_t reserved = keychain ? AuthenticationTaggingRtpStreamDestination::GetLongestTagLength() : 0;
    // Both lists must be complete by now, as a stage pushed later would add bytes nobody made room
    // for. The sum begins with the longest possible tag because the keys may not be known yet.
    // With a tag of 16 and stages reporting 8 and 4, the reserve is 28 bytes. An object that
    // appears several times is counted each time.
    for (const Filters* stages : std::initializer_list<const Filters*>{&before, &after}) {
        for (const auto& stage : *stages) {
            reserved += stage->GetPotentialSizeAddedToContainer();
        }
    }
    pipeline::PayloadPipelineBuilder2<Flow> builder;
    // Wrapped in a list of one so that the loop below can treat it like the other groups. The
    // reserve is passed by value, which is why this stage cannot be made any earlier.
    const Filters assemblyLine = {std::make_shared<RtpPacketAssemblingFilter>(
        bufferFactory_, reserved, parsing::RtpMessageWriterFactory(bufferFactory_).CreateRtpWriter(), keychain,
        std::make_shared<RtpPayloadCryptographerFactory>(bufferFactory_),
        RtpAuthenticationTagCalculatorFactory(bufferFactory_).CreateRtpAuthenticationTagCalculator(), rolloverCounter,
        logger, lineRed)};
    // The order of this list is the order in which packets travel. It holds pointers, so the
    // groups are walked without copying their vectors.
    for (const Filters* stages :
         std::initializer_list<const Filters*>{&headFilters, &before, &assemblyLine, &after, &tailFilters}) {
        for (const auto& stage : *stages) {
            builder.AddFilter(stage);
        }
    }
    *pipeline = builder.BuildPayloadPipeline();
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
