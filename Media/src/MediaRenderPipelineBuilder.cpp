/*
 * Assembles the render side of a media pipeline as one chain of filters and returns a single
 * disposable that takes it down. The setters collect settings, then BuildPayloadPipeline picks the
 * stages they call for, ends the chain with the sink and attaches the source to a render device
 * built around it. Payloads pass ordering, decoding, dropping and correction, go through the
 * playback stage and then meet the telemetry and observer stages. Parameters stay live after the
 * build because stages read them through observable subjects. Parameters, source, sink and
 * synchronization service must be set before the build.
 */
#include "Media/MediaRenderPipelineBuilder.h"

#include "DynamicMediaDecoderFilter.h"
#include "GapHandlingFilter.h"
#include "LastFrameRenderedRecorderFilter.h"
#include "LateOrEarlyPacketDroppingFilter.h"
#include "LatencyMonitoringFilter.h"
#include "MediaDataMonitoringBufferWorker.h"
#include "MuteFilter.h"
#include "OrderingPlaybackBufferWorker.h"
#include "OverlapHandlingFilter.h"
#include "PayloadOnTimeMeasuringFilter.h"
#include "PlaybackBufferWorker.h"
#include "PlaybackTimeBaseOffsetFilter.h"
#include "PlaybackTimeOffsetFilter.h"
#include "StallDetectingFilter.h"

#include "Media/IGapHandlingStrategyFactory.h"
#include "Media/IIntensityDetectionStrategy.h"
#include "Media/IMediaSource.h"
#include "Media/IMonitorFilterState.h"
#include "Media/IMuteStrategy.h"
#include "Media/INativeFrameProcessorFilterFactory.h"
#include "Media/IOverlapHandlingStrategy.h"
#include "Media/IPayloadPipelineObserver.h"
#include "Media/IPipelineFiltersFactory.h"
#include "Media/IRenderDevice.h"
#include "Media/MediaSourceControlFilter.h"
#include "Media/MonitorFilterFactory.h"
#include "Media/MuteDetectionFilter.h"
#include "Media/PayloadPipelineParameters.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/PresentationPayloadInsertionTimeStampStrategy.h"
#include "Media/RenderDeviceState.h"
#include "Media/Video/DisplayDimensionsChangeDetectingFilter.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Pipeline/DropPayloadFilter.h"
#include "Pipeline/GenericFilter.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadDurationInsertingFilter.h"
#include "Pipeline/PayloadDurationZeroingFilter.h"
#include "Pipeline/PayloadPipelineFilter.h"
#include "Pipeline/PredecessorBasedPayloadDurationDetectionStrategy.h"
#include "Pipeline/StaticSinkFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilder.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Pipeline/Threading/TotalDurationBasedBufferSizeManager.h"
#include "Pipeline/TrivialPayloadDurationDetectionStrategy.h"
#include "Protocol/Telemetry/ITelemetryEventNotifier.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>

namespace tavrin {
namespace media {
namespace {

using std::chrono::microseconds;
using DurationObservable = observable::IObservable<microseconds, std::exception>;

// Half a second of summed payload duration, handed to the size manager of the ordering queue; how
// long payloads are held there is a separate, live parameter.
constexpr microseconds kOrderingQueueMaxTotalDuration{500000};
// The lag limit is fixed at 800 ms, whereas the lead limit of the same filter comes from the
// parameters and can change at run time.
constexpr microseconds kMaxPlaybackTimeLag{800000};
constexpr microseconds kMaxGapToIgnore{5000};
// Floor of 200 ms for the native frame queue, which keeps a small or zero playout delay from
// shrinking that queue to nothing.
constexpr microseconds kMinNativeFrameQueueDuration{200000};
constexpr std::chrono::milliseconds kOnTimeWindow{2000};
constexpr std::chrono::milliseconds kStallDetectionMargin{70};
constexpr std::chrono::milliseconds kAlmostLateMargin{0};
// Tag shared by the ordering stage, the playback stage and the monitor.
constexpr const char* kThreadTag = "Renderer";

// True when the payload carries at least one of the bits in markers, not necessarily all of them.
// A mask of 0 matches no payload.
bool HasMarker(const pipeline::Payload& payload, uint8_t markers) {
    return (static_cast<uint8_t>(payload.GetExtendedMarker()) & markers) != 0;
}

// Builds the protocol list for log lines and latency names. The set is unordered, so the order of
// the entries is unspecified; an empty set gives an empty string.
std::string JoinProtocols(const std::unordered_set<pipeline::MediaProtocol>& protocols) {
    std::ostringstream text;
    // Empty for the first entry and a comma from then on, so neither end of the text gets a stray
    // separator.
    const char* separator = "";
    for (const auto protocol : protocols) {
        text << separator << protocol;
        separator = ", ";
    }
    return text.str();
}

// Logs each value the observable delivers until the returned subscription is released. The prefix
// is captured as a bare pointer, so it must outlive the subscription; string literals do, while
// the protocols are copied. The prefix has to bring the opening bracket that the log line closes.
std::unique_ptr<disposable::IDisposable> LogParameter(const std::shared_ptr<DurationObservable>& observable,
                                                      const char* prefix, const std::string& protocols,
                                                      const std::shared_ptr<logging::Logger>& logger) {
    return observable->Subscribe(
        DurationObservable::SubscriberType([prefix, protocols, logger](const microseconds& value) {
            TAVRIN_LOG(logger, Info) << prefix << protocols << "] is now [" << value.count() << "us"
                                     << "]";
        }));
}

// The listeners of the monitor's states reach the observer weakly.
event::EventHandler<>::InternalDelegateType CallObserver(const std::weak_ptr<IPayloadPipelineObserver>& observer,
                                                         void (IPayloadPipelineObserver::*call)()) {
    // The result tells the caller whether the observer was still alive: false means it is gone and
    // nothing was called. Locking first keeps the observer alive for the length of the call.
    return [observer, call]() {
        const auto target = observer.lock();
        if (!target) {
            return false;
        }
        ((*target).*call)();
        return true;
    };
}

}  // namespace

// Only stores the collaborators; filters and queues are created by BuildPayloadPipeline. A null
// muteStrategyFactory leaves out the mute stage, and an intensityDetectionStrategyFactory that is
// either unset or null leaves out mute detection.
MediaRenderPipelineBuilder::MediaRenderPipelineBuilder(
    pipeline::MediaType mediaType, const std::shared_ptr<IPipelineFiltersFactory>& pipelineFiltersFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>& payloadPipelineFactory,
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& renderDeviceFactory,
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
        producerConsumerThreadFilterBuilderFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const MuteStrategyFactory>& muteStrategyFactory,
    const std::shared_ptr<const OverlapHandlingStrategyFactory>& overlapHandlingStrategyFactory,
    const std::shared_ptr<IGapHandlingStrategyFactory>& gapHandlingStrategyFactory,
    const std::shared_ptr<MonitorFilterFactory>& monitorFilterFactory,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<INativeFrameProcessorFilterFactory>& nativeFrameProcessorFilterFactory,
    const boost::optional<std::shared_ptr<const IntensityDetectionStrategyFactory>>& intensityDetectionStrategyFactory,
    const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>& intervalExponentialMovingAverageFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const pipeline::PayloadDurationDetectionStrategyFactory>&
        payloadDurationDetectionStrategyFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : mediaType_(mediaType),
      pipelineFiltersFactory_(pipelineFiltersFactory),
      disposableFactory_(disposableFactory),
      bufferFactory_(bufferFactory),
      eventHandlerFactory_(eventHandlerFactory),
      payloadFactory_(payloadFactory),
      controlPacketFactory_(controlPacketFactory),
      payloadPipelineFactory_(payloadPipelineFactory),
      renderDeviceFactory_(renderDeviceFactory),
      producerConsumerThreadFilterBuilderFactory_(producerConsumerThreadFilterBuilderFactory),
      timeProvider_(timeProvider),
      muteStrategyFactory_(muteStrategyFactory),
      overlapHandlingStrategyFactory_(overlapHandlingStrategyFactory),
      gapHandlingStrategyFactory_(gapHandlingStrategyFactory),
      monitorFilterFactory_(monitorFilterFactory),
      timerFactory_(timerFactory),
      nativeFrameProcessorFilterFactory_(nativeFrameProcessorFilterFactory),
      intensityDetectionStrategyFactory_(intensityDetectionStrategyFactory),
      intervalExponentialMovingAverageFactory_(intervalExponentialMovingAverageFactory),
      observableFactory_(observableFactory),
      payloadDurationDetectionStrategyFactory_(payloadDurationDetectionStrategyFactory),
      logger_(logger) {}

// Like the other setters, this returns the builder for chaining. BuildPayloadPipeline reads the
// members when it runs, so a setter called later affects later builds only. The input protocol is
// optional and merely names the latency stages ahead of the decoder; the decoder creator is told
// the protocol it has to handle.
MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithInputMediaProtocol(
    const pipeline::MediaProtocol& protocol) {
    inputMediaProtocol_ = protocol;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithOutputMediaProtocols(
    const std::unordered_set<pipeline::MediaProtocol>& protocols) {
    // Passing the builder its own set would only copy it onto itself, so that case is skipped.
    if (&protocols != &outputMediaProtocols_) {
        outputMediaProtocols_ = protocols;
    }
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithMediaSsrc(const pipeline::PayloadIdentifier& ssrc) {
    mediaSsrc_ = ssrc;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithSink(
    const std::shared_ptr<pipeline::ISharedPayloadFilter>& sink) {
    sink_ = sink;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithSource(const std::shared_ptr<IMediaSource>& source) {
    source_ = source;
    return *this;
}

// The object is shared, not copied: stages subscribe to its subjects, so values published after
// the build still reach the running pipeline.
MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithParameters(
    const std::shared_ptr<PayloadPipelineParameters>& parameters) {
    parameters_ = parameters;
    return *this;
}

// Optional. Without an observer the build leaves out mute detection, native frame processing, the
// last frame recorder, the data monitor and the display dimensions stage.
MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithPipelineObserver(
    const std::shared_ptr<IPayloadPipelineObserver>& pipelineObserver) {
    pipelineObserver_ = pipelineObserver;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithSynchronizationService(
    const std::shared_ptr<ISynchronizationService>& synchronizationService) {
    synchronizationService_ = synchronizationService;
    return *this;
}

// The member is an optional around a pointer, so passing null here sets the optional but still
// counts as no telemetry in the build.
MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithTelemetryEventNotifier(
    const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>& notifier) {
    telemetryEventNotifier_ = notifier;
    return *this;
}

// Any mode other than kNormal also removes the stages that work on decoded media: overlap and gap
// handling, pre-playback processing, native frame processing, muting and dimension detection.
MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithDecodeMode(const RenderPipelineDecodeMode& decodeMode) {
    decodeMode_ = decodeMode;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithoutDispatcher() {
    TAVRIN_DEBUG_ASSERT(false, "Single-threaded currently not implemented in the render pipeline");
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithDispatcherQueueSizeOverride(
    const std::chrono::microseconds& queueSize) {
    dispatcherQueueSizeOverride_ = queueSize;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithoutLateOrEarlyPacketDropping() {
    lateOrEarlyPacketDropping_ = false;
    return *this;
}

// Matters only in normal decode mode, since the build adds these two stages in no other mode.
MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithoutOverlapOrGapHandling() {
    overlapOrGapHandling_ = false;
    return *this;
}

// Replaces the ordering stage with two drop stages, one on each side of the decoder.
MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithPreAndPostRollProcessing() {
    preAndPostRollProcessing_ = true;
    return *this;
}

// Builds the whole chain, attaches the source and returns the disposable that undoes it. The
// builder must be owned by a shared_ptr, because the release action holds it through
// shared_from_this. The caller has to keep the result for as long as the pipeline should run.
std::unique_ptr<disposable::IDisposable> MediaRenderPipelineBuilder::BuildPayloadPipeline() const {
    // Checked before anything is created, since the code below dereferences these members without
    // further tests.
    TAVRIN_CHECK(parameters_, "Cannot build render pipeline without parameter set");
    TAVRIN_CHECK(source_ && sink_ && synchronizationService_,
                 "Cannot build render pipeline without a media source, a sink and a synchronization service");
    const std::string outputProtocols = JoinProtocols(outputMediaProtocols_);
    TAVRIN_LOG(logger_, Info) << "Building media render pipeline for [" << outputProtocols
                              << "]. PrePostRoll processing is enabled [" << (preAndPostRollProcessing_ ? 1 : 0) << "]";
    std::ostringstream inputName;
    if (inputMediaProtocol_) {
        inputName << *inputMediaProtocol_;
    }
    const std::string inputProtocol = inputName.str();
    const bool decodes = decodeMode_ == RenderPipelineDecodeMode::kNormal;
    const bool hasObserver = pipelineObserver_ != nullptr;
    // Both the optional and the pointer inside it must be set; later uses of
    // *telemetryEventNotifier_ rely on this test.
    const bool hasTelemetry = telemetryEventNotifier_ && *telemetryEventNotifier_;

    // Released as the build leaves, also on failure: the observer learns that media flows, as the monitor starts
    // in its data state.
    std::unique_ptr<disposable::IDisposable> announceFirstPayload;
    // Gathers the subscriptions and registrations made during the build, and last the action that
    // detaches the source, so the caller has one object to release.
    auto result = std::make_unique<disposable::DisposableList>();

    result->AddDisposable(
        LogParameter(parameters_->playoutDelaySubject, "Playout delay for [", outputProtocols, logger_));
    result->AddDisposable(LogParameter(parameters_->orderingBufferDurationSubject,
                                       "Ordering buffer hold duration for [", outputProtocols, logger_));
    result->AddDisposable(
        LogParameter(parameters_->playoutDataTimeoutSubject, "Playout data timeout for [", outputProtocols, logger_));

    const auto pipelineBuilder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // Each call makes a separate latency stage that differs only in stage name and protocol text,
    // so the stages can be told apart along the chain.
    const auto latency = [this](std::string stage, const std::string& name) {
        return LatencyMonitoringFilter::CreateLatencyMonitoringFilter(timeProvider_, payloadFactory_, logger_,
                                                                      {"Render", std::move(stage), name},
                                                                      intervalExponentialMovingAverageFactory_);
    };

    auto durationZeroing = std::make_shared<pipeline::PayloadDurationZeroingFilter>(payloadFactory_);
    auto durationInserting = std::make_shared<pipeline::PayloadDurationInsertingFilter>(
        mediaType_, std::make_shared<pipeline::PredecessorBasedPayloadDurationDetectionStrategy>(), payloadFactory_);
    std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter> orderingStage;
    // Pre- and post-roll processing runs without an ordering stage; the pointer then stays null,
    // which is what the chain assembly below tests.
    if (!preAndPostRollProcessing_) {
        auto orderingWorker = std::make_shared<OrderingPlaybackBufferWorker>(
            timeProvider_, std::make_shared<PresentationPayloadInsertionTimeStampStrategy>(), logger_,
            parameters_->orderingBufferDurationSubject);
        // Two limits act on this stage: the worker follows the live ordering duration, and the
        // size manager gets the fixed total of 500000 us.
        orderingStage =
            producerConsumerThreadFilterBuilderFactory_->CreateBuilder()
                .SetQueueSizeManager(std::make_shared<pipeline::threading::TotalDurationBasedBufferSizeManager>(
                    kOrderingQueueMaxTotalDuration))
                .SetBufferWorker(orderingWorker)
                .AddTag(kThreadTag)
                .BuildFilter();
    }
    auto sourceControl = std::make_shared<MediaSourceControlFilter>(source_->GetControls());
    auto timeBaseOffset = std::make_shared<PlaybackTimeBaseOffsetFilter>(synchronizationService_);
    // The cast removes const because the filter takes a mutable factory, while this builder holds
    // a const one.
    auto timeOffset = std::make_shared<PlaybackTimeOffsetFilter>(
        std::const_pointer_cast<pipeline::PayloadFactory>(payloadFactory_), parameters_->playoutDelaySubject);
    auto playbackWorker = std::make_shared<PlaybackBufferWorker>(timeProvider_, logger_);
    // The flag follows the playout delay: 0 us stores false, 1 us or more stores true. The worker
    // is held weakly so that this subscription doesn't prolong its life, and the store is atomic
    // because the delay may be published from a thread other than the one that reads the flag.
    result->AddDisposable(parameters_->playoutDelaySubject->Subscribe(DurationObservable::SubscriberType(
        [worker = std::weak_ptr<PlaybackBufferWorker>(playbackWorker)](const microseconds& delay) {
            if (const auto target = worker.lock()) {
                target->WarnAboutLateReleasedPayloads.store(delay > microseconds::zero(), std::memory_order_release);
            }
        })));
    // The same worker object serves as size manager and as buffer worker, so both roles see one
    // state. Passing two instances would split it.
    auto playbackStage = producerConsumerThreadFilterBuilderFactory_->CreateBuilder()
                             .SetQueueSizeManager(playbackWorker)
                             .SetBufferWorker(playbackWorker)
                             .AddTag(kThreadTag)
                             .BuildFilter();

    // Payloads pass the stages in the order they are added here, so moving a line changes what a
    // stage gets to see.
    pipelineBuilder->AddFilter(latency("Start", inputProtocol));
    // Zeroing has to come ahead of inserting, or it would wipe the durations just inserted. Both
    // precede the ordering stage, whose queue is sized by total duration.
    pipelineBuilder->AddFilter(durationZeroing);
    pipelineBuilder->AddFilter(durationInserting);
    pipelineBuilder->AddFilter(timeBaseOffset);
    if (orderingStage) {
        pipelineBuilder->AddFilter(orderingStage);
    }
    // Added even without an ordering stage; it then directly follows the time base offset.
    pipelineBuilder->AddFilter(latency("Ordered", inputProtocol));
    pipelineBuilder->AddFilter(timeOffset);
    if (hasTelemetry) {
        pipelineBuilder->AddFilter(std::make_shared<PayloadOnTimeMeasuringFilter>(
            kOnTimeWindow, *telemetryEventNotifier_, timerFactory_, timeProvider_));
    }
    // Post-roll is dropped before the decoder to spare decoding it. Pre-roll has to pass, because
    // later payloads may need it as decoding reference, and is removed behind the decoder.
    if (preAndPostRollProcessing_) {
        pipelineBuilder->AddFilter(
            std::make_shared<pipeline::DropPayloadFilter>(&MediaRenderPipelineBuilder::IsPostRoll, logger_,
                                                          std::vector<std::string>{"PostRoll drop", "before decoder"}));
    }
    // The decoder stage gets a creator instead of finished filters, so the codec chain can be made
    // for the input protocol that is passed to it.
    pipelineBuilder->AddFilter(std::make_shared<DynamicMediaDecoderFilter>(logger_, CreateDecoderFilterCreator()));
    pipelineBuilder->AddFilter(latency("Decoded", outputProtocols));
    pipelineBuilder->AddFilter(sourceControl);
    if (preAndPostRollProcessing_) {
        pipelineBuilder->AddFilter(std::make_shared<pipeline::DropPayloadFilter>(
            &MediaRenderPipelineBuilder::IsPreOrPostRoll, logger_,
            std::vector<std::string>{"PrePostRoll drop", "after decoder"}));
    }
    if (lateOrEarlyPacketDropping_) {
        // The filter takes both limits as observables, so the constant lag is wrapped in a subject
        // that holds this one value.
        pipelineBuilder->AddFilter(std::make_shared<LateOrEarlyPacketDroppingFilter>(
            parameters_->maxPlaybackTimeLeadSubject,
            observableFactory_->CreateBehaviorSubject<microseconds, std::exception>(kMaxPlaybackTimeLag), timeProvider_,
            logger_));
    } else {
        TAVRIN_LOG(logger_, Info) << "Dropping of late or early packets has been explicitly disabled for ["
                                  << outputProtocols << "]";
    }
    if (decodes && overlapOrGapHandling_) {
        // Overlaps are handled ahead of gaps, so the gap stage judges the stream as the overlap
        // stage leaves it. Gap handling also follows the playout delay and is given 5000 us as the
        // gap size to ignore.
        pipelineBuilder->AddFilter(std::make_shared<OverlapHandlingFilter>(overlapHandlingStrategyFactory_->Create()));
        pipelineBuilder->AddFilter(std::make_shared<GapHandlingFilter>(gapHandlingStrategyFactory_->CreateStrategy(
            observableFactory_->CreateBehaviorSubject<microseconds, std::exception>(kMaxGapToIgnore),
            parameters_->playoutDelaySubject)));
    }
    if (decodes) {
        for (const auto& filter : pipelineFiltersFactory_->CreatePrePlaybackProcessingFilters()) {
            pipelineBuilder->AddFilter(filter);
        }
    }
    if (decodes && hasObserver) {
        const bool detectsMute = intensityDetectionStrategyFactory_ && *intensityDetectionStrategyFactory_;
        // Dereferences the optional factory, so it may be called only when detectsMute is true.
        // Each call creates its own strategy, which keeps the two detectors from sharing state.
        const auto muteDetection = [this](const char* position) {
            return std::make_shared<MuteDetectionFilter>((*intensityDetectionStrategyFactory_)->Create(),
                                                         controlPacketFactory_, logger_,
                                                         std::vector<std::string>{"Render", position});
        };
        // One detector sits on each side of the native frame stage, which allows silence that was
        // already in the input to be told from silence that arose in that stage.
        if (detectsMute) {
            pipelineBuilder->AddFilter(muteDetection("BeforeNativeFrame"));
        }
        for (const auto& filter : CreateNativeFrameProcessorFilters(result.get())) {
            pipelineBuilder->AddFilter(filter);
        }
        if (detectsMute) {
            pipelineBuilder->AddFilter(muteDetection("AfterNativeFrame"));
        }
    }
    // Stages added from here on see payloads as the playback stage releases them, not as they
    // arrive. First frame, stall and missing data detection depend on that position.
    pipelineBuilder->AddFilter(playbackStage);
    // Placed behind the playback stage, so a mute change also covers payloads that were already
    // queued when it was made.
    if (muteStrategyFactory_ && decodes) {
        pipelineBuilder->AddFilter(std::make_shared<MuteFilter>(muteStrategyFactory_->Create()));
    }
    if (hasTelemetry) {
        pipelineBuilder->AddFilter(CreateFirstFrameReceivedDetector());
        std::shared_ptr<pipeline::IPayloadDurationDetectionStrategy> durationStrategy;
        // Video takes its durations from the predecessor-based strategy; every other media type
        // uses the trivial one.
        if (mediaType_ == pipeline::MediaType::kVideo) {
            durationStrategy = std::make_shared<pipeline::PredecessorBasedPayloadDurationDetectionStrategy>();
        } else {
            durationStrategy = std::make_shared<pipeline::TrivialPayloadDurationDetectionStrategy>();
        }
        auto stallDetecting = StallDetectingFilter::CreateStallDetectingFilter(
            kStallDetectionMargin, kAlmostLateMargin, decodeMode_, boost::none, durationStrategy, timerFactory_,
            timeProvider_, payloadFactory_, observableFactory_, logger_);
        // Subscribed before the chain is built and the source attached, so the stall states of the
        // first payloads are not missed.
        result->AddDisposable(ReportStallStateToTelemetry(stallDetecting, *telemetryEventNotifier_));
        pipelineBuilder->AddFilter(stallDetecting);
    }
    if (hasObserver) {
        pipelineBuilder->AddFilter(LastFrameRenderedRecorderFilter::Create(pipelineObserver_));
        std::shared_ptr<IMonitorFilterState> noDataState;
        std::shared_ptr<IMonitorFilterState> dataState;
        // Fills noDataState and dataState through the two output pointers, so the handlers below
        // can be registered only after this call.
        auto monitor = monitorFilterFactory_->CreateMonitorFilter(
            parameters_,
            [](const std::shared_ptr<IMonitorFilterState>& newPayloadState,
               const std::shared_ptr<IMonitorFilterState>& missingPayloadState,
               const std::shared_ptr<logging::Logger>& logger) -> std::shared_ptr<pipeline::threading::IBufferWorker> {
                return MediaDataMonitoringBufferWorker::CreateWithDataAsInitialState(newPayloadState,
                                                                                     missingPayloadState, logger);
            },
            {kThreadTag}, &noDataState, &dataState);
        // Set only once the monitor exists: a build that fails earlier leaves the pointer null and
        // announces nothing. On success it fires after the source has been attached. The observer
        // is captured weakly and skipped if it has gone.
        announceFirstPayload = disposableFactory_->CreateAllDisposable(
            [observer = std::weak_ptr<IPayloadPipelineObserver>(pipelineObserver_)] {
                if (const auto target = observer.lock()) {
                    target->OnFirstPayloadReceived();
                }
            });
        const std::weak_ptr<IPayloadPipelineObserver> observer = pipelineObserver_;
        // The wiring is crosswise: the event of the no-data state reports that payloads arrive,
        // and the event of the data state reports that they have stopped. Both registrations end
        // with the returned disposable.
        result->AddDisposable(
            noDataState->RegisterHandler(CallObserver(observer, &IPayloadPipelineObserver::OnFirstPayloadReceived)));
        result->AddDisposable(
            dataState->RegisterHandler(CallObserver(observer, &IPayloadPipelineObserver::OnNoPayloadReceived)));
        pipelineBuilder->AddFilter(monitor);
        if (decodes) {
            pipelineBuilder->AddFilter(
                std::make_shared<video::DisplayDimensionsChangeDetectingFilter>(pipelineObserver_));
        }
    }
    pipelineBuilder->AddFilter(latency("Done", outputProtocols));
    // The sink has to be the last filter, behind the final latency stage.
    pipelineBuilder->AddFilter(sink_);

    auto state = std::make_shared<RenderDeviceState>(eventHandlerFactory_);
    const auto pipeline = pipelineBuilder->BuildPayloadPipeline();
    std::shared_ptr<IRenderDevice> renderDevice =
        renderDeviceFactory_->CreatePayloadPipelineRenderDevice(state, pipeline, logger_);
    // Attaching comes after the chain and its render device are complete, because from here on the
    // source may deliver payloads.
    source_->Attach(renderDevice);

    // The action keeps the builder, the source and the render device alive until it is released.
    // The lambda is mutable because it moves its own device reference out.
    result->AddDisposable(
        disposableFactory_->CreateAnyDisposable([self = shared_from_this(), source = source_, renderDevice]() mutable {
            self->OnPipelineReleased(source, std::move(renderDevice));
        }));
    return result;
}

// Returns a function that builds the inner codec chain for one input protocol. It captures copies
// of the settings instead of the builder, so it stays usable without the builder, and later setter
// calls don't change it.
MediaRenderPipelineBuilder::DecoderFilterCreator MediaRenderPipelineBuilder::CreateDecoderFilterCreator() const {
    return [filtersFactory = pipelineFiltersFactory_, pipelineFactory = payloadPipelineFactory_, ssrc = mediaSsrc_,
            outputs = outputMediaProtocols_,
            decodeMode = decodeMode_](pipeline::MediaProtocol input, const pipeline::SharedPayloadSinkHandler& sink)
               -> std::optional<std::shared_ptr<pipeline::ISharedPayloadFilter>> {
        IPipelineFiltersFactory::Filters filters;
        switch (decodeMode) {
            case RenderPipelineDecodeMode::kNormal:
                filters = filtersFactory->CreateCodecFilters(input, outputs, ssrc);
                break;
            // The list stays empty in this mode, so the inner pipeline consists of the sink alone
            // and payloads reach it undecoded.
            case RenderPipelineDecodeMode::kNoDefragmentizationNoDecode:
                break;
            default:
                // A new decode mode has to be added to this switch, otherwise creating its decoder
                // chain fails here.
                TAVRIN_FAIL("Unhandled decode mode [" << decodeMode << "]");
        }
        // Wraps the filters as a single filter whose inner pipeline ends in the sink handler,
        // which returns the output to the outer chain. The optional is filled on each normal
        // return.
        return std::make_shared<pipeline::PayloadPipelineFilter>(filters, pipelineFactory,
                                                                 std::make_shared<pipeline::StaticSinkFilter>(sink));
    };
}

// Gives the queue 10 percent more than the playout delay, but at least 200000 us. A delay of
// 300000 us gives 330000 us; 100000 us would give 110000 us and is raised to 200000 us. The floor
// applies up to a delay of 181818 us.
microseconds MediaRenderPipelineBuilder::ComputeNativeFrameQueueDuration(microseconds playoutDelay) {
    const double scaled = std::round(static_cast<double>(playoutDelay.count()) * 1.1);
    // The constant is 2^63, the first double beyond the int64_t range. Casting such a value would
    // be undefined, so it saturates to the maximum instead.
    if (scaled >= 9223372036854775808.0) {
        return microseconds::max();
    }
    return std::max(microseconds(static_cast<int64_t>(scaled)), kMinNativeFrameQueueDuration);
}

// Creates the native frame stage with a queue limit that tracks the playout delay. The filter's
// registration goes into disposables, which must not be null. Without an observer the list is
// empty.
std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>>
MediaRenderPipelineBuilder::CreateNativeFrameProcessorFilters(disposable::DisposableList* disposables) const {
    if (!pipelineObserver_) {
        return {};
    }
    // The mapping is applied to the delays the subject delivers, so the queue limit is recomputed
    // whenever the delay changes.
    auto mapped = parameters_->playoutDelaySubject->Map<microseconds>([logger = logger_](const microseconds& delay) {
        const auto duration = ComputeNativeFrameQueueDuration(delay);
        TAVRIN_LOG(logger, Debug) << "Total max payload duration in queue for native frame processor filter is now ["
                                  << duration.count() << "us"
                                  << "]";
        return duration;
    });
    std::unique_ptr<disposable::IDisposable> registration;
    auto filter = nativeFrameProcessorFilterFactory_->CreateFilter(pipelineObserver_, mapped, &registration);
    disposables->AddDisposable(std::move(registration));
    return {filter};
}

// Turns detailed stall states into two telemetry events in three steps: fold the states into
// stalled or not, drop repeats, notify. Not stalled, likely to stall, stalled, stalled, late but
// not stalled folds to N, N, S, S, N, and N, S, N passes: a resumption, a stall and a resumption.
// The first state passes whatever it is.
std::unique_ptr<disposable::IDisposable> MediaRenderPipelineBuilder::ReportStallStateToTelemetry(
    const std::shared_ptr<const StallDetectingFilter>& stallDetectingFilter,
    const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>& notifier) const {
    using State = StallDetectingFilter::State;
    // The stall state that last passed, under its own lock; none before the first.
    struct LastState {
        std::mutex mutex;
        boost::optional<MediaStreamStallState> value;
    };
    // Shared so that the filter function still reaches it after this method has returned, also
    // when that function is copied.
    auto last = std::make_shared<LastState>();
    return stallDetectingFilter->GetObservableState()
        ->Map<State>([](const State& state) {
            // Works on a copy, so time stamp, identifier, media type and protocol pass through
            // unchanged and only the stall state is folded.
            State classified = state;
            switch (state.stallState) {
                case MediaStreamStallState::kNotStalled:
                case MediaStreamStallState::kAlmostLateNotStalled:
                case MediaStreamStallState::kLateNotStalled:
                case MediaStreamStallState::kLikelyToStall:
                    classified.stallState = MediaStreamStallState::kNotStalled;
                    break;
                case MediaStreamStallState::kStalled:
                    break;
                default:
                    TAVRIN_FAIL("State [" << state.stallState << "] is not handled");
            }
            return classified;
        })
        ->Filter([last](const State& state) {
            // Comparing and storing happen under one lock; otherwise two threads could both see
            // the same change and report it twice.
            std::lock_guard<std::mutex> lock(last->mutex);
            const bool changed = !last->value || *last->value != state.stallState;
            last->value = state.stallState;
            return changed;
        })
        ->Subscribe(StallDetectingFilter::StateObservable::SubscriberType([notifier](const State& state) {
            protocol::telemetry::TelemetryEventType type;
            switch (state.stallState) {
                case MediaStreamStallState::kStalled:
                    type = protocol::telemetry::TelemetryEventType::StallDetected;
                    break;
                case MediaStreamStallState::kNotStalled:
                    type = protocol::telemetry::TelemetryEventType::ResumptionDetected;
                    break;
                // Cannot be reached while the mapping above folds its states into the two handled
                // here; it guards against the two switches drifting apart.
                default:
                    TAVRIN_FAIL("State [" << state.stallState << "] is not handled");
            }
            auto notification = notifier->Notify(type);
            // The time stamp is read as microseconds since the epoch of the steady clock, so
            // 1500000 becomes the point 1.5 s after it.
            notification.SetValue(std::chrono::steady_clock::time_point(microseconds(state.timeStamp)));
            notification.SetIdentifier(state.payloadIdentifier.GetValue());
            notification.SetMediaType(static_cast<uint8_t>(state.mediaType));
            notification.SetMediaProtocol(static_cast<uint16_t>(state.mediaProtocol));
        }));
}

// Passes payloads through unchanged and reports the first one of the builder's media type, once
// per created filter. Payloads of other types don't use up the report.
std::shared_ptr<pipeline::ISharedPayloadFilter> MediaRenderPipelineBuilder::CreateFirstFrameReceivedDetector() const {
    // Only the thread that runs the stage touches the flag.
    auto fired = std::make_shared<bool>(false);
    return std::make_shared<pipeline::GenericFilter>(
        [notifier = telemetryEventNotifier_ ? *telemetryEventNotifier_ : nullptr, mediaType = mediaType_, fired](
            pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
            if (payload->GetMediaType() == mediaType && !*fired) {
                *fired = true;
                if (notifier) {
                    auto notification = notifier->Notify(protocol::telemetry::TelemetryEventType::FirstFrameReceived);
                    notification.SetIdentifier(payload->GetPayloadIdentifier().GetValue());
                    notification.SetMediaType(static_cast<uint8_t>(payload->GetMediaType()));
                    notification.SetMediaProtocol(static_cast<uint16_t>(payload->GetMediaProtocol()));
                }
            }
            // Outside the condition, because every payload must travel on whether or not it was
            // reported.
            sink(payload);
        },
        "First frame detector");
}

bool MediaRenderPipelineBuilder::IsPostRoll(const std::shared_ptr<pipeline::Payload>& payload) {
    return HasMarker(*payload, static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPostRoll));
}

// Joins both bits into one mask, so either marker alone is enough for the payload to be dropped
// behind the decoder.
bool MediaRenderPipelineBuilder::IsPreOrPostRoll(const std::shared_ptr<pipeline::Payload>& payload) {
    return HasMarker(*payload, static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPreRoll) |
                                   static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPostRoll));
}

// Detaches first, so the source has let go of the device before this reference to it is dropped.
// The device is destroyed here only if no one else still holds it.
void MediaRenderPipelineBuilder::OnPipelineReleased(std::shared_ptr<IMediaSource> source,
                                                    std::shared_ptr<IRenderDevice> renderDevice) const {
    source->Detach();
    renderDevice.reset();
}

}  // namespace media
}  // namespace tavrin
