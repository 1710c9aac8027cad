/*
 * Builds the parts that turn one stream into another: decoding, encoding, buffering and sink
 * filters, the pipelines that chain them, and the bit rate control around them. On the input side
 * a subscription feeds a pipeline that ends in a media source; on the output side a pipeline ends
 * in a filter that publishes to a stream origin and is wrapped in a render device. Callers put
 * their own filters into a builder first, because the methods that take a builder append the final
 * sink and build at once. What is created here is mostly handed to the origin or to a disposables
 * collection, which then governs its lifetime.
 */
#include "Media/ProcessedStreamFactory.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "DynamicMediaDecoderFilter.h"
#include "Media/Audio/AacAudioDecoder.h"
#include "Media/Audio/AacAudioEncoder.h"
#include "Media/Audio/AudioInfoGeneratingFilter.h"
#include "Media/Audio/AudioSampleSizeFilter.h"
#include "Media/Audio/OpusAudioDecoder.h"
#include "Media/Audio/OpusAudioEncoder.h"
#include "Media/Audio/OpusAudioInfoReader.h"
#include "Media/Audio/OpusUtilities.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Media/CurrentTimePayloadInsertionTimeStampStrategy.h"
#include "Media/IMediaSource.h"
#include "Media/MediaSourceRenderDeviceAdapter.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/ProcessedStreamException.h"
#include "Media/RenderDeviceSinkFilter.h"
#include "Media/RenderDeviceState.h"
#include "Media/RtpDecoderFilter.h"
#include "Media/RtpStreamDestinationFilter.h"
#include "Media/Stream/PayloadControlKeyFrameFilter.h"
#include "Media/Stream/StreamControlPayloadAdapter.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/DecoderOptions.h"
#include "Media/Video/TranscodingPipelineBitRateControllerEventHandler.h"
#include "OrderingPlaybackBufferWorker.h"
#include "Pipeline/DynamicSinkSinglethreadedFilter.h"
#include "Pipeline/GenericFilter.h"
#include "Pipeline/MediaDataBufferTypeEnsuringFilter.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/PayloadPipelineFilter.h"
#include "Pipeline/PayloadRewriter.h"
#include "Pipeline/PayloadsPerSecondMonitoringFilter.h"
#include "Pipeline/PlayoutBufferFilter.h"
#include "Pipeline/Threading/AlwaysAllowingBufferSizeManager.h"
#include "Pipeline/Threading/DispatchOnDedicatedThreadWorker.h"
#include "Pipeline/Threading/MaxTimeDifferenceBasedBufferSizeManager.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Pipeline/TrivialRtpTimestampConversionStrategy.h"
#include "ProcessedStreamThrow.h"
#include "Protocol/BitRate/BitRateControlsType.h"
#include "Protocol/BitRate/CompositeBitRateControllerEventHandler.h"
#include "Protocol/Rtcp/BitRateLimitationMonitorBitRateControllerEventHandler.h"
#include "Protocol/Rtcp/BitRateLimitationMonitorFactory.h"
#include "Protocol/Rtcp/IBitRateControllerFactory.h"
#include "Protocol/Rtp/FecChainFilterFactory.h"
#include "Protocol/Rtp/PayloadRtpTimeStampFromTimeStampFilter.h"
#include "Protocol/Rtp/RtpEncoderFilter.h"
#include "Protocol/Rtp/SdpBasedDecisions.h"
#include "Protocol/Rtp/StreamOriginRtpStreamDestinationAdapter.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "RequestKeyFrameGeneratorFilter.h"
#include "Webrtc/IStream.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamAdapterFactory.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamHelper.h"
#include "Webrtc/StreamOriginToRtcpDestinationOriginAdapter.h"
#include "Webrtc/TavrinTemporaryMaximumMediaStreamBitRateNotificationHelper.h"
#include "Webrtc/ThreadDispatchedStreamManager.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace {

constexpr size_t kMultiBitRateStreamPipelineCapacity = 1000;
constexpr char kMultiBitRateStreamPipelineDispatcherName[] = "IDispatcher_MultiBitRateStreamPipeline";
// Work dispatched from the dispatcher's own thread runs at once instead of queueing behind itself.
constexpr bool kAlwaysQueue = false;
constexpr char kSsrcChangingFilterName[] = "ssrc changing";
// Shared by both Opus directions: it sets how many samples go into a block for the encoder, and it
// is the frame duration given to the decoder.
constexpr std::chrono::microseconds kAudioFrameDuration(20000);
constexpr char kOrderingTag[] = "Ordering";
constexpr char kProcessedStreamMediaSourceHandler[] = "Processed Stream Media Source";
constexpr std::chrono::seconds kPayloadsPerSecondPeriod(1);
// Floor for the lower end of a bit rate range; CreateBitRateController raises smaller values to
// it.
constexpr uint64_t kMinimumSendingBitRateInBitsPerSecond = 50000;
constexpr uint64_t kTargetBandwidthUtilizationPercentage = 80;
constexpr unsigned long kPlayoutBufferQueueSizeMax = 1000;
// The three FEC defaults apply independently, each to the one option that the caller left unset.
constexpr double kDefaultFecRedundancyRatio = 0.2;
constexpr uint64_t kDefaultFecMinimumPayloadsToEncode = 10;
constexpr uint64_t kDefaultFecMinimumFramesToEncode = 2;

// Dereferences the three bit rates and the utilization without testing them, so they must be
// filled in before printing. CreateBitRateController sets them all first.
void PrintControls(std::ostream& stream, const protocol::bitrate::BitRateControlsType& controls) {
    stream << "BitRateControlsType[Max=" << controls.MaximumBitRateInBps->GetValue()
           << ", Initial=" << controls.InitialBitRateInBps->GetValue()
           << ", Min=" << controls.MinimumBitRateInBps->GetValue()
           << ", TargetBandwidthUtilization=" << *controls.TargetBandwidthUtilizationPercentage << "%, Thresholds=[";
    // The separator starts empty and becomes a comma after the first entry, so thresholds 300000
    // and 600000 print as "300000, 600000" and an empty set leaves nothing between the brackets.
    const char* separator = "";
    for (const uint64_t threshold : controls.BitRateThresholds) {
        stream << separator << threshold;
        separator = ", ";
    }
    stream << "]]";
}
// Time spans for the bounded queues: 5 s for the ordering filter and 0.5 s for a dedicated thread
// filter. Neither has an effect when the caller asks for an unbounded buffer, since
// BufferSizeManager then ignores the span.
constexpr std::chrono::microseconds kOrderingMaxTimeDifference(5000000);
constexpr std::chrono::microseconds kDedicatedThreadMaxTimeDifference(500000);

std::shared_ptr<pipeline::threading::IProducerConsumerThreadFilterBufferSizeManager> BufferSizeManager(
    bool unboundedBuffer, std::chrono::microseconds maxTimeDifference) {
    if (unboundedBuffer) {
        return std::make_shared<pipeline::threading::AlwaysAllowingBufferSizeManager>();
    }
    return std::make_shared<pipeline::threading::MaxTimeDifferenceBasedBufferSizeManager>(maxTimeDifference);
}

// Tests whether a protocol value lies in the family that starts at familyBase, leaving out both
// ends. For base 0x200 it accepts 0x201 to 0x2FE and rejects 0x200 and 0x2FF. The sum is computed
// as int, so a high base does not wrap around at 16 bits.
bool IsStrictlyInside(pipeline::MediaProtocol protocol, uint16_t familyBase) {
    const auto value = static_cast<uint16_t>(protocol);
    return value > familyBase && value < familyBase + 0xFF;
}

// Copies the entries whose protocol satisfies keep and leaves the caller's map untouched. The
// predicate sees the protocol alone, not the payload type number. If nothing matches, the result
// is an empty map, which the callers below still pass on to the decoder filter.
template <typename Keep>
ProcessedStreamFactory::PayloadTypeMap Kept(const ProcessedStreamFactory::PayloadTypeMap& mapping, Keep keep) {
    ProcessedStreamFactory::PayloadTypeMap kept;
    for (const auto& entry : mapping) {
        if (keep(entry.second)) {
            kept.insert(entry);
        }
    }
    return kept;
}

}  // namespace

// The last two members are built from other members, not from parameters, so bufferFactory_ and
// dispatcherFactory_ must be declared before them in the class: C++ initialises members in
// declaration order, whatever the order of this list. The dispatcher is created once and serves
// the bit rate controllers for which the caller names no dispatcher. Its queue holds 1000 entries
// and is set to drop the earliest ones on overflow, so work posted to it must tolerate being lost.
ProcessedStreamFactory::ProcessedStreamFactory(
    const std::shared_ptr<webrtc::StreamFactory>& streamFactory,
    const std::shared_ptr<webrtc::StreamAdapterFactory>& streamAdapterFactory,
    const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<webrtc::ThreadDispatchedStreamManager>& threadDispatchedStreamManager,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& sdpStringReaderWriter,
    const std::shared_ptr<protocol::rtcp::IBitRateControllerFactory>& bitRateControllerFactory,
    const std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory>& bitRateLimitationMonitorFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>& payloadPipelineFactory,
    const std::shared_ptr<PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
    const std::shared_ptr<video::CodecFiltersFactory>& codecFiltersFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
    const std::shared_ptr<PayloadPipelineObserverFactory>& payloadPipelineObserverFactory,
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
        producerConsumerThreadFilterBuilderFactory,
    const std::shared_ptr<threading::ThreadFactory>& threadFactory,
    const std::shared_ptr<protocol::rtp::fec::FecEncodingStrategyFactory>& fecEncodingStrategyFactory,
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderReaderFactory>& rtpHeaderReaderFactory,
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderWriterFactory>& rtpHeaderWriterFactory,
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderExtensionBuilderFactory>& rtpHeaderExtensionBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : streamFactory_(streamFactory),
      streamAdapterFactory_(streamAdapterFactory),
      dispatcherFactory_(dispatcherFactory),
      threadDispatchedStreamManager_(threadDispatchedStreamManager),
      disposableFactory_(disposableFactory),
      sdpStringReaderWriter_(sdpStringReaderWriter),
      bitRateControllerFactory_(bitRateControllerFactory),
      bitRateLimitationMonitorFactory_(bitRateLimitationMonitorFactory),
      timeProvider_(timeProvider),
      payloadFactory_(payloadFactory),
      controlPacketFactory_(controlPacketFactory),
      payloadPipelineFactory_(payloadPipelineFactory),
      payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory),
      codecFiltersFactory_(codecFiltersFactory),
      bufferFactory_(bufferFactory),
      eventHandlerFactory_(eventHandlerFactory),
      payloadPipelineParametersFactory_(payloadPipelineParametersFactory),
      payloadPipelineObserverFactory_(payloadPipelineObserverFactory),
      producerConsumerThreadFilterBuilderFactory_(producerConsumerThreadFilterBuilderFactory),
      threadFactory_(threadFactory),
      fecEncodingStrategyFactory_(fecEncodingStrategyFactory),
      rtpHeaderReaderFactory_(rtpHeaderReaderFactory),
      rtpHeaderWriterFactory_(rtpHeaderWriterFactory),
      rtpHeaderExtensionBuilderFactory_(rtpHeaderExtensionBuilderFactory),
      logger_(logger),
      opusUtilities_(std::make_shared<audio::OpusUtilities>(bufferFactory_)),
      multiBitRateStreamPipelineDispatcher_(
          dispatcherFactory_->EnsureThreadSafety(dispatcherFactory_->CreateProducerConsumerBasedDispatcher(
              kMultiBitRateStreamPipelineCapacity, kMultiBitRateStreamPipelineDispatcherName,
              threading::ProducerConsumerOverflowPolicy::DropEarliest, kAlwaysQueue))) {}

// The origin receives a wrapper around the very subscription that is returned, which binds the
// subscription to the origin's lifetime. The caller may use the pointer but must expect the
// subscription to end with the origin.
std::shared_ptr<webrtc::IStreamSubscription> ProcessedStreamFactory::CreateBoundStreamSubscription(
    const std::shared_ptr<webrtc::IStreamOrigin>& origin) const {
    auto subscription = streamFactory_->CreateStreamSubscription(origin);
    origin->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(subscription));
    return subscription;
}

// Common end of the video and audio variants below. The mapping is passed on as given, so
// narrowing it to one media type has to happen before this call.
ProcessedStreamFactory::Filters ProcessedStreamFactory::CreateRtpDecoderFilters(pipeline::MediaType mediaType,
                                                                                const PayloadTypeMap& mapping) const {
    return {std::make_shared<RtpDecoderFilter>(mediaType, mapping, payloadFactory_, logger_)};
}

ProcessedStreamFactory::Filters ProcessedStreamFactory::CreateVideoRtpDecoderFilters(
    const PayloadTypeMap& mapping) const {
    // Keeps protocols from 0x201 to 0x2FE and from 0x801 to 0x8FE. A caller can therefore pass the
    // whole mapping of a stream that also carries audio, and the video decoder filter does not see
    // the audio payload types.
    return CreateRtpDecoderFilters(pipeline::MediaType::kVideo, Kept(mapping, [](pipeline::MediaProtocol protocol) {
                                       return IsStrictlyInside(protocol, 0x200) || IsStrictlyInside(protocol, 0x800);
                                   }));
}

ProcessedStreamFactory::Filters ProcessedStreamFactory::CreateAudioRtpDecoderFilters(
    const PayloadTypeMap& mapping) const {
    // Keeps protocols from 0x401 to 0x4FE and from 0x901 to 0x9FE. These ranges do not overlap the
    // video ones, so no payload type is claimed by both decoder filters.
    return CreateRtpDecoderFilters(pipeline::MediaType::kAudio, Kept(mapping, [](pipeline::MediaProtocol protocol) {
                                       return IsStrictlyInside(protocol, 0x400) || IsStrictlyInside(protocol, 0x900);
                                   }));
}

// Accepts exactly two pairs, PCM to AAC and PCM to Opus. Any other pair, including equal input and
// output, trips the debug assertion and gives an empty list, so a caller that needs no encoding
// should not ask for filters.
ProcessedStreamFactory::Filters ProcessedStreamFactory::CreateAudioEncoderFilters(
    pipeline::MediaProtocol input, pipeline::MediaProtocol output, const pipeline::audio::Audio::SampleRate& sampleRate,
    pipeline::audio::AudioChannels channels) const {
    using pipeline::MediaProtocol;
    // The AAC encoder is configured with both the sample rate and the channels. The Opus branch
    // uses the sample rate alone, to work out its frame size.
    if (input == MediaProtocol::kPcm && output == MediaProtocol::kMp4aLatm) {
        return {std::make_shared<audio::AacAudioEncoder>(sampleRate, channels, bufferFactory_, payloadFactory_,
                                                         timeProvider_, logger_)};
    }
    if (input == MediaProtocol::kPcm && output == MediaProtocol::kOpus) {
        // Frames of 20 ms at the rate given here, whatever rate the filter asks with.
        const uint64_t frameSize = pipeline::audio::Audio::GetNumberOfSamplesPositive(kAudioFrameDuration, sampleRate);
        // The order matters: Opus encodes frames of a few set durations, so the size filter must
        // regroup the PCM before the encoder sees it. At 48000 Hz a 20 ms frame is 48000 * 0.02 =
        // 960 samples. The lambda ignores its argument and returns the size computed above.
        return {std::make_shared<audio::AudioSampleSizeFilter>(
                    bufferFactory_, payloadFactory_, logger_, input,
                    [frameSize](const pipeline::audio::Audio::SampleRate&) { return frameSize; }),
                std::make_shared<audio::OpusAudioEncoder>(bufferFactory_, payloadFactory_, opusUtilities_, logger_)};
    }
    TAVRIN_DEBUG_ASSERT(false, "Encoding filters are not available for pair [" << input << "]->[" << output << "]");
    return {};
}

// Accepts exactly Opus to PCM and AAC to PCM. Where the debug assertion does not stop the program,
// an empty list is the one sign that a pair is unsupported, so callers have to check for it.
ProcessedStreamFactory::Filters ProcessedStreamFactory::CreateAudioDecoderFilters(
    pipeline::MediaProtocol input, pipeline::MediaProtocol output) const {
    using pipeline::MediaProtocol;
    if (input == MediaProtocol::kOpus && output == MediaProtocol::kPcm) {
        // The info filter has to come before the decoder, because its reader works on Opus data
        // and behind the decoder there is only PCM left. Both filters share one OpusUtilities
        // object with the encoder side.
        return {
            std::make_shared<audio::AudioInfoGeneratingFilter>(
                bufferFactory_, payloadFactory_, std::make_shared<audio::OpusAudioInfoReader>(opusUtilities_), logger_),
            std::make_shared<audio::OpusAudioDecoder>(
                kAudioFrameDuration, output, bufferFactory_, payloadFactory_, opusUtilities_,
                std::make_shared<audio::SilenceAudioSignalGeneratorFactory>(bufferFactory_), logger_)};
    }
    if (input == MediaProtocol::kMp4aLatm && output == MediaProtocol::kPcm) {
        return {std::make_shared<audio::AacAudioDecoder>(
            bufferFactory_, payloadFactory_, logger_,
            std::make_shared<pipeline::TrivialRtpTimestampConversionStrategy>())};
    }
    TAVRIN_DEBUG_ASSERT(false, "Decoding filters are not available for pair [" << input << "]->[" << output << "]");
    return {};
}

// The worker does the ordering, and the thread filter built around it supplies the queue. The
// worker and its insertion time strategy get the same time provider, so insertion times and hold
// durations are measured on one clock. The hold duration arrives as an observable, which lets it
// change while the filter is running.
ProcessedStreamFactory::Filter ProcessedStreamFactory::CreateOrderingFilter(
    const std::shared_ptr<observable::IObservable<std::chrono::microseconds, std::exception>>& holdDurations,
    bool unboundedBuffer) const {
    auto worker = std::make_shared<OrderingPlaybackBufferWorker>(
        timeProvider_, std::make_shared<CurrentTimePayloadInsertionTimeStampStrategy>(timeProvider_), logger_,
        holdDurations);
    return producerConsumerThreadFilterBuilderFactory_->CreateBuilder()
        .SetBufferWorker(worker)
        .SetQueueSizeManager(BufferSizeManager(unboundedBuffer, kOrderingMaxTimeDifference))
        .AddTag(kOrderingTag)
        .BuildFilter();
}

// Differs from the ordering filter in its worker, in the tighter 500 ms limit of the bounded
// queue, and in the tag, which the caller chooses so that several such filters can be told apart.
ProcessedStreamFactory::Filter ProcessedStreamFactory::CreateDedicatedThreadFilter(const std::string& tag,
                                                                                   bool unboundedBuffer) const {
    return producerConsumerThreadFilterBuilderFactory_->CreateBuilder()
        .SetBufferWorker(std::make_shared<pipeline::threading::DispatchOnDedicatedThreadWorker>())
        .SetQueueSizeManager(BufferSizeManager(unboundedBuffer, kDedicatedThreadMaxTimeDifference))
        .AddTag(tag)
        .BuildFilter();
}

ProcessedStreamFactory::Filter ProcessedStreamFactory::CreatePayloadsPerSecondMonitoringFilter(
    pipeline::MediaType mediaType, const std::vector<std::string>& tags) const {
    return std::make_shared<pipeline::PayloadsPerSecondMonitoringFilter>(timeProvider_, logger_, tags, mediaType,
                                                                         kPayloadsPerSecondPeriod);
}

// Completes the builder it is given: the sink filter is appended last and the pipeline is built
// straight away, so the caller's own filters must be in the builder before this call. Payloads
// then travel from the subscription's handler through those filters into the adapter, which the
// caller receives as a media source.
std::shared_ptr<IMediaSource> ProcessedStreamFactory::CreatePipelineMediaSource(
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
    const std::shared_ptr<disposable::IDisposableCollection>& disposables,
    const std::shared_ptr<pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>>& builder) const {
    const auto adapter =
        std::make_shared<MediaSourceRenderDeviceAdapter>(std::make_shared<RenderDeviceState>(eventHandlerFactory_));
    // The sink refers to the adapter weakly. The registered handler owns the pipeline, so a strong
    // reference here would let the subscription keep the media source alive; instead its life
    // depends on the returned pointer and on the disposables.
    builder->AddFilter(std::make_shared<RenderDeviceSinkFilter>(std::weak_ptr<IRenderDevice>(adapter)));
    const std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>> pipeline =
        builder->BuildPayloadPipeline();
    // The captured pointer is what keeps the pipeline alive after this method returns, so the
    // pipeline lasts as long as the handler does. The handler reports true for each payload,
    // whatever the filters made of it.
    auto registration = subscription->RegisterRtpMessageHandler(
        [pipeline](const std::shared_ptr<pipeline::Payload>& payload) {
            pipeline->ApplyFilters(payload);
            return true;
        },
        kProcessedStreamMediaSourceHandler);
    // The adapter is both an IMediaSource and an IRenderDevice, and the cast settles through which
    // of the two it is wrapped. The registration is handed over as well, since dropping it at the
    // end of this method would leave nobody holding it.
    disposables->AddDisposable(
        std::make_unique<disposable::DisposableWrapper<>>(std::static_pointer_cast<IMediaSource>(adapter)));
    disposables->AddDisposable(std::move(registration));
    return adapter;
}

// The plain case: the builder is empty, so the pipeline consists of the sink filter alone and
// nothing processes the payloads between the subscription and the media source.
std::shared_ptr<IMediaSource> ProcessedStreamFactory::CreateMediaSource(
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
    const std::shared_ptr<disposable::IDisposableCollection>& disposables) const {
    return CreatePipelineMediaSource(subscription, disposables,
                                     payloadPipelineFactory_->CreatePayloadPipelineBuilder());
}

// The output protocol is fixed here, but the input protocol is a parameter of the lambda: a
// decoder chain is built when the dynamic filter asks for one, for the protocol it passes at that
// time. The stream's codec therefore need not be known when the pipeline is put together.
ProcessedStreamFactory::Filter ProcessedStreamFactory::CreateDynamicVideoDecoderFilter(
    pipeline::MediaProtocol outputProtocol, const video::DecoderOptions& decoderOptions) const {
    // The lambda copies the two factory pointers and the options instead of capturing this, so the
    // filter can go on creating decoders after the ProcessedStreamFactory is gone.
    return std::make_shared<DynamicMediaDecoderFilter>(
        logger_,
        [codecFiltersFactory = codecFiltersFactory_, pipelineFactory = payloadPipelineFactory_, outputProtocol,
         decoderOptions](pipeline::MediaProtocol input, const pipeline::SharedPayloadSinkHandler&)
            -> std::optional<DynamicMediaDecoderFilter::Decoder> {
            const auto filters = codecFiltersFactory->CreateDecoderPipelineFilters(
                input, video::CodecFiltersFactory::Protocols{outputProtocol}, decoderOptions);
            // An empty list means that there is no way from this input to the output protocol.
            // Returning nullopt makes that visible to the dynamic filter; a pipeline without
            // filters would pass for a decoder.
            if (filters.empty()) {
                return std::nullopt;
            }
            // Decoding may take several filters, while the dynamic filter expects a single
            // Decoder, so the chain is wrapped as one filter with a pipeline and a sink of its
            // own.
            return std::make_shared<pipeline::PayloadPipelineFilter>(
                filters, pipelineFactory, std::make_shared<pipeline::DynamicSinkSinglethreadedFilter>());
        });
}

ProcessedStreamFactory::Filter ProcessedStreamFactory::CreateRtpTimeStampFromTimeStampFilter(
    uint32_t clockRate, const std::unordered_map<pipeline::MediaProtocol, uint32_t>& clockRates) const {
    return std::make_shared<protocol::rtp::PayloadRtpTimeStampFromTimeStampFilter>(clockRate, clockRates,
                                                                                   payloadFactory_, logger_);
}

ProcessedStreamFactory::Filter ProcessedStreamFactory::CreateRtpEncoderFilter(
    const protocol::sdp::SdpRtpPayloadType& payloadType) const {
    return std::make_shared<protocol::rtp::RtpEncoderFilter>(payloadType, payloadFactory_);
}

// The duration comes from the caller, while the queue size limit stays at 1000 however long the
// buffer is.
ProcessedStreamFactory::Filter ProcessedStreamFactory::CreatePlayoutBufferFilter(
    int64_t bufferDurationInMilliseconds) const {
    return pipeline::PlayoutBufferFilter::CreatePlayoutBufferFilter(
        threadFactory_, timeProvider_, logger_, bufferDurationInMilliseconds, kPlayoutBufferQueueSizeMax);
}

// Creates the last filter of an outgoing pipeline. With publishControlPayloads the publisher is
// used bare; otherwise RtpStreamDestinationFilter stands in front of it. AttachPipelineToStream
// omits the flag and so gets its default.
ProcessedStreamFactory::Filter ProcessedStreamFactory::CreateStreamSinkFilter(
    const std::shared_ptr<webrtc::IStreamOrigin>& origin, bool publishControlPayloads) const {
    auto publisher = std::make_shared<protocol::rtp::StreamOriginRtpStreamDestinationAdapter>(
        streamAdapterFactory_->CreateStreamOriginToRtpMessageSourceAdapter(origin));
    if (publishControlPayloads) {
        return publisher;
    }
    return std::make_shared<RtpStreamDestinationFilter>(std::move(publisher));
}

// Works from the first media of the origin's description, so the origin must have a description
// with at least one media. Without encoded media types there is nothing to protect: the debug
// assertion trips and the list stays empty.
ProcessedStreamFactory::Filters ProcessedStreamFactory::CreateFecEncoderFilters(
    const protocol::rtp::fec::FecOptions& options, const std::shared_ptr<webrtc::IStreamOrigin>& origin) const {
    using protocol::sdp::SdpDefaults;
    const auto media = origin->GetSdp()->GetSdpMedias().front();
    protocol::rtp::SdpBasedDecisions::PayloadTypes encoded;
    if (!protocol::rtp::SdpBasedDecisions::TryGetEncodedMediaTypes(media, &encoded) || encoded.empty()) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to add FEC encoding filters for media ["
                                       << *media << "] without any encoded media types");
        return {};
    }
    const auto mapping = webrtc::StreamHelper::GetPayloadTypeToMediaProtocolMapping(origin);
    // Unset options fall back one at a time. A caller that sets just a redundancy ratio of 0.5
    // still gets the minimums of 10 payloads and 2 frames and the default payload types. A value
    // set to zero counts as set and is passed on.
    auto fecEncoder = protocol::rtp::FecChainFilterFactory::CreateFecEncoderFilter(
        options.redundancyRatio.value_or(kDefaultFecRedundancyRatio),
        options.minimumPayloadsToEncode.value_or(kDefaultFecMinimumPayloadsToEncode),
        options.minimumFramesToEncode.value_or(kDefaultFecMinimumFramesToEncode),
        options.redPayloadType.value_or(SdpDefaults::kRedPayloadType),
        options.fecPayloadType.value_or(SdpDefaults::kUlpFecPayloadType), bufferFactory_, logger_);
    // The FEC encoder must stay last: its redundancy covers payloads as the filters before it
    // leave them, so a header extension written after it would not match the recovery data. The
    // buffer type filter precedes the two that deal with header extensions, so they receive
    // Buffer2 data.
    return {codecFiltersFactory_->CreateFragmentMarkerGeneratorFilter(mapping, boost::none),
            std::make_shared<pipeline::MediaDataBufferTypeEnsuringFilter<memory::Buffer2, pipeline::SharedPayloadFlow>>(
                std::const_pointer_cast<memory::BufferFactory>(bufferFactory_), payloadFactory_),
            protocol::rtp::FecChainFilterFactory::CreateSequenceNumberToHeaderExtensionFilter(encoded, media,
                                                                                              bufferFactory_),
            protocol::rtp::FecChainFilterFactory::CreateAbsoluteSendTimeStampingFilter(media, timeProvider_,
                                                                                       bufferFactory_, logger_),
            std::move(fecEncoder)};
}

// The caller gets no pointer to the adapter. The origin's disposables hold it from here on and
// determine when it is disposed.
void ProcessedStreamFactory::CreateStreamControlPayloadAdapter(
    const std::shared_ptr<IRenderDevice>& renderDevice, const std::shared_ptr<webrtc::IStreamOrigin>& origin) const {
    const auto adapter = std::make_shared<stream::StreamControlPayloadAdapter>(
        renderDevice, bufferFactory_, payloadFactory_, timeProvider_, disposableFactory_);
    adapter->Attach(origin, nullptr);
    origin->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(adapter));
}

// Turns the builder into a running output for the origin. The sink is added last, so the filters
// the caller has already put in run before anything is published; filters meant for this pipeline
// must be added before the call.
std::shared_ptr<IRenderDevice> ProcessedStreamFactory::AttachPipelineToStream(
    const std::shared_ptr<pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>>& builder,
    const std::shared_ptr<webrtc::IStreamOrigin>& origin) const {
    builder->AddFilter(CreateStreamSinkFilter(origin));
    const auto state = std::make_shared<RenderDeviceState>(eventHandlerFactory_);
    auto renderDevice = payloadPipelineRenderDeviceFactory_->CreatePayloadPipelineRenderDevice(
        state, builder->BuildPayloadPipeline(), logger_);
    // The origin shares ownership of the render device, so the device stays in place even if the
    // caller drops the returned pointer, as AttachMediaSourceToStream does.
    origin->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(renderDevice));
    return renderDevice;
}

std::shared_ptr<IRenderDevice> ProcessedStreamFactory::AttachMediaSourceAndPipelineToStream(
    const std::shared_ptr<IMediaSource>& source,
    const std::shared_ptr<pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>>& builder,
    const std::shared_ptr<webrtc::IStreamOrigin>& origin) const {
    auto renderDevice = AttachPipelineToStream(builder, origin);
    // Attaching comes last so that the first payload from the source meets a finished pipeline.
    // The source gets a weak reference, which leaves the origin in charge of the device's
    // lifetime.
    source->Attach(std::weak_ptr<IRenderDevice>(renderDevice));
    return renderDevice;
}

// Connects source and origin through a pipeline that has the stream sink as its one filter. The
// returned render device can be ignored because the origin already holds it.
void ProcessedStreamFactory::AttachMediaSourceToStream(const std::shared_ptr<IMediaSource>& source,
                                                       const std::shared_ptr<webrtc::IStreamOrigin>& origin) const {
    AttachMediaSourceAndPipelineToStream(source, payloadPipelineFactory_->CreatePayloadPipelineBuilder(), origin);
}

// The SSRC is read once, at creation, so the subscription must already know it by then.
ProcessedStreamFactory::Filter ProcessedStreamFactory::CreatePayloadControlKeyFrameFilter(
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription) const {
    return std::make_shared<stream::PayloadControlKeyFrameFilter>(subscription,
                                                                  webrtc::StreamHelper::GetSsrc(subscription));
}

ProcessedStreamFactory::Filter ProcessedStreamFactory::CreateRequestKeyFrameGeneratorFilter(
    const std::chrono::microseconds& period) const {
    return std::make_shared<RequestKeyFrameGeneratorFilter>(period, controlPacketFactory_, timeProvider_);
}

// Sets up bit rate control for the first media of the origin. The range is given as minimum and
// maximum in bits per second. The render device may be null and the dispatcher unset; both cases
// are handled below. The order follows the dependencies: controls, dispatched view, monitor, event
// handler, and then the controller that uses them all.
void ProcessedStreamFactory::CreateBitRateController(
    const std::shared_ptr<webrtc::IStreamOrigin>& origin, const std::shared_ptr<IRenderDevice>& renderDevice,
    const std::pair<uint64_t, uint64_t>& range, const std::set<uint64_t>& thresholds,
    const std::shared_ptr<logging::Logger>& logger,
    const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher) const {
    const auto media = origin->GetSdp()->GetSdpMedias().front();
    const protocol::rtp::parsing::RtpSsrc ssrc(webrtc::StreamHelper::GetSsrc(origin));

    protocol::bitrate::BitRateControlsType controls;
    controls.MaximumBitRateInBps = system::BitsPerSecond(range.second);
    // The initial rate equals the maximum, so control starts at the top of the range and has room
    // to move only downwards.
    controls.InitialBitRateInBps = system::BitsPerSecond(range.second);
    // A range of 20000 to 800000 gives a minimum of 50000, and one of 100000 to 800000 keeps
    // 100000. The upper end is taken as it is, so callers need to pass at least 50000 there to
    // keep the minimum from exceeding the maximum.
    controls.MinimumBitRateInBps = system::BitsPerSecond(std::max(range.first, kMinimumSendingBitRateInBitsPerSecond));
    controls.TargetBandwidthUtilizationPercentage = kTargetBandwidthUtilizationPercentage;
    controls.BitRateThresholds = thresholds;
    {
        std::ostringstream printed;
        PrintControls(printed, controls);
        TAVRIN_LOG(logger, Debug) << "BitRateController bitRateControls=[" << printed.str() << "]";
    }

    // An unset optional selects the shared dispatcher. An optional that is set but holds a null
    // pointer counts as a choice and is passed on.
    const auto& chosenDispatcher = dispatcher ? *dispatcher : multiBitRateStreamPipelineDispatcher_;
    // The RTCP destination and the bit rate notifications below go through this view and not
    // through the origin itself, so their calls are tied to the chosen dispatcher. Code added here
    // that publishes to the stream should use the view too.
    const auto view =
        threadDispatchedStreamManager_->GetOrCreateThreadDispatchedStreamOrigin(origin, chosenDispatcher, logger);
    const auto rtcpDestination = std::make_shared<webrtc::StreamOriginToRtcpDestinationOriginAdapter>(view);

    // One monitor links two ends: the helper that publishes notifications to the view, and the
    // event handler that is given to the controller. Separate monitors would cut that connection.
    const auto monitor = bitRateLimitationMonitorFactory_->CreateBitRateLimitationMonitor(ssrc, logger);
    auto monitorRegistration = webrtc::TavrinTemporaryMaximumMediaStreamBitRateNotificationHelper::
        RegisterWithMonitorAndPublishTavrinTmmbnsToStream(monitor, view, ssrc);

    std::shared_ptr<protocol::bitrate::IBitRateControllerEventHandler> eventHandler =
        std::make_shared<protocol::rtcp::BitRateLimitationMonitorBitRateControllerEventHandler>(monitor);
    // With a render device, the controller's events must also reach the transcoding pipeline, so
    // both handlers are combined. The existing handler is copied into the list before the variable
    // is reassigned and thus becomes part of the composite. Without a device the monitor's handler
    // stays alone.
    if (renderDevice) {
        eventHandler = std::make_shared<protocol::bitrate::CompositeBitRateControllerEventHandler>(
            std::initializer_list<std::shared_ptr<protocol::bitrate::IBitRateControllerEventHandler>>{
                std::make_shared<video::TranscodingPipelineBitRateControllerEventHandler>(
                    ssrc, timeProvider_, controlPacketFactory_, renderDevice),
                eventHandler});
    }
    auto controller = bitRateControllerFactory_->CreateBitRateControllerForMbr(media, ssrc, controls, rtcpDestination,
                                                                               eventHandler, logger);

    // The locals end with this method, so the origin takes over the registration, the view and the
    // controller. Doing this last means that an exception thrown further up leaves none of the
    // three behind in the origin.
    origin->AddDisposable(std::move(monitorRegistration));
    origin->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(view));
    origin->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(controller));
}

// Replaces the SSRC by way of text: the description is written out, edited and parsed into a new
// object, while the one passed in is left unmodified. Exactly one media with one SSRC is required
// because the edit gives all SSRC lines the same value, which would merge two different SSRCs into
// one.
std::shared_ptr<protocol::sdp::Sdp> ProcessedStreamFactory::ChangeSdpSsrc(
    const std::shared_ptr<protocol::sdp::Sdp>& sdp, const protocol::sdp::SdpMediaSsrc& ssrc) const {
    using protocol::sdp::SdpAccessHelper;
    if (sdp->GetSdpMedias().size() != 1) {
        TAVRIN_THROW_PROCESSED_STREAM("Sdp must have exactly one media track");
    }
    if (SdpAccessHelper::GetSsrcs(sdp->GetSdpMedias().front()).size() != 1) {
        TAVRIN_THROW_PROCESSED_STREAM("Media must have exactly one ssrc");
    }
    std::string text;
    TAVRIN_CHECK(sdpStringReaderWriter_->TryToString(*sdp, &text), "Unable to write the description");
    // Compiled once, on the first call, and then reused. The colon must follow directly, so
    // "a=ssrc-group:" lines do not match. One SSRC can have several attribute lines, and
    // regex_replace changes all of them, which keeps them consistent.
    static const boost::regex kSsrcLine("(a=ssrc):(\\d+)", boost::regex::perl);
    // With 99 as the new value, "a=ssrc:1234 cname:x" becomes "a=ssrc:99 cname:x". The colon is
    // outside the captured group and has to be put back; it also separates the group number from
    // the digits that follow, as "$199" would not refer to group 1.
    const std::string changed = boost::regex_replace(text, kSsrcLine, "$1:" + std::to_string(ssrc));

    std::shared_ptr<protocol::sdp::Sdp> result;
    // A parser that reports success but leaves the result null is treated as a failure, so the
    // code below can dereference it.
    if (!sdpStringReaderWriter_->TryFromString(changed, &result) || !result) {
        TAVRIN_THROW_PROCESSED_STREAM("Failed to create SDP");
    }
    // A description that parsed to no media gives an empty list here, so it fails the count check
    // below instead of reaching front() on an empty container.
    const auto ssrcs = result->GetSdpMedias().empty() ? std::vector<protocol::sdp::SdpMediaSsrc>()
                                                      : SdpAccessHelper::GetSsrcs(result->GetSdpMedias().front());
    if (ssrcs.size() != 1) {
        std::ostringstream message;
        message << "Modified sdp must have exactly one ssrc but it has [";
        // The SSRCs found are listed in the error, for example "[1, 2]", or "[]" when there is
        // none.
        for (size_t index = 0; index < ssrcs.size(); ++index) {
            message << (index == 0 ? "" : ", ") << ssrcs[index];
        }
        message << "]";
        TAVRIN_THROW_PROCESSED_STREAM(message.str());
    }
    // Confirms that the replacement took effect. If the written text used a form that the
    // expression does not match, the old SSRC would otherwise come back unnoticed.
    if (ssrcs.front() != ssrc) {
        TAVRIN_THROW_PROCESSED_STREAM("Ssrc [" + std::to_string(ssrc) + "] must be changed");
    }
    return result;
}

std::shared_ptr<pipeline::IPayloadFilter2<pipeline::SharedPayloadFlow>>
ProcessedStreamFactory::CreateSsrcChangingFilter(const pipeline::PayloadIdentifier& outputIdentifier) const {
    TAVRIN_LOG(logger_, Info) << "ProcessedStreamFactory creating SsrcChangingFilter with outputSsrc ["
                              << outputIdentifier.GetValue() << "]";
    // The lambda captures the identifier by value and nothing of the factory, so the filter does
    // not depend on the factory's lifetime.
    return std::make_shared<pipeline::GenericFilter>(
        [outputIdentifier](const std::shared_ptr<pipeline::Payload>& payload,
                           const pipeline::MediaSinkHandler2<pipeline::SharedPayloadFlow>& sink) {
            // A payload that permits it is changed in place and passed on as the same object,
            // which saves building a new one; other holders of that payload then see the new
            // identifier as well. Otherwise a builder makes a new payload with the identifier
            // replaced.
            if (pipeline::PayloadRewriter::CanRewrite(payload)) {
                pipeline::PayloadRewriter(payload).WithPayloadIdentifier(outputIdentifier);
                sink(payload);
                return;
            }
            pipeline::PayloadBuilder builder(payload);
            builder.WithPayloadIdentifier(outputIdentifier);
            // Building with moving may empty the builder, so it must be the last use of it.
            sink(builder.BuildPayloadWithMoving());
        },
        kSsrcChangingFilterName);
}

// Publishes on the target the sender reports that arrive at the source. The registration belongs
// to the source, and the handler refers to the target weakly, so the redirection does not keep the
// target alive.
void ProcessedStreamFactory::RedirectSenderReports(const std::shared_ptr<webrtc::IStream>& source,
                                                   const std::shared_ptr<webrtc::IStreamOrigin>& target) const {
    using Report = std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>;
    const std::weak_ptr<webrtc::IStreamOrigin> weakTarget = target;
    source->AddDisposable(
        source->RegisterSenderReportHandler(webrtc::StreamListener<Report>([weakTarget](const Report& report) {
            // The locked pointer is kept until the report is published, so the target cannot
            // disappear between the test and the call. The return value tells the source whether
            // there was still a target.
            const auto alive = weakTarget.lock();
            if (!alive) {
                return false;
            }
            alive->PublishSenderReport(report);
            return true;
        })));
}

// Works like RedirectSenderReports, but for bit rate requests. Here source is the stream on which
// requests are observed, which need not be the one the media comes from.
void ProcessedStreamFactory::RedirectTmmbr(const std::shared_ptr<webrtc::IStream>& source,
                                           const std::shared_ptr<webrtc::IStreamOrigin>& target) const {
    using Request = protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest;
    const std::weak_ptr<webrtc::IStreamOrigin> weakTarget = target;
    source->AddDisposable(source->RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        webrtc::StreamListener<Request>([weakTarget](const Request& request) {
            const auto alive = weakTarget.lock();
            // Once the target is gone, requests are dropped and the listener answers false.
            if (!alive) {
                return false;
            }
            alive->PublishTemporaryMaximumMediaStreamBitRate(request);
            return true;
        })));
}

}  // namespace media
}  // namespace tavrin
