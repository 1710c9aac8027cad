/*
 * Connects WebRTC stream subscriptions to an archive file: RTP messages enter through an adapter,
 * pass a chain of filters and end at one archive render device shared by audio and video. The
 * extension of the path selects the buffer duration, from which many queue limits and thresholds
 * are derived, as well as the key frame interval and the logger. One synchronization service
 * covers all subscriptions, so their time stamps can be placed on a common time base. The device
 * is requested before any handler is registered, and its creation ends in a failing check, so the
 * stream pipelines are set up only once a device can be made. Subscriptions own what is attached
 * to them; the message listeners hold only weak pointers.
 */
#include "Media/ArchivePipelineFactory.h"

#include "Audio/ZeroFillGapHandlingStrategy.h"
#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Common/Threading/ThreadAsserter.h"
#include "ForceMonotonicMediaTimeStampsFilter.h"
#include "GapHandlingFilter.h"
#include "LatencyMonitoringFilter.h"
#include "Media/Audio/AudioGapFillTriggerStrategy.h"
#include "Media/Audio/AudioGapFillTriggerWorker.h"
#include "Media/Audio/AudioInfoGeneratingFilter.h"
#include "Media/Audio/AudioPipelineBuilder.h"
#include "Media/Audio/AudioProcessingFilter.h"
#include "Media/Audio/OpusAudioDecoder.h"
#include "Media/Audio/OpusAudioInfoReader.h"
#include "Media/Audio/OpusUtilities.h"
#include "Media/Audio/PrefillAudioAfterFirstKeyFrameFilter.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Media/Audio/SpliceWithTruncateOverlapHandlingStrategy.h"
#include "Media/ClockRateResolver.h"
#include "Media/ClockRateResolverFactory.h"
#include "Media/ClockResolverResolutionMissMode.h"
#include "Media/Converter/RtpRenderDeviceFromAudioFactory.h"
#include "Media/Converter/RtpRenderDeviceFromVideoFactory.h"
#include "Media/IRenderDevice.h"
#include "Media/ISynchronizationService.h"
#include "Media/ISynchronizationServiceBuilder.h"
#include "Media/MediaCapturePipelineBuilderFactory.h"
#include "Media/MonitorFilterFactory.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/PresentationPayloadInsertionTimeStampStrategy.h"
#include "Media/RenderDeviceSinkFilter.h"
#include "Media/RenderDeviceState.h"
#include "Media/RtpRenderDeviceAdapter.h"
#include "Media/Stream/PayloadControlKeyFrameFilter.h"
#include "Media/Stream/RequiresKeyFrameGeneratorFilter.h"
#include "Media/Video/KeyFrameLoggingFilter.h"
#include "Media/Video/VideoCompositionFiltersFactory.h"
#include "MultiplexingPlaybackBufferWorker.h"
#include "NotifyOnControlPacketFilter.h"
#include "OrderingPlaybackBufferWorker.h"
#include "OverlapHandlingFilter.h"
#include "PayloadGapAndTimeDifferenceLoggingFilter.h"
#include "PayloadIdentifierFilter.h"
#include "Pipeline/AcceptedMediaProtocolPayloadSiftingStrategy.h"
#include "Pipeline/Audio/AudioRtpTimeStampCalculator.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/DropPayloadFilter.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/PayloadDurationInsertingFilter.h"
#include "Pipeline/PayloadDurationZeroingFilter.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/PayloadSiftingFilterFactory.h"
#include "Pipeline/PredecessorBasedPayloadDurationDetectionStrategy.h"
#include "Pipeline/Threading/CompositeBufferSizeManager.h"
#include "Pipeline/Threading/DispatchOnDedicatedThreadWorker.h"
#include "Pipeline/Threading/MaxTimeDifferenceBasedBufferSizeManager.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilder.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Pipeline/Threading/SingleThreadAssertingFilter.h"
#include "Pipeline/Threading/TotalDurationBasedBufferSizeManager.h"
#include "Pipeline/Video/DropPayloadsWhileWaitingForKeyFrameFilter.h"
#include "PlaybackTimeBaseOffsetFilter.h"
#include "Video/VideoInfoGeneratingFilter.h"
#include "Video/VideoPayloadDefragmentizer.h"
#include "Video/Vp8PayloadFragmentationStrategy.h"
#include "Video/Vp8VideoCodecStrategy.h"
#include "Video/VpxVideoInfoReader.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamHelper.h"

#include <boost/filesystem/path.hpp>

#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace tavrin {
namespace media {

namespace {

using std::chrono::microseconds;

// Base duration for files, called d below. Most audio limits are multiples of it, so changing it
// moves the reordering hold, the multiplexer hold and the logging thresholds together.
constexpr microseconds kArchiveWebmBufferDuration{2000000};
constexpr microseconds kArchiveWebmMaxIntervalBetweenKeyFrames{15000000};
constexpr microseconds kArchiveWebmPipeBufferDuration{200000};
constexpr microseconds kArchiveWebmPipeMaxIntervalBetweenKeyFrames{1000000};
// Largest time span the queue in front of the writer is configured for: 20 s, well above the 4 s
// that the multiplexer holds payloads of a file.
constexpr microseconds kArchiveWriterWindow{20000000};
constexpr microseconds kArchiveGapMargin{100000};
constexpr microseconds kArchiveAudioDurationGapThreshold{100};
// Limits the summed duration of queued payloads, not their number. The audio queues and the
// single-SSRC video queue both use it.
constexpr microseconds kArchiveReorderQueueLimit{1000000};
constexpr microseconds kArchiveMaxGapToIgnore{100};
// Added to 1.2 d to get the longest gap that is filled: 2.4 s + 15 s = 17.4 s for files, 0.24 s +
// 15 s = 15.24 s for the pipe.
constexpr microseconds kArchiveFillableGapMargin{15000000};
// A fixed hold for single-SSRC video; unlike the audio hold it does not follow the buffer
// duration.
constexpr microseconds kArchiveVideoHoldDuration{2000000};
constexpr const char* kArchiveAudioHandlerName = "Audio Archive Pipeline";
constexpr const char* kArchiveVideoHandlerName = "Video Archive Pipeline";

// factor x duration to the nearest microsecond, halves away from zero, held within 64 bits.
microseconds ArchiveScaled(double factor, const microseconds& duration) {
    // The product is computed and rounded as a double, so a factor such as 1.1 gives whole
    // microseconds: 1.1 x 2000000 becomes 2200000.
    const double value = std::round(factor * static_cast<double>(duration.count()));
    // The largest int64_t turns into 2^63 as a double, one more than the type can hold. Comparing
    // with >= therefore also catches that value, whose conversion back would be undefined
    // behaviour.
    if (value >= static_cast<double>(std::numeric_limits<int64_t>::max())) {
        return microseconds(std::numeric_limits<int64_t>::max());
    }
    // The lower limit, -2^63, is exact as a double, so equality here gives the same result the
    // cast would.
    if (value <= static_cast<double>(std::numeric_limits<int64_t>::min())) {
        return microseconds(std::numeric_limits<int64_t>::min());
    }
    return microseconds(static_cast<int64_t>(value));
}

template <typename Values>
std::string ArchiveJoined(const Values& values) {
    // The separator is written before each value except the first, so 7 and 9 give "7, 9", a
    // single value has no comma and an empty container gives an empty string.
    std::ostringstream text;
    bool first = true;
    for (const auto& value : values) {
        text << (first ? "" : ", ") << value;
        first = false;
    }
    return text.str();
}

// The one monitor filter factory the archive's capture pipeline builder factory is given: none.
const std::shared_ptr<MonitorFilterFactory>& ArchiveMonitorFilterFactory() {
    // A static local keeps the returned reference valid after the call. The pointer itself is
    // empty.
    static const std::shared_ptr<MonitorFilterFactory> none;
    return none;
}

using ArchiveDurationObservable = observable::IObservable<microseconds, std::exception>;

// An observable that gives each subscriber the one value and completes.
std::shared_ptr<ArchiveDurationObservable> ArchiveConstant(const observable::ObservableFactory& factory,
                                                           const microseconds& value) {
    // The value is captured by copy, so the observable does not depend on the caller's reference,
    // which may be to a temporary such as a computed sum.
    return factory.CreateObservable<microseconds, std::exception>(
        [value](const std::shared_ptr<observable::ISubscriber<microseconds, std::exception>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            // The value has to go out before the completion, after which a subscriber expects
            // nothing more. Both happen during the subscription itself, so there is nothing left
            // to cancel and a null disposable is enough.
            subscriber->OnNext(value);
            subscriber->OnCompleted();
            return std::make_unique<disposable::NullDisposable>();
        });
}

// Hands each RTP message to the adapter while it lives, and reports itself expired once it is gone.
webrtc::StreamListener<std::shared_ptr<pipeline::Payload>> ArchiveRtpListener(
    const std::shared_ptr<RtpRenderDeviceAdapter>& adapter) {
    // A strong pointer here would keep the adapter, and the pipeline behind it, alive for as long
    // as the listener exists. Ownership lies with the subscription's disposables instead.
    const std::weak_ptr<RtpRenderDeviceAdapter> weakAdapter = adapter;
    return [weakAdapter](const std::shared_ptr<pipeline::Payload>& message) {
        // The locked pointer is held for the whole call, so the adapter cannot be destroyed on
        // another thread while it handles the message.
        const auto alive = weakAdapter.lock();
        if (!alive) {
            return false;
        }
        alive->HandleRtpMessage(message);
        return true;
    };
}

// Wraps a shared object in the form AddDisposable takes. The archive device is wrapped anew for
// each subscription, so several wrappers can refer to the same device.
std::unique_ptr<disposable::IDisposable> ArchiveOwning(
    const std::shared_ptr<disposable::IWrappableInDisposable>& object) {
    return std::make_unique<disposable::DisposableWrapper<>>(object);
}

std::string ArchiveSsrcList(const std::shared_ptr<webrtc::IStreamSubscription>& subscription) {
    // SSRCs are copied into plain 64-bit integers so that ArchiveJoined prints them as numbers.
    std::vector<uint64_t> ssrcs;
    for (const auto& ssrc : webrtc::StreamHelper::GetSsrcs(subscription)) {
        ssrcs.push_back(static_cast<uint64_t>(ssrc));
    }
    return ArchiveJoined(ssrcs);
}

// What one audio subscription gets once every subscription's pipeline is built.
struct ArchiveAudioAttachment {
    std::shared_ptr<webrtc::IStreamSubscription> subscription;
    pipeline::PayloadIdentifier ssrc;
    // Kept next to the adapter because the start packet is applied to the pipeline directly and
    // does not pass through the adapter.
    std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>> pipeline;
    std::shared_ptr<RtpRenderDeviceAdapter> adapter;
    std::string ssrcs;
};

}  // namespace

// Derives the timing and logger from the path, then makes the device, then the audio pipelines and
// finally the video pipeline. A failure while making the device leaves the subscriptions without
// handlers or disposables from this factory.
std::shared_ptr<webrtc::IArchivePipeline> ArchivePipelineFactory::CreateArchivePipeline(
    const std::string& filePath, const Subscriptions& audioSubscriptions,
    const boost::optional<std::shared_ptr<webrtc::IStreamSubscription>>& videoSubscription) const {
    std::shared_ptr<webrtc::IArchivePipeline> result;
    // A copy, so that video can be appended for synchronization while the caller's list stays
    // audio only for the steps below.
    Subscriptions all = audioSubscriptions;
    if (videoSubscription) {
        all.push_back(*videoSubscription);
    }
    const auto synchronizationBuilder = synchronizationServiceBuilderFactory_->Create();
    synchronizationBuilder->AddSubscriptions(all);
    const auto synchronizationService = synchronizationBuilder->BuildSynchronizationService();

    // The extension includes its dot and is compared with case: "call.webmpipe" gives ".webmpipe",
    // whereas "call.WEBM" matches none of the branches.
    const std::string extension = boost::filesystem::path(filePath).extension().string();
    const bool pipe = extension == ".webmpipe";
    // Only the pipe has short timings, 200 ms of buffer and 1 s between key frames. Other
    // extensions, ".chkm" among them, get 2 s and 15 s.
    const microseconds bufferDuration = pipe ? kArchiveWebmPipeBufferDuration : kArchiveWebmBufferDuration;
    const microseconds maxIntervalBetweenKeyFrames =
        pipe ? kArchiveWebmPipeMaxIntervalBetweenKeyFrames : kArchiveWebmMaxIntervalBetweenKeyFrames;
    // Starting from the WebM logger means the pointer is set even for an unknown extension, if
    // execution continues past the assertion below.
    std::shared_ptr<logging::Logger> logger = webMLogger_;
    if (extension == ".webm") {
        logger = webMLogger_;
    } else if (pipe) {
        logger = webMPipeLogger_;
    } else if (extension == ".chkm") {
        logger = chunkMuxerLogger_;
    } else {
        TAVRIN_DEBUG_ASSERT(false, "Unable to parse extension [" << extension << "] for file [" << filePath << "]");
    }

    const auto device = CreateFileArchivingRenderDevice(filePath, audioSubscriptions, videoSubscription, &result,
                                                        bufferDuration, maxIntervalBetweenKeyFrames, logger);
    // Not reached while the device cannot be made.
    TAVRIN_CHECK(device != nullptr, "No archive render device for file [" << filePath << "]");
    // Both calls receive the same device and the same synchronization service, which is what
    // brings the streams together in one archive. Audio is attached before video is built, so a
    // failure in the video step finds the audio handlers already registered.
    CreateAudioArchivePipelines(device, audioSubscriptions, synchronizationService, bufferDuration, logger);
    if (videoSubscription) {
        CreateVideoArchivePipelines(device, *videoSubscription, synchronizationService, bufferDuration, logger);
    }
    return result;
}

// Gathers the SSRCs of the streams and derives from d the limits of the stages around the
// multiplexer. The loggers, the multiplexing worker and its queue have to agree on these values,
// so a change to one multiple of d affects the others. The method ends in a failing check, and
// callers get an exception.
std::shared_ptr<IRenderDevice> ArchivePipelineFactory::CreateFileArchivingRenderDevice(
    const std::string& filePath, const Subscriptions& audioSubscriptions,
    const boost::optional<std::shared_ptr<webrtc::IStreamSubscription>>& videoSubscription,
    std::shared_ptr<webrtc::IArchivePipeline>* /*archivePipeline*/, const microseconds& bufferDuration,
    const microseconds& maxIntervalBetweenKeyFrames, const std::shared_ptr<logging::Logger>& logger) const {
    const auto pipelineBuilder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();

    // One set of stream identifiers is shared by the gap loggers and the multiplexing worker, so
    // they watch the same streams. An SSRC that occurs twice is kept once.
    std::unordered_set<pipeline::PayloadIdentifier> ssrcs;
    PayloadGapAndTimeDifferenceLoggingFilter::ClockRateResolvers clockRateResolvers;
    clockRateResolvers.reserve(audioSubscriptions.size());
    for (const auto& subscription : audioSubscriptions) {
        const pipeline::PayloadIdentifier ssrc(webrtc::StreamHelper::GetSsrc(subscription));
        ssrcs.insert(ssrc);
        // Resolvers are entered for audio SSRCs only; the clock rate is looked up in the SDP of
        // the subscription the SSRC belongs to.
        clockRateResolvers.emplace(
            ssrc, clockRateResolverFactory_->CreateClockRateResolver(
                      subscription->GetSdp(), ClockResolverResolutionMissMode::kReturnDefaultWithDebugAssert));
    }
    // "Video" is added only when a video SSRC is found, so the tags tell which streams the
    // multiplexer was set up for. They go to both the worker and the queue around it.
    std::vector<std::string> tags{logger->GetName(), "Audio"};
    std::shared_ptr<pipeline::ISharedPayloadFilter> keyFrameRequests;
    if (videoSubscription) {
        // The filter gets a weak pointer because the subscription is later handed the archive
        // device as a disposable. A strong pointer back from a filter inside that device would
        // form a cycle that keeps both alive.
        keyFrameRequests = std::make_shared<stream::PayloadControlKeyFrameFilter>(
            std::weak_ptr<webrtc::IStreamSubscription>(*videoSubscription), boost::none);
        const auto videoSsrcs = webrtc::StreamHelper::GetSsrcs(*videoSubscription);
        // back() is undefined on an empty vector, so this case has to be split off first. It is
        // only logged; the audio SSRCs already gathered stay in use.
        if (videoSsrcs.empty()) {
            TAVRIN_LOG(logger, Warn) << "Video stream subscription has no SSRCs.";
        } else {
            // Of several video SSRCs only the last enters the set: 11 and 12 leave 12.
            ssrcs.insert(pipeline::PayloadIdentifier(videoSsrcs.back()));
            tags.emplace_back("Video");
        }
    }
    std::vector<uint64_t> printedSsrcs;
    for (const auto& ssrc : ssrcs) {
        printedSsrcs.push_back(ssrc.GetValue());
    }
    TAVRIN_LOG(logger, Debug) << "Constructing FileArchivingRenderDevice for SSRCs [" << ArchiveJoined(printedSsrcs)
                              << "] to file [" << filePath << "]";

    const auto prefill = std::make_shared<audio::PrefillAudioAfterFirstKeyFrameFilter>(
        payloadFactory_,
        std::make_shared<audio::SilenceAudioSignalGeneratorFactory>(bufferFactory_, randomNumberGeneratorFactory_),
        logger);
    const auto audioPipelineBuilder = std::make_shared<audio::AudioPipelineBuilder>(
        std::make_shared<MediaCapturePipelineBuilderFactory>(
            disposableFactory_, bufferFactory_, eventHandlerFactory_, payloadFactory_, timeProvider_,
            ArchiveMonitorFilterFactory(), intervalExponentialMovingAverageFactory_, logger),
        bufferFactory_, payloadFactory_, producerConsumerThreadFilterBuilderFactory_, audioConverterBuilderFactory_,
        audioSignalGeneratorFactory_, invalidRtpTimeStampDetectorFactory_, mediaTimerFactory_, timeProvider_,
        eventHandlerFactory_, controlPacketFactory_, observableFactory_, logger);
    audioPipelineBuilder->WithAudioFecRedundancyPercentage(0);
    audioPipelineBuilder->WithoutDispatcher();
    // The input is PCM because the audio pipelines decode their Opus packets before the sink
    // passes them on. This side encodes them to Opus again, so the two formats have to change
    // together with the decoder in CreateAudioArchivePipelines.
    audioPipelineBuilder->WithInputMediaProtocol(pipeline::MediaProtocol::kPcm);
    audioPipelineBuilder->WithOutputMediaProtocols({pipeline::MediaProtocol::kOpus});
    const auto audioProcessing = std::make_shared<audio::AudioProcessingFilter>(
        eventHandlerFactory_, audioPipelineBuilder, static_cast<pipeline::audio::AudioChannels>(kAudioChannels),
        kSampleRate, logger);

    // With d = 2 s for files, r is 2.2 s; with the pipe's 200 ms it is 220 ms. The extra tenth
    // leaves room above the time for which the audio pipelines hold payloads to reorder them.
    const microseconds d = bufferDuration;
    const microseconds r = ArchiveScaled(1.1, d);
    // The three durations have the same type, so swapping them would still compile; their order is
    // delay within one SSRC, latency, then media time against steady clock. The lambda captures by
    // reference and must not outlive this method.
    const auto gapLogger = [&](const std::string& tag, logging::LogLevel level, microseconds intraSsrcDelay,
                               microseconds latency, microseconds mediaVersusSteadyClock) {
        return std::make_shared<PayloadGapAndTimeDifferenceLoggingFilter>(
            timeProvider_, logger->Clone(), ssrcs, intraSsrcDelay, latency, mediaVersusSteadyClock,
            kArchiveAudioDurationGapThreshold, clockRateResolvers, level, tag);
    };
    // For files the limits are 2.3 s, 2.1 s and 2.3 s, for the pipe 320 ms, 300 ms and 320 ms. The
    // margin of 100 ms keeps payloads that are delayed by just the planned buffering below them.
    const auto beforeMuxer = gapLogger("BeforeMuxer", logging::LogLevel::Info, r + kArchiveGapMargin,
                                       d + kArchiveGapMargin, r + kArchiveGapMargin);

    const auto multiplexingWorker = std::make_shared<MultiplexingPlaybackBufferWorker>(
        std::shared_ptr<const environment::ITimeProvider>(timeProvider_), logger, false, tags, ssrcs);
    // Twice the buffer duration: 4 s for files and 400 ms for the pipe. The thresholds after the
    // multiplexer are built on the same 2 d and have to follow if this changes.
    multiplexingWorker->SetHoldDuration(2 * d);
    auto multiplexerBuilder = producerConsumerThreadFilterBuilderFactory_->CreateBuilder();
    // The first argument keys payloads by media type, and the factory creates a size manager with
    // the limit r for a type. Audio and video are thus measured separately, and the time distance
    // between the two does not count against either queue.
    multiplexerBuilder.SetBufferWorker(multiplexingWorker)
        .SetQueueSizeManager(pipeline::threading::CompositeBufferSizeManager<pipeline::MediaType>::Create(
            [](const pipeline::Payload& payload) { return payload.GetMediaType(); },
            std::make_shared<
                generic::TrivialFactory<pipeline::threading::MaxTimeDifferenceBasedBufferSizeManager,
                                        pipeline::threading::IProducerConsumerThreadFilterBufferSizeManager,
                                        meta::TypeList<microseconds>, meta::TypeList<>>>(r)));
    for (const auto& tag : tags) {
        multiplexerBuilder.AddTag(tag);
    }
    const auto multiplexer = multiplexerBuilder.BuildFilter();

    // The multiplexer hold plus the margin: 4.1 s for files, 500 ms for the pipe. A threshold
    // below 2 d would report the intended hold as a delay.
    const microseconds afterMuxerThreshold = 2 * d + kArchiveGapMargin;
    const auto afterMuxer = gapLogger("AfterMuxer", logging::LogLevel::Info, afterMuxerThreshold, afterMuxerThreshold,
                                      afterMuxerThreshold + microseconds(100));
    // The control packet factory takes a non-const buffer factory, while this class keeps a
    // pointer to const, hence the cast. The interval is the one chosen from the extension, 15 s or
    // 1 s.
    const auto requiresKeyFrames = std::make_shared<stream::RequiresKeyFrameGeneratorFilter>(
        std::make_shared<pipeline::ControlPacketFactory>(std::const_pointer_cast<memory::BufferFactory>(bufferFactory_),
                                                         payloadFactory_, timeProvider_),
        maxIntervalBetweenKeyFrames);
    const auto throttling =
        keyFrameRequestThrottlingPayloadFilterFactory_->CreateKeyFrameRequestThrottlingPayloadFilter(
            kMinIntervalBeforeNewKeyFrameRequest);
    const auto closeNotification = std::make_shared<NotifyOnControlPacketFilter>(
        pipeline::control::ControlPayloadType::kCloseOpenHandles, eventHandlerFactory_, logger);
    const auto singleThread =
        std::make_shared<pipeline::threading::SingleThreadAssertingFilter<pipeline::SharedPayloadFlow>>(
            std::make_shared<threading::ThreadAsserter>(), std::vector<std::string>{"archive"});
    auto writerBuilder = producerConsumerThreadFilterBuilderFactory_->CreateBuilder();
    // Writing gets a queue with its own thread, so slow file output does not block the thread that
    // delivers payloads until the 20 s window is used up.
    writerBuilder
        .SetQueueSizeManager(
            std::make_shared<pipeline::threading::MaxTimeDifferenceBasedBufferSizeManager>(kArchiveWriterWindow))
        .SetBufferWorker(std::make_shared<pipeline::threading::DispatchOnDedicatedThreadWorker>())
        .AddTag("WebM");
    const auto writer = writerBuilder.BuildFilter();
    // Uses the same limits as the logger after the multiplexer but logs at Warn instead of Info.
    const auto preWebM =
        gapLogger("PreWebM", logging::LogLevel::Warn, afterMuxerThreshold, afterMuxerThreshold, afterMuxerThreshold);

    // No container writer: every stage built above goes as the failure leaves.
    TAVRIN_CHECK_AT_LEVEL(false, logging::LogLevel::Warn, "Archiving not supported without libwebm");
    return nullptr;
}

// Works in two passes: the first builds a pipeline for each subscription, the second attaches
// them. Each subscription has two pipelines in sequence. The main one orders and decodes its
// packets and ends in the gap-fill worker; that worker holds the device around the second one,
// which leads through overlap and gap handling to the archive.
void ArchivePipelineFactory::CreateAudioArchivePipelines(
    const std::shared_ptr<IRenderDevice>& archiveRenderDevice, const Subscriptions& audioSubscriptions,
    const std::shared_ptr<ISynchronizationService>& synchronizationService, const microseconds& bufferDuration,
    const std::shared_ptr<logging::Logger>& logger) const {
    const microseconds d = bufferDuration;
    // The logger is captured by reference, which is enough because the lambda is used only during
    // this call.
    const auto latency = [this, &logger](const std::initializer_list<std::string>& tags) {
        return LatencyMonitoringFilter::CreateLatencyMonitoringFilter(timeProvider_, payloadFactory_, logger, tags,
                                                                      intervalExponentialMovingAverageFactory_);
    };
    // Built for every subscription first: a subscription that cannot be archived leaves none attached.
    std::vector<ArchiveAudioAttachment> attachments;
    attachments.reserve(audioSubscriptions.size());
    for (const auto& subscription : audioSubscriptions) {
        const std::string ssrcs = ArchiveSsrcList(subscription);
        TAVRIN_LOG(logger, Debug) << "Creating Audio ArchivePipeline for SSRCs [" << ssrcs << "]";
        const auto mainBuilder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
        const pipeline::PayloadIdentifier ssrc(webrtc::StreamHelper::GetSsrc(subscription));

        const auto rtpDropper =
            std::make_shared<pipeline::DropPayloadFilter>(pipeline::DropPayloadFilter::kDropRtpCondition, logger,
                                                          std::vector<std::string>{"audio archiving", "RTP dropper"});
        // Admits only the SSRC of this subscription. Packets injected into the pipeline have to
        // carry the same identifier, as the start packet below does.
        const auto identifierGate = PayloadIdentifierFilter::CreatePayloadIdentifierFilter({ssrc}, logger);
        // Durations are cleared before the next filter sets them, so that no value brought in by a
        // packet remains beside those derived from a payload's predecessor.
        const auto durationZeroing = std::make_shared<pipeline::PayloadDurationZeroingFilter>(payloadFactory_);
        const auto durationInserting = std::make_shared<pipeline::PayloadDurationInsertingFilter>(
            pipeline::MediaType::kAudio, std::make_shared<pipeline::PredecessorBasedPayloadDurationDetectionStrategy>(),
            payloadFactory_);
        const auto orderingWorker = std::make_shared<OrderingPlaybackBufferWorker>(
            timeProvider_, std::make_shared<PresentationPayloadInsertionTimeStampStrategy>(), logger->Clone());
        // A packet that arrives behind its successors can still take its place if it is late by
        // less than d: 2 s for files, 200 ms for the pipe.
        orderingWorker->SetHoldDuration(d);
        auto reorderingBuilder = producerConsumerThreadFilterBuilderFactory_->CreateBuilder();
        reorderingBuilder.SetBufferWorker(orderingWorker)
            .SetQueueSizeManager(
                std::make_shared<pipeline::threading::TotalDurationBasedBufferSizeManager>(kArchiveReorderQueueLimit))
            .AddTag(logger->GetName())
            .AddTag("Audio");
        const auto reordering = reorderingBuilder.BuildFilter();
        // Each subscription has its own filter, but all of them use the one synchronization
        // service, so separate streams can be aligned with each other.
        const auto timeBaseOffset = std::make_shared<PlaybackTimeBaseOffsetFilter>(synchronizationService);

        const auto overlapHandling = std::make_shared<OverlapHandlingFilter>(
            std::make_shared<audio::SpliceWithTruncateOverlapHandlingStrategy>(payloadFactory_, logger));
        // Two bounds frame what is filled: gaps up to 100 microseconds are ignored, longer ones
        // are filled up to 1.2 d + 15 s, which is 17.4 s for files. Both are given as observables
        // because the strategy takes changing values, although these stay constant.
        const auto gapHandling =
            std::make_shared<GapHandlingFilter>(std::make_shared<audio::ZeroFillGapHandlingStrategy>(
                ArchiveConstant(*observableFactory_, kArchiveMaxGapToIgnore),
                ArchiveConstant(*observableFactory_, ArchiveScaled(1.2, d) + kArchiveFillableGapMargin), bufferFactory_,
                payloadFactory_, audioSignalGeneratorFactory_, logger));
        const auto sink = std::make_shared<RenderDeviceSinkFilter>(archiveRenderDevice);

        const auto opusUtilities = std::make_shared<audio::OpusUtilities>(bufferFactory_);
        const auto audioInfo = std::make_shared<audio::AudioInfoGeneratingFilter>(
            bufferFactory_, payloadFactory_, std::make_shared<audio::OpusAudioInfoReader>(opusUtilities), logger);
        const auto decoder = std::make_shared<audio::OpusAudioDecoder>(
            audio::OpusUtilities::kWebRtcOpusMaxEncodeFrameSize, pipeline::MediaProtocol::kPcm, bufferFactory_,
            payloadFactory_, opusUtilities, audioSignalGeneratorFactory_, logger);

        // Decoded audio: overlaps cut, gaps filled, then the archive.
        const auto decodedBuilder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
        // Overlaps come before gaps, so the gap filter measures the distance between payloads
        // whose ends have already been cut back. The sink has to be last, since it hands the
        // result to the shared archive device.
        decodedBuilder->AddFilter(overlapHandling).AddFilter(gapHandling).AddFilter(sink);
        const auto decodedDevice = payloadPipelineRenderDeviceFactory_->CreatePayloadPipelineRenderDevice(
            std::make_shared<RenderDeviceState>(eventHandlerFactory_), decodedBuilder->BuildPayloadPipeline(), logger);

        // The trigger threshold is 1.1 d, 2.2 s or 220 ms, a tenth more than the reordering stage
        // holds payloads. The queue around this worker is limited to 1.5 d, 3 s or 300 ms, and so
        // leaves room above the threshold.
        const auto gapFillWorker = std::make_shared<audio::AudioGapFillTriggerWorker>(
            std::make_shared<pipeline::audio::AudioRtpTimeStampCalculator>(),
            std::make_shared<audio::AudioGapFillTriggerStrategy>(ArchiveScaled(1.1, d), subscription, payloadFactory_,
                                                                 timeProvider_, logger),
            decodedDevice, timeProvider_, payloadFactory_, logger);
        auto gapFillBuilder = producerConsumerThreadFilterBuilderFactory_->CreateBuilder();
        gapFillBuilder.SetBufferWorker(gapFillWorker)
            .SetQueueSizeManager(
                std::make_shared<pipeline::threading::TotalDurationBasedBufferSizeManager>(ArchiveScaled(1.5, d)))
            .AddTag(logger->GetName())
            .AddTag("Audio")
            .AddTag("GapFillTrigger");
        const auto gapFill = gapFillBuilder.BuildFilter();

        // The order matters. Durations are set before reordering because that queue is limited by
        // total duration, and the time base is applied first because payloads are sorted by
        // presentation time. Audio info is read from Opus packets, so it precedes the decoder,
        // while the gap-fill worker passes on PCM and therefore follows it.
        mainBuilder->AddFilter(rtpDropper)
            .AddFilter(identifierGate)
            .AddFilter(latency({"Audio", "PayloadIdentifier", "Done"}))
            .AddFilter(durationZeroing)
            .AddFilter(durationInserting)
            .AddFilter(timeBaseOffset)
            .AddFilter(reordering)
            .AddFilter(latency({"Audio", "Reordering", "Done"}))
            .AddFilter(audioInfo)
            .AddFilter(decoder)
            .AddFilter(gapFill)
            .AddFilter(latency({"AudioGapFillTrigger", "Done"}));
        const auto mainPipeline = mainBuilder->BuildPayloadPipeline();

        const auto payloadTypes = webrtc::StreamHelper::GetRtpPayloadTypes(subscription);
        const auto protocols = webrtc::StreamHelper::GetMediaProtocols(subscription);
        // front() below needs both lists to be non-empty. A failure leaves the loop before the
        // second pass, so the pipelines built for earlier subscriptions are released and no
        // subscription has been attached.
        TAVRIN_CHECK_AT_LEVEL(!payloadTypes.empty() && !protocols.empty(), logging::LogLevel::Warn,
                              "Require an audio payload type and media protocol to archive SSRCs [" << ssrcs << "]");
        const auto mainDevice = payloadPipelineRenderDeviceFactory_->CreatePayloadPipelineRenderDevice(
            std::make_shared<RenderDeviceState>(eventHandlerFactory_), mainPipeline, logger);
        // Only the first payload type and the first protocol of the subscription are used; further
        // entries are not archived.
        const auto adapter = converter::RtpRenderDeviceFromAudioFactory(payloadFactory_, bufferFactory_, logger)
                                 .CreateRtpRenderDevice(payloadTypes.front(), protocols.front(), mainDevice);
        attachments.push_back({subscription, ssrc, mainPipeline, adapter, ssrcs});
    }

    // Nothing in this pass starts until all pipelines exist. The start packet carries the SSRC of
    // its own subscription because the identifier filter near the head of the pipeline admits no
    // other, and its time is the current steady clock.
    for (const auto& attachment : attachments) {
        // Starts the gap-fill worker's time line before any RTP can arrive.
        attachment.pipeline->ApplyFilters(controlPacketFactory_->CreatePacket(
            pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kAudioStart,
                                                  timeProvider_->GetSteadyClockTimePoint()),
            attachment.ssrc));
        // The attachments vector ends with this method and the listener holds only a weak pointer,
        // so the subscription has to take ownership of the adapter here. Without this, the first
        // message after the return would find the adapter gone.
        attachment.subscription->AddDisposable(ArchiveOwning(attachment.adapter));
        attachment.subscription->AddDisposable(ArchiveOwning(archiveRenderDevice));
        // Registration comes last because messages can arrive from then on. Its result goes to the
        // subscription too, so the handler's registration ends together with the subscription's
        // other disposables.
        attachment.subscription->AddDisposable(attachment.subscription->RegisterRtpMessageHandler(
            ArchiveRtpListener(attachment.adapter), kArchiveAudioHandlerName));
        TAVRIN_LOG(logger, Debug) << "Finished creating Audio ArchivePipeline for SSRCs [" << attachment.ssrcs << "]";
    }
}

// Selects a filter chain by the number of SSRCs, ends it with the archive sink and attaches it to
// the subscription. All steps that can fail a check come before the first AddDisposable, so such a
// failure leaves the subscription as it was.
void ArchivePipelineFactory::CreateVideoArchivePipelines(
    const std::shared_ptr<IRenderDevice>& archiveRenderDevice,
    const std::shared_ptr<webrtc::IStreamSubscription>& videoSubscription,
    const std::shared_ptr<ISynchronizationService>& synchronizationService, const microseconds& bufferDuration,
    const std::shared_ptr<logging::Logger>& logger) const {
    // VP8 is the only protocol passed on to either chain. Another codec would also need its own
    // defragmenting strategy and info reader in the single-SSRC chain.
    const std::unordered_set<pipeline::MediaProtocol> protocols{pipeline::MediaProtocol::kVp8};
    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    const auto ssrcs = webrtc::StreamHelper::GetSsrcs(videoSubscription);
    const std::string ssrcList = ArchiveSsrcList(videoSubscription);
    TAVRIN_LOG(logger, Debug) << "Creating Video ArchivePipeline for SSRCs [" << ssrcList << "]";

    // One SSRC, or none, takes the plain chain; from two on, for example 11 and 12, the streams
    // need composing into one. Only the composition receives the buffer duration, since the plain
    // chain uses a fixed hold.
    const Filters filters =
        ssrcs.size() < 2
            ? CreateVideoArchivePipelineForOneSsrc(videoSubscription, synchronizationService, protocols, logger)
            : videoCompositionFiltersFactory_->CreateVideoCompositionFilters(
                  synchronizationService, videoSubscription, kMinIntervalBeforeNewKeyFrameRequest, {logger->GetName()},
                  bufferDuration, protocols);
    for (const auto& filter : filters) {
        builder->AddFilter(filter);
    }
    // Neither chain contains a sink, so it is added here once and after all other filters.
    builder->AddFilter(std::make_shared<RenderDeviceSinkFilter>(archiveRenderDevice));
    const auto adapter = CreateVideoRtpRenderDeviceAdapter(videoSubscription, builder->BuildPayloadPipeline(), logger);

    // The same rule as for audio: the listener does not keep the adapter alive, so ownership
    // passes to the subscription before the handler is registered.
    videoSubscription->AddDisposable(ArchiveOwning(adapter));
    videoSubscription->AddDisposable(ArchiveOwning(archiveRenderDevice));
    videoSubscription->AddDisposable(
        videoSubscription->RegisterRtpMessageHandler(ArchiveRtpListener(adapter), kArchiveVideoHandlerName));
    TAVRIN_LOG(logger, Debug) << "Finished creating Video ArchivePipeline for SSRCs [" << ssrcList << "]";
}

// Creates the filters and returns them in the order in which payloads must pass them. Nothing is
// attached here, and the caller adds the sink.
ArchivePipelineFactory::Filters ArchivePipelineFactory::CreateVideoArchivePipelineForOneSsrc(
    const std::shared_ptr<webrtc::IStreamSubscription>& videoSubscription,
    const std::shared_ptr<ISynchronizationService>& synchronizationService,
    const std::unordered_set<pipeline::MediaProtocol>& acceptedProtocols,
    const std::shared_ptr<logging::Logger>& logger) const {
    const pipeline::PayloadIdentifier ssrc(webrtc::StreamHelper::GetSsrc(videoSubscription));
    const auto latency = [this, &logger](const std::initializer_list<std::string>& tags) {
        return LatencyMonitoringFilter::CreateLatencyMonitoringFilter(timeProvider_, payloadFactory_, logger, tags,
                                                                      intervalExponentialMovingAverageFactory_);
    };

    const auto identifierGate = PayloadIdentifierFilter::CreatePayloadIdentifierFilter({ssrc}, logger);
    // As for audio, existing durations are cleared so that only those derived from the preceding
    // payload remain. The reordering queue adds them up to apply its limit.
    const auto durationZeroing = std::make_shared<pipeline::PayloadDurationZeroingFilter>(payloadFactory_);
    const auto durationInserting = std::make_shared<pipeline::PayloadDurationInsertingFilter>(
        pipeline::MediaType::kVideo, std::make_shared<pipeline::PredecessorBasedPayloadDurationDetectionStrategy>(),
        payloadFactory_);
    const auto orderingWorker = std::make_shared<OrderingPlaybackBufferWorker>(
        timeProvider_, std::make_shared<PresentationPayloadInsertionTimeStampStrategy>(), logger->Clone());
    // Fragments that arrive out of order have 2 s to be sorted into place before the
    // defragmentizer sees them.
    orderingWorker->SetHoldDuration(kArchiveVideoHoldDuration);
    auto reorderingBuilder = producerConsumerThreadFilterBuilderFactory_->CreateBuilder();
    reorderingBuilder.SetBufferWorker(orderingWorker)
        .SetQueueSizeManager(
            std::make_shared<pipeline::threading::TotalDurationBasedBufferSizeManager>(kArchiveReorderQueueLimit))
        .AddTag(logger->GetName())
        .AddTag("Video");
    const auto reordering = reorderingBuilder.BuildFilter();
    const auto timeBaseOffset = std::make_shared<PlaybackTimeBaseOffsetFilter>(synchronizationService);
    // Keeps media time stamps from running backwards. It follows the reordering stage, so time
    // stamps that are merely out of order on arrival have already been sorted and need no change.
    const auto monotonic =
        std::make_shared<ForceMonotonicMediaTimeStampsFilter>(ssrc.GetValue(), logger->Clone(), payloadFactory_);
    const auto videoInfo = std::make_shared<video::VideoInfoGeneratingFilter>(
        bufferFactory_, payloadFactory_,
        std::make_shared<video::VpxVideoInfoReader>(std::make_shared<video::Vp8VideoCodecStrategy>()), logger);
    // One control packet factory serves both the defragmentizer and the key frame gate. As above,
    // the cast is there because it takes a non-const buffer factory.
    const auto controlPackets = std::make_shared<pipeline::ControlPacketFactory>(
        std::const_pointer_cast<memory::BufferFactory>(bufferFactory_), payloadFactory_, timeProvider_);
    // Joins the VP8 fragments of a frame, which relies on their being in sequence; it therefore
    // has to stay behind the reordering filter.
    const auto defragmentizer = std::make_shared<video::VideoPayloadDefragmentizer>(
        payloadFactory_, bufferFactory_, controlPackets, std::make_shared<video::Vp8PayloadFragmentationStrategy>(),
        logger);
    const auto rtpDropper =
        std::make_shared<pipeline::DropPayloadFilter>(pipeline::DropPayloadFilter::kDropRtpCondition, logger,
                                                      std::vector<std::string>{"video archiving", "RTP dropper"});
    // Lets through only the accepted protocols. It stands before the info generator, whose reader
    // understands VP8 alone.
    const auto protocolSift = pipeline::PayloadSiftingFilterFactory(logger).CreatePayloadSiftingImmutableFilter(
        std::make_shared<pipeline::AcceptedMediaProtocolPayloadSiftingStrategy>(acceptedProtocols));
    const auto keyFrameGate =
        std::make_shared<pipeline::video::DropPayloadsWhileWaitingForKeyFrameFilter>(controlPackets, logger);
    // Uses the same minimum interval that the composition chain is given, so requests for key
    // frames are limited alike for one SSRC and for several.
    const auto throttle = keyFrameRequestThrottlingPayloadFilterFactory_->CreateKeyFrameRequestThrottlingPayloadFilter(
        kMinIntervalBeforeNewKeyFrameRequest);
    const auto keyFrameLogging = std::make_shared<video::KeyFrameLoggingFilter>(timeProvider_, logger);

    // The RTP dropper and the protocol filter follow the defragmentizer, so they judge whole
    // frames and remove packets still in RTP form. Video info is generated before the key frame
    // logging and the gate, both of which depend on telling key frames from other frames. Moving
    // the gate ahead of it would take that information away.
    return Filters{identifierGate,
                   latency({"Video", "PayloadIdentifier", "Done"}),
                   durationZeroing,
                   durationInserting,
                   timeBaseOffset,
                   reordering,
                   latency({"Video", "Reordering", "Done"}),
                   monotonic,
                   defragmentizer,
                   rtpDropper,
                   protocolSift,
                   videoInfo,
                   keyFrameLogging,
                   latency({"Video", "InfoGenerating", "Done"}),
                   keyFrameGate,
                   throttle};
}

// Puts a pipeline behind a render device and that device behind an RTP adapter, which is where
// incoming messages enter. The caller has to keep the returned adapter alive.
std::shared_ptr<RtpRenderDeviceAdapter> ArchivePipelineFactory::CreateVideoRtpRenderDeviceAdapter(
    const std::shared_ptr<webrtc::IStreamSubscription>& videoSubscription,
    const std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>>& payloadPipeline,
    const std::shared_ptr<logging::Logger>& logger) const {
    const auto payloadTypes = webrtc::StreamHelper::GetRtpPayloadTypes(videoSubscription);
    // Payload types and protocols are checked separately so the message names the missing one.
    // Both checks protect the front() calls below, which are undefined on an empty list.
    TAVRIN_CHECK_AT_LEVEL(!payloadTypes.empty(), logging::LogLevel::Warn,
                          "Require a video payload type to create rtp render device adapter");
    const auto protocols = webrtc::StreamHelper::GetMediaProtocols(videoSubscription);
    TAVRIN_CHECK_AT_LEVEL(!protocols.empty(), logging::LogLevel::Warn,
                          "Require a video media protocol to create rtp render device adapter");
    // Extra protocols are reported but do not stop the archive: with two entries the first is used
    // and the second appears only in this log line.
    if (protocols.size() >= 2) {
        TAVRIN_LOG(logger, Info) << "Stream has more than one video protocol [" << ArchiveJoined(protocols)
                                 << "], but only the first one will be archived: [" << protocols.front()
                                 << "] for video SSRCs [" << ArchiveSsrcList(videoSubscription) << "]";
    }
    // The device gets a new state of its own, separate from that of the archive device at the end
    // of the pipeline.
    const auto device = payloadPipelineRenderDeviceFactory_->CreatePayloadPipelineRenderDevice(
        std::make_shared<RenderDeviceState>(eventHandlerFactory_), payloadPipeline, logger);
    return converter::RtpRenderDeviceFromVideoFactory(payloadFactory_, bufferFactory_, logger)
        .CreateRtpRenderDevice(payloadTypes.front(), protocols.front(), device);
}

}  // namespace media
}  // namespace tavrin
