#include "Media/ArchivePipelineFactory.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Media/Audio/AudioPipelineBuilder.h"
#include "Media/Audio/AudioProcessingFilter.h"
#include "Media/Audio/PrefillAudioAfterFirstKeyFrameFilter.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Media/ClockRateResolver.h"
#include "Media/ClockRateResolverFactory.h"
#include "Media/ClockResolverResolutionMissMode.h"
#include "Media/ISynchronizationService.h"
#include "Media/ISynchronizationServiceBuilder.h"
#include "Media/MediaCapturePipelineBuilderFactory.h"
#include "Media/MonitorFilterFactory.h"
#include "Media/Stream/PayloadControlKeyFrameFilter.h"
#include "Media/Stream/RequiresKeyFrameGeneratorFilter.h"
#include "MultiplexingPlaybackBufferWorker.h"
#include "NotifyOnControlPacketFilter.h"
#include "PayloadGapAndTimeDifferenceLoggingFilter.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/Threading/CompositeBufferSizeManager.h"
#include "Pipeline/Threading/DispatchOnDedicatedThreadWorker.h"
#include "Pipeline/Threading/MaxTimeDifferenceBasedBufferSizeManager.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilder.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Pipeline/Threading/SingleThreadAssertingFilter.h"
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

constexpr microseconds kArchiveWebmBufferDuration{2000000};
constexpr microseconds kArchiveWebmMaxIntervalBetweenKeyFrames{15000000};
constexpr microseconds kArchiveWebmPipeBufferDuration{200000};
constexpr microseconds kArchiveWebmPipeMaxIntervalBetweenKeyFrames{1000000};
constexpr microseconds kArchiveWriterWindow{20000000};
constexpr microseconds kArchiveGapMargin{100000};
constexpr microseconds kArchiveAudioDurationGapThreshold{100};

// factor x duration to the nearest microsecond, halves away from zero, held within 64 bits.
microseconds ArchiveScaled(double factor, const microseconds& duration) {
    const double value = std::round(factor * static_cast<double>(duration.count()));
    if (value >= static_cast<double>(std::numeric_limits<int64_t>::max())) {
        return microseconds(std::numeric_limits<int64_t>::max());
    }
    if (value <= static_cast<double>(std::numeric_limits<int64_t>::min())) {
        return microseconds(std::numeric_limits<int64_t>::min());
    }
    return microseconds(static_cast<int64_t>(value));
}

template <typename Values>
std::string ArchiveJoined(const Values& values) {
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
    static const std::shared_ptr<MonitorFilterFactory> none;
    return none;
}

}  // namespace

std::shared_ptr<webrtc::IArchivePipeline> ArchivePipelineFactory::CreateArchivePipeline(
    const std::string& filePath, const Subscriptions& audioSubscriptions,
    const boost::optional<std::shared_ptr<webrtc::IStreamSubscription>>& videoSubscription) const {
    std::shared_ptr<webrtc::IArchivePipeline> result;
    Subscriptions all = audioSubscriptions;
    if (videoSubscription) {
        all.push_back(*videoSubscription);
    }
    const auto synchronizationBuilder = synchronizationServiceBuilderFactory_->Create();
    synchronizationBuilder->AddSubscriptions(all);
    const auto synchronizationService = synchronizationBuilder->BuildSynchronizationService();

    const std::string extension = boost::filesystem::path(filePath).extension().string();
    const bool pipe = extension == ".webmpipe";
    const microseconds bufferDuration = pipe ? kArchiveWebmPipeBufferDuration : kArchiveWebmBufferDuration;
    const microseconds maxIntervalBetweenKeyFrames =
        pipe ? kArchiveWebmPipeMaxIntervalBetweenKeyFrames : kArchiveWebmMaxIntervalBetweenKeyFrames;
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
    // Unreachable while the device cannot be made: the audio and video pipelines would be wired to it here.
    TAVRIN_CHECK(device != nullptr, "No archive render device for file [" << filePath << "]");
    return result;
}

std::shared_ptr<IRenderDevice> ArchivePipelineFactory::CreateFileArchivingRenderDevice(
    const std::string& filePath, const Subscriptions& audioSubscriptions,
    const boost::optional<std::shared_ptr<webrtc::IStreamSubscription>>& videoSubscription,
    std::shared_ptr<webrtc::IArchivePipeline>* /*archivePipeline*/, const microseconds& bufferDuration,
    const microseconds& maxIntervalBetweenKeyFrames, const std::shared_ptr<logging::Logger>& logger) const {
    const auto pipelineBuilder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();

    std::unordered_set<pipeline::PayloadIdentifier> ssrcs;
    PayloadGapAndTimeDifferenceLoggingFilter::ClockRateResolvers clockRateResolvers;
    clockRateResolvers.reserve(audioSubscriptions.size());
    for (const auto& subscription : audioSubscriptions) {
        const pipeline::PayloadIdentifier ssrc(webrtc::StreamHelper::GetSsrc(subscription));
        ssrcs.insert(ssrc);
        clockRateResolvers.emplace(
            ssrc, clockRateResolverFactory_->CreateClockRateResolver(
                      subscription->GetSdp(), ClockResolverResolutionMissMode::kReturnDefaultWithDebugAssert));
    }
    std::vector<std::string> tags{logger->GetName(), "Audio"};
    std::shared_ptr<pipeline::ISharedPayloadFilter> keyFrameRequests;
    if (videoSubscription) {
        keyFrameRequests = std::make_shared<stream::PayloadControlKeyFrameFilter>(
            std::weak_ptr<webrtc::IStreamSubscription>(*videoSubscription), boost::none);
        const auto videoSsrcs = webrtc::StreamHelper::GetSsrcs(*videoSubscription);
        if (videoSsrcs.empty()) {
            TAVRIN_LOG(logger, Warn) << "Video stream subscription has no SSRCs.";
        } else {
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
    audioPipelineBuilder->WithInputMediaProtocol(pipeline::MediaProtocol::kPcm);
    audioPipelineBuilder->WithOutputMediaProtocols({pipeline::MediaProtocol::kOpus});
    const auto audioProcessing = std::make_shared<audio::AudioProcessingFilter>(
        eventHandlerFactory_, audioPipelineBuilder, static_cast<pipeline::audio::AudioChannels>(kAudioChannels),
        kSampleRate, logger);

    const microseconds d = bufferDuration;
    const microseconds r = ArchiveScaled(1.1, d);
    const auto gapLogger = [&](const std::string& tag, logging::LogLevel level, microseconds intraSsrcDelay,
                               microseconds latency, microseconds mediaVersusSteadyClock) {
        return std::make_shared<PayloadGapAndTimeDifferenceLoggingFilter>(
            timeProvider_, logger->Clone(), ssrcs, intraSsrcDelay, latency, mediaVersusSteadyClock,
            kArchiveAudioDurationGapThreshold, clockRateResolvers, level, tag);
    };
    const auto beforeMuxer = gapLogger("BeforeMuxer", logging::LogLevel::Info, r + kArchiveGapMargin,
                                       d + kArchiveGapMargin, r + kArchiveGapMargin);

    const auto multiplexingWorker = std::make_shared<MultiplexingPlaybackBufferWorker>(
        std::shared_ptr<const environment::ITimeProvider>(timeProvider_), logger, false, tags, ssrcs);
    multiplexingWorker->SetHoldDuration(2 * d);
    auto multiplexerBuilder = producerConsumerThreadFilterBuilderFactory_->CreateBuilder();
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

    const microseconds afterMuxerThreshold = 2 * d + kArchiveGapMargin;
    const auto afterMuxer = gapLogger("AfterMuxer", logging::LogLevel::Info, afterMuxerThreshold, afterMuxerThreshold,
                                      afterMuxerThreshold + microseconds(100));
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
    writerBuilder
        .SetQueueSizeManager(
            std::make_shared<pipeline::threading::MaxTimeDifferenceBasedBufferSizeManager>(kArchiveWriterWindow))
        .SetBufferWorker(std::make_shared<pipeline::threading::DispatchOnDedicatedThreadWorker>())
        .AddTag("WebM");
    const auto writer = writerBuilder.BuildFilter();
    const auto preWebM =
        gapLogger("PreWebM", logging::LogLevel::Warn, afterMuxerThreshold, afterMuxerThreshold, afterMuxerThreshold);

    // No container writer: every stage built above goes as the failure leaves.
    TAVRIN_CHECK_AT_LEVEL(false, logging::LogLevel::Warn, "Archiving not supported without libwebm");
    return nullptr;
}

}  // namespace media
}  // namespace tavrin
