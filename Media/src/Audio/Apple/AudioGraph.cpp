/*
 * Plays and captures audio through one Apple audio unit graph. For playback, each pull source
 * feeds a converter on its own mixer bus, and the mixer's output passes a second converter into
 * the IO unit. For capture, the IO unit's input callback fills buffers that go out as payloads to
 * the subscribers. Starting, stopping and device selection run as work on one dispatcher, while
 * the audio callbacks come from the platform. The graph runs while there are capture subscribers
 * or pull sources, and its IO unit is exchanged when capture needs voice processing.
 */
#include "Audio/Apple/AudioGraph.h"

#include "Audio/Apple/AudioOptions.h"
#include "Audio/Apple/CoreAudio.h"
#include "Platform/AudioToolbox/AudioUnitServices.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/OS/IAppPermissions.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Media/Audio/Apple/IAudioSession.h"
#include "Media/Audio/AudioPullSourceRegistry.h"
#include "Media/Audio/IAudioPullSource.h"
#include "Media/ISourceDeviceInfo.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

using namespace platform::audiotoolbox;

namespace {

// A gain of 1.0 leaves the level unchanged.
constexpr float kDefaultMixerVolume = 1.0f;
constexpr uint32_t kMixerOutputBusElement = 0;
constexpr float kMixerBusDisable = 0.0f;
// Parameter changes take effect from the first frame of the next slice.
constexpr uint32_t kBufferOffsetInFrames = 0;
constexpr uint32_t kBypassVoiceProcessing = kAUVoiceIOProperty_BypassVoiceProcessing;
constexpr uint32_t kEnableAgc = kAUVoiceIOProperty_VoiceProcessingEnableAGC;

// Describes a unit for AUGraphAddNode: the type selects the family and the subtype the unit within
// it.
AudioComponentDescription Component(uint32_t type, uint32_t subtype) {
    AudioComponentDescription description;
    description.componentType = type;
    description.componentSubType = subtype;
    description.componentManufacturer = kAudioUnitManufacturer_Apple;
    return description;
}

// Lets the log lines print optional selection criteria; an empty one appears as N/A.
template <typename T>
std::ostream& operator<<(std::ostream& stream, const boost::optional<T>& value) {
    if (value) {
        return stream << *value;
    }
    return stream << "N/A";
}

// Comma-separated text for the logs, empty when there are no devices. The pointers are
// dereferenced and must not be null.
std::string DeviceList(const std::vector<std::shared_ptr<CoreAudioDevice>>& devices) {
    std::ostringstream text;
    for (size_t i = 0; i < devices.size(); ++i) {
        text << (i == 0 ? "" : ", ") << *devices[i];
    }
    return text.str();
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const AudioGraph::InputOutputUnitType& type) {
    switch (type) {
        case AudioGraph::InputOutputUnitType::Regular:
            return stream << "Regular";
        case AudioGraph::InputOutputUnitType::VoiceProcessing:
            return stream << "VoiceProcessing";
    }
    // Reached just for a value outside the enumerators, which is printed as a number.
    return stream << "[Unknown tavrin::media::audio::apple::AudioGraph::InputOutputUnitType="
                  << static_cast<uint32_t>(type) << "]";
}

// ---- structure and lifecycle ----

std::shared_ptr<AudioGraph> AudioGraph::Create(
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<AudioPullSourceRegistry>& pullSourceRegistry,
    const std::shared_ptr<IAudioSession>& audioSession,
    const std::shared_ptr<const ISourceDeviceEnumerator>& sourceDeviceEnumerator,
    const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const std::shared_ptr<const os::IAppPermissions>& appPermissions, const std::shared_ptr<logging::Logger>& logger) {
    std::shared_ptr<AudioGraph> graph(new AudioGraph(observableFactory, pullSourceRegistry, audioSession,
                                                     sourceDeviceEnumerator, dispatcher, deviceIdCompositionStrategy,
                                                     bufferFactory, payloadFactory, timeProvider, disposableFactory,
                                                     applicationStatusChangeNotifier, appPermissions, logger));
    // Initialize takes a weak pointer to the graph, and that needs an owning shared_ptr to exist
    // already. This is why the work is not done in the constructor. If it throws, the graph is
    // destroyed here and the caller gets none.
    graph->Initialize();
    return graph;
}

AudioGraph::AudioGraph(
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<AudioPullSourceRegistry>& pullSourceRegistry,
    const std::shared_ptr<IAudioSession>& audioSession,
    const std::shared_ptr<const ISourceDeviceEnumerator>& sourceDeviceEnumerator,
    const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const std::shared_ptr<const os::IAppPermissions>& appPermissions, const std::shared_ptr<logging::Logger>& logger)
    : pullSourceRegistry_(pullSourceRegistry),
      audioSession_(audioSession),
      sourceDeviceEnumerator_(sourceDeviceEnumerator),
      dispatcher_(dispatcher),
      deviceIdCompositionStrategy_(deviceIdCompositionStrategy),
      bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      timeProvider_(timeProvider),
      disposableFactory_(disposableFactory),
      applicationStatusChangeNotifier_(applicationStatusChangeNotifier),
      appPermissions_(appPermissions),
      logger_(logger),
      captureSubject_(observableFactory->CreateSubject<std::shared_ptr<pipeline::Payload>, MediaStatus>()),
      playbackStreamDescription_(CoreAudio::AudioStreamBasicDescriptionFromAudioParameters(
          kPlaybackProtocol, static_cast<pipeline::audio::AudioChannels>(kPlaybackChannels), kPlaybackSampleRate)),
      renderStreamDescription_(CoreAudio::AudioStreamBasicDescriptionFromAudioParameters(
          kRenderProtocol, static_cast<pipeline::audio::AudioChannels>(kRenderChannels), kRenderSampleRate)),
      recordingStreamDescription_(CoreAudio::AudioStreamBasicDescriptionFromAudioParameters(
          pipeline::MediaProtocol::kPcm, pipeline::audio::AudioChannels::kMono, kCaptureSampleRate)) {
    // Each context ties a bus number to this graph. PlaybackCallback receives the address of one
    // element, so the elements must stay in place for as long as the platform can call back.
    for (uint32_t bus = 0; bus < kMaxNumberOfInputs; ++bus) {
        inputBusContexts_[bus] = InputBusContext{bus, this};
    }
}

// Gives an owning pointer for work handed to the dispatcher, so the graph lives until that work
// has run. It needs a shared_ptr owner and so cannot be used in the constructor or destructor.
std::shared_ptr<AudioGraph> AudioGraph::Self() {
    return std::static_pointer_cast<AudioGraph>(shared_from_this());
}

// Used by listeners and disposables that must not keep the graph alive.
std::weak_ptr<AudioGraph> AudioGraph::WeakSelf() {
    return Self();
}

MediaStatus AudioGraph::DispatchAndGet(std::function<MediaStatus()>&& work, const char* description) {
    // Blocks the caller until the dispatcher has run the work, then returns its status. The
    // description just names the work.
    return dispatcher_->Dispatch<MediaStatus>(std::move(work), description)->Get();
}

// Logs a failed platform call and returns false, leaving the reaction to the caller. Chained with
// ||, the checks stop at the first failure, so later calls can rely on the earlier ones.
bool AudioGraph::Check(OSStatus status, const char* call) {
    if (status == noErr) {
        return true;
    }
    TAVRIN_LOG(logger_, Warn) << "Unable to execute [" << call << "]. Error: " << DescribeStatus(status);
    return false;
}

void AudioGraph::Initialize() {
    // The listeners hold the graph weakly; a strong pointer would tie its lifetime to the
    // notifiers.
    const std::weak_ptr<AudioGraph> weak = WeakSelf();
    didEnterBackgroundRegistration_ = applicationStatusChangeNotifier_->RegisterDidEnterBackgroundNotificationHandler(
        event::EventHandler<>::CreateEventListener(&AudioGraph::OnAppDidEnterBackground, weak));
    willEnterForegroundRegistration_ = applicationStatusChangeNotifier_->RegisterWillEnterForegroundNotificationHandler(
        event::EventHandler<>::CreateEventListener(&AudioGraph::OnAppWillEnterForeground, weak));
    pullSourcesChangedRegistration_ = pullSourceRegistry_->pullSourcesChangedEvent->AddListener(
        event::EventHandler<>::CreateEventListener(&AudioGraph::OnAudioPullSourcesChanged, weak), "");
    // Unlike failures at run time, which are returned as a status, a failed setup throws.
    const MediaStatus status = SetupAudioGraph();
    TAVRIN_CHECK(status == MediaStatus::OK, "Failed to set up audio unit graph with status [" << status << "]");
}

MediaStatus AudioGraph::SetupAudioGraph() {
    // Setup runs once per object, since a second graph would overwrite the handle and leak the
    // first.
    TAVRIN_CHECK(audioUnitGraph_ == nullptr, "AU is already set up");
    if (!Check(NewAUGraph(&audioUnitGraph_), "NewAUGraph(&audioUnitGraph_)")) {
        return MediaStatus::Failed;
    }
    // The IO unit comes first; the same method adds its replacement when the unit type changes
    // later.
    MediaStatus status = AddIoUnitToAudioGraph(ioUnitType_);
    if (status != MediaStatus::OK) {
        return status;
    }
    TAVRIN_CHECK(audioUnitGraph_ != nullptr, "Audio unit graph has to be setup before adding mixer");
    AudioComponentDescription audioComponentDescription =
        Component(kAudioUnitType_Mixer, kAudioUnitSubType_MultiChannelMixer);
    if (!Check(AUGraphAddNode(audioUnitGraph_, &audioComponentDescription, &mixerAudioNode_),
               "AUGraphAddNode(audioUnitGraph_, &audioComponentDescription, &mixerAudioNode_)")) {
        return MediaStatus::Failed;
    }
    TAVRIN_CHECK(audioUnitGraph_ != nullptr, "Audio unit graph has to be setup before adding converter");
    // This description serves both the converter behind the mixer and the per-bus converters in
    // the loop below.
    audioComponentDescription = Component(kAudioUnitType_FormatConverter, kAudioUnitSubType_AUConverter);
    if (!Check(AUGraphAddNode(audioUnitGraph_, &audioComponentDescription, &converterAudioNode_),
               "AUGraphAddNode(audioUnitGraph_, &audioComponentDescription, &converterAudioNode_)")) {
        return MediaStatus::Failed;
    }
    TAVRIN_CHECK(audioUnitGraph_ != nullptr,
                 "Audio unit graph has to be setup before adding de-interleaving converters");
    // One converter per mixer bus, added for all buses up front. Later changes in the number of
    // sources therefore just switch buses on or off and leave the graph's structure alone.
    for (uint32_t inputBus = 0; inputBus < kMaxNumberOfInputs; ++inputBus) {
        if (!Check(
                AUGraphAddNode(audioUnitGraph_, &audioComponentDescription, &deInterleavingConverterNodes_[inputBus]),
                "AUGraphAddNode(audioUnitGraph_, &audioComponentDescription, "
                "&deInterleavingConverterNodes_[inputBus])")) {
            return MediaStatus::Failed;
        }
    }
    // Playback path behind the mixer: mixer output 0 to converter input 0, converter output 0 to
    // input 0 of the IO unit, the side that plays.
    if (!Check(AUGraphConnectNodeInput(audioUnitGraph_, mixerAudioNode_, 0, converterAudioNode_, 0),
               "AUGraphConnectNodeInput(audioUnitGraph_, mixerAudioNode_, 0, converterAudioNode_, 0)") ||
        !Check(AUGraphConnectNodeInput(audioUnitGraph_, converterAudioNode_, 0, ioAudioNode_, 0),
               "AUGraphConnectNodeInput(audioUnitGraph_, converterAudioNode_, 0, ioAudioNode_, 0)")) {
        return MediaStatus::Failed;
    }
    // The converter with index n feeds mixer bus n, the same index PlaybackCallback uses to find
    // its source.
    for (uint32_t inputBus = 0; inputBus < kMaxNumberOfInputs; ++inputBus) {
        if (!Check(AUGraphConnectNodeInput(audioUnitGraph_, deInterleavingConverterNodes_[inputBus], 0, mixerAudioNode_,
                                           inputBus),
                   "AUGraphConnectNodeInput(audioUnitGraph_, deInterleavingConverterNodes_[inputBus], 0, "
                   "mixerAudioNode_, inputBus)")) {
            return MediaStatus::Failed;
        }
    }
    // Opening creates the units behind the nodes. The initialization steps below fetch them with
    // AUGraphNodeInfo, so they must come after it.
    if (!Check(AUGraphOpen(audioUnitGraph_), "AUGraphOpen(audioUnitGraph_)")) {
        return MediaStatus::Failed;
    }
    // The order matters: InitializeConverter reads the IO unit's input format and the mixer's
    // output format, so both units must be configured by then.
    for (const auto step : {&AudioGraph::InitializeIoUnit, &AudioGraph::InitializeMixer,
                            &AudioGraph::InitializeConverter, &AudioGraph::InitializeDeInterleavingConverters}) {
        status = (this->*step)();
        if (status != MediaStatus::OK) {
            return status;
        }
    }
    // Applies the pending node and connection changes to the graph.
    if (!Check(AUGraphUpdate(audioUnitGraph_, nullptr), "AUGraphUpdate(audioUnitGraph_, nullptr)")) {
        return MediaStatus::Failed;
    }
    const auto read = [](AudioUnit unit, uint32_t scope, uint32_t element) {
        AudioStreamBasicDescription format;
        uint32_t size = sizeof(format);
        AudioUnitGetProperty(unit, kAudioUnitProperty_StreamFormat, scope, element, &format, &size);
        return format;
    };
    // The formats read back from here on serve the debug log alone.
    const auto captureFormat = read(ioAudioUnit_, kAudioUnitScope_Output, kInputElement);
    const auto ioInput = read(ioAudioUnit_, kAudioUnitScope_Input, 0);
    const auto converterOutput = read(converterAudioUnit_, kAudioUnitScope_Output, 0);
    const auto converterInput = read(converterAudioUnit_, kAudioUnitScope_Input, 0);
    const auto mixerOutput = read(mixerAudioUnit_, kAudioUnitScope_Output, 0);
    const auto mixerInput = read(mixerAudioUnit_, kAudioUnitScope_Input, 0);
    // Bus 0 stands for all buses, as each converter is configured alike.
    const auto deInterleavingOutput = read(deInterleavingConverterAudioUnits_[0], kAudioUnitScope_Output, 0);
    const auto deInterleavingInput = read(deInterleavingConverterAudioUnits_[0], kAudioUnitScope_Input, 0);
    TAVRIN_LOG(logger_, Debug) << "Capture: IO (output) [" << captureFormat << "]";
    TAVRIN_LOG(logger_, Debug) << "Render: de-interleaving converter {input:[" << deInterleavingInput << "];output:["
                               << deInterleavingOutput << "]}, mixer {input:[" << mixerInput << "];output:["
                               << mixerOutput << "]}, converter {input:[" << converterInput << "];output:["
                               << converterOutput << "]}, IO {input:[" << ioInput << "]}";
    TAVRIN_LOG(logger_, Debug) << "Audio graph is set up";
    return MediaStatus::OK;
}

AudioGraph::~AudioGraph() {
    // Without a graph, nothing was set up and there is nothing to take down.
    if (audioUnitGraph_ == nullptr) {
        return;
    }
    // The graph is uninitialized before its nodes are removed, and the nodes go before the graph
    // is closed and disposed of.
    EnsureAudioGraphUninitialized(nullptr);
    const auto fail = [this] {
        TAVRIN_DEBUG_ASSERT(false, "Failed to uninitialize audio graph with status [" << MediaStatus::Failed << "]");
    };
    // A node id of 0 marks a node that was not added, for example because the setup ended early.
    for (uint32_t i = 0; i < kMaxNumberOfInputs; ++i) {
        if (deInterleavingConverterNodes_[i] != 0 &&
            !Check(AUGraphRemoveNode(audioUnitGraph_, deInterleavingConverterNodes_[i]),
                   "AUGraphRemoveNode(audioUnitGraph_, deInterleavingConverterNodes_[i])")) {
            fail();
            return;
        }
    }
    if ((mixerAudioNode_ != 0 && !Check(AUGraphRemoveNode(audioUnitGraph_, mixerAudioNode_),
                                        "AUGraphRemoveNode(audioUnitGraph_, mixerAudioNode_)")) ||
        (converterAudioNode_ != 0 && !Check(AUGraphRemoveNode(audioUnitGraph_, converterAudioNode_),
                                            "AUGraphRemoveNode(audioUnitGraph_, converterAudioNode_)")) ||
        (ioAudioNode_ != 0 && !Check(AUGraphRemoveNode(audioUnitGraph_, ioAudioNode_),
                                     "AUGraphRemoveNode(audioUnitGraph_, ioAudioNode_)")) ||
        !Check(AUGraphClose(audioUnitGraph_), "AUGraphClose(audioUnitGraph_)") ||
        !Check(DisposeAUGraph(audioUnitGraph_), "DisposeAUGraph(audioUnitGraph_)")) {
        fail();
        return;
    }
    audioUnitGraph_ = nullptr;
    ioAudioUnit_ = mixerAudioUnit_ = converterAudioUnit_ = nullptr;
    ioAudioNode_ = mixerAudioNode_ = converterAudioNode_ = 0;
    deInterleavingConverterAudioUnits_.fill(nullptr);
    deInterleavingConverterNodes_.fill(0);
    TAVRIN_LOG(logger_, Debug) << "Audio graph is torn down";
}

MediaStatus AudioGraph::EnsureAudioGraphInitialized() {
    MediaStatus status = MediaStatus::OK;
    // If the guard does not run the lambda, the status stays OK, so asking for an initialized
    // graph again counts as success.
    initializationStartStop_.GuardedStart([&] {
        const OSStatus result = AUGraphInitialize(audioUnitGraph_);
        if (result != noErr) {
            TAVRIN_DEBUG_ASSERT(false,
                                "Failed to initialize audio graph with error [" << DescribeStatus(result) << "]");
            status = MediaStatus::Failed;
        }
        TAVRIN_LOG(logger_, Debug) << "Initialized audio graph with status [" << status << "]";
    });
    return status;
}

// Counterpart of EnsureAudioGraphInitialized. Through wasInitialized, which may be null, it
// reports whether the guarded step ran, so that a caller can restore that state after changing the
// units.
MediaStatus AudioGraph::EnsureAudioGraphUninitialized(bool* wasInitialized) {
    MediaStatus status = MediaStatus::OK;
    bool ran = false;
    initializationStartStop_.GuardedStop([&] {
        // Set before the platform call, so it reports that the step ran even if uninitializing
        // fails.
        ran = true;
        const OSStatus result = AUGraphUninitialize(audioUnitGraph_);
        if (result != noErr) {
            TAVRIN_DEBUG_ASSERT(false,
                                "Failed to uninitialize audio graph with error [" << DescribeStatus(result) << "]");
            status = MediaStatus::Failed;
        }
        TAVRIN_LOG(logger_, Debug) << "Uninitialized audio graph with status [" << status << "]";
    });
    if (wasInitialized != nullptr) {
        *wasInitialized = ran;
    }
    return status;
}

// Starts the graph unless it runs already. With capture on, it first selects the input device, and
// from that device and the requests it decides whether the IO unit has to be the voice processing
// one. It is reached from work on the dispatcher, and the first failing step ends it with that
// step's status.
MediaStatus AudioGraph::EnsureStarted() {
    bool isRunning = false;
    if (!Check(AUGraphIsRunning(audioUnitGraph_, &isRunning), "AUGraphIsRunning(audioUnitGraph_, &isRunning)")) {
        return MediaStatus::DeviceBusy;
    }
    // A running graph is left as it is, without choosing a device again. To apply a new device it
    // must be stopped first, as HandleInputDeviceChange does.
    if (isRunning) {
        return MediaStatus::OK;
    }
    // The audio session has to agree before the graph may start; its refusal is returned
    // unchanged.
    MediaStatus status = audioSession_->AllowActive();
    if (status != MediaStatus::OK) {
        return status;
    }
    // Starting counts too, because EnsureCaptureEnabled calls this method from inside its guarded
    // start. Stopping is excluded because EnsureCaptureDisabled calls it from inside its guarded
    // stop, to resume playback alone; no microphone is wanted then.
    if ((captureStartStop_.IsStarting() || captureStartStop_.IsStarted()) && !captureStartStop_.IsStopping()) {
        if ((status = EnsureAudioGraphInitialized()) != MediaStatus::OK) {
            return status;
        }
        // Blocks the dispatcher for 0.8 seconds on each start with capture. Subscribe,
        // HandleInputDeviceChange and AllowStarted wait for this work, so their callers are held
        // up at least as long.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        // The device is selected before the sample rates are matched, since the hardware rate can
        // depend on the device.
        if ((status = EnsureInputDeviceIsSelected()) != MediaStatus::OK ||
            (status = audioSession_->MatchPerferredWithHardwareSampleRate()) != MediaStatus::OK) {
            return status;
        }
        // True when the caller expressed no wish about facing mode, location or polar pattern.
        const bool nothingRequested = !requestedFacingMode_ && !requestedLocation_ && !requestedPolarPattern_;
        // The voice processing unit is chosen if the selected device lacks voice processing of its
        // own, is not a USB device, and one of three things holds: echo cancelation is requested,
        // a specific device was set, or no characteristics were requested. Example: a request for
        // echo cancelation on a USB microphone leaves the regular unit in place.
        if (selectedInputDevice_ && !selectedInputDevice_->HasVoiceCallProcessing &&
            (isAudioEchoCancelationRequested_ || inputDeviceSelectionMode_ == 1 || nothingRequested) &&
            selectedInputDevice_->DeviceCharacteristic != CoreAudioDeviceCharacteristic::USBAudio) {
            bool changed = false;
            // The IO node may be exchanged just while the graph is uninitialized. If the type
            // already matches, the graph stays uninitialized here and is initialized again further
            // down.
            if ((status = EnsureAudioGraphUninitialized(nullptr)) != MediaStatus::OK ||
                (status = EnsureIoUnitType(InputOutputUnitType::VoiceProcessing, &changed)) != MediaStatus::OK) {
                return status;
            }
            // A new IO unit comes out of InitializeIoUnit with capture off and has no device
            // chosen, so the steps done above for the old unit are repeated.
            if (changed && ((status = EnableIoUnitCapture()) != MediaStatus::OK ||
                            (status = EnsureAudioGraphInitialized()) != MediaStatus::OK ||
                            (status = EnsureInputDeviceIsSelected()) != MediaStatus::OK ||
                            (status = audioSession_->MatchPerferredWithHardwareSampleRate()) != MediaStatus::OK)) {
                return status;
            }
        }
        // Applies the stored wish to the unit now in use. On the regular unit enabling reports
        // SettingNotSupported, and the start goes on without echo cancelation.
        if (isAudioEchoCancelationRequested_) {
            EnableAudioEchoCancelation();
        } else {
            DisableAudioEchoCancelation();
        }
    }
    // Needed for starts without capture, which skipped the block above, and for the case where the
    // graph was uninitialized but its unit kept.
    if ((status = EnsureAudioGraphInitialized()) != MediaStatus::OK) {
        return status;
    }
    if (!Check(AUGraphStart(audioUnitGraph_), "AUGraphStart(audioUnitGraph_)")) {
        return MediaStatus::DeviceBusy;
    }
    TAVRIN_LOG(logger_, Debug) << "AudioUnit started";
    return MediaStatus::OK;
}

// Stops a running graph, uninitializes it and returns to the regular IO unit. The flag wasRunning,
// which may be null, is written on success alone, so callers set it to false beforehand.
MediaStatus AudioGraph::EnsureStopped(bool* wasRunning) {
    bool isRunning = false;
    if (!Check(AUGraphIsRunning(audioUnitGraph_, &isRunning), "AUGraphIsRunning(audioUnitGraph_, &isRunning)")) {
        return MediaStatus::DeviceBusy;
    }
    // An idle graph is left untouched: it may still be initialized and may still hold the voice
    // processing unit. Callers that must change units therefore uninitialize it themselves.
    if (!isRunning) {
        if (wasRunning != nullptr) {
            *wasRunning = false;
        }
        return MediaStatus::OK;
    }
    if (!Check(AUGraphStop(audioUnitGraph_), "AUGraphStop(audioUnitGraph_)")) {
        return MediaStatus::Failed;
    }
    // Must come before the exchange of the IO unit.
    MediaStatus status = EnsureAudioGraphUninitialized(nullptr);
    if (status != MediaStatus::OK) {
        return status;
    }
    bool changed = false;
    // Back to the regular unit, so the next start with capture decides afresh whether voice
    // processing is needed.
    if ((status = EnsureIoUnitType(InputOutputUnitType::Regular, &changed)) != MediaStatus::OK) {
        return status;
    }
    TAVRIN_LOG(logger_, Debug) << "AudioUnit stopped";
    if (wasRunning != nullptr) {
        *wasRunning = true;
    }
    return MediaStatus::OK;
}

bool AudioGraph::HasActivePullSources() {
    // PlaybackCallback reads the same list from the platform's audio thread, hence the lock.
    std::lock_guard<std::mutex> lock(activePullSourcesMutex_);
    return !activePullSources_.empty();
}

MediaStatus AudioGraph::StopIfNoCaptureSubscribersOrRenderPullSources() {
    // Capture and playback share one graph, so it is stopped when neither side needs it. While one
    // does, the answer is OK and nothing happens.
    if (numberOfCaptureSubscribers_ == 0 && !HasActivePullSources()) {
        return EnsureStopped(nullptr);
    }
    return MediaStatus::OK;
}

MediaStatus AudioGraph::EnsureIsStopped() {
    // Subscribers and pull sources stay registered while the graph is stopped, so AllowStarted can
    // tell later whether to resume.
    const auto self = Self();
    return DispatchAndGet([self] { return self->EnsureStopped(nullptr); },
                          "tavrin::media::MediaStatus tavrin::media::audio::apple::AudioGraph::EnsureIsStopped()");
}

MediaStatus AudioGraph::AllowStarted() {
    const auto self = Self();
    return DispatchAndGet(
        [self] {
            // Permission to start does not mean a start: with nobody capturing or playing, the
            // graph stays idle.
            if (self->numberOfCaptureSubscribers_ == 0 && !self->HasActivePullSources()) {
                return MediaStatus::OK;
            }
            return self->EnsureStarted();
        },
        "tavrin::media::MediaStatus tavrin::media::audio::apple::AudioGraph::AllowStarted()");
}

void AudioGraph::OnAppDidEnterBackground() {
    // An app allowed to play in the background keeps its graph running.
    if (appPermissions_->CanPlayAudioInBackground()) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << "Stopping audio graph because app does not have permissions to play audio while "
                                 "backgrounded";
    // Waits until the graph has stopped, so the notification handler does not return before that.
    const MediaStatus status = EnsureIsStopped();
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK, "Failed to stop audio graph due to app backgrounding");
}

void AudioGraph::OnAppWillEnterForeground() {
    // Mirrors the test made on entering the background: where nothing was stopped, nothing has to
    // be resumed.
    if (appPermissions_->CanPlayAudioInBackground()) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << "Allowing audio graph to start because app is foregrounded again";
    const MediaStatus status = AllowStarted();
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK, "Failed to start audio graph due to app foregrounding");
}

// ---- render chain ----

MediaStatus AudioGraph::AddIoUnitToAudioGraph(const InputOutputUnitType& type) {
    TAVRIN_CHECK(audioUnitGraph_ != nullptr, "Audio unit graph has to be setup before adding IO unit");
    // Voice processing is the default; the regular type changes it to RemoteIO unless the option
    // forces voice processing.
    uint32_t subtype = kAudioUnitSubType_VoiceProcessingIO;
    if (type == InputOutputUnitType::Regular) {
        TAVRIN_LOG(logger_, Debug) << "Adding non-VPIO IO unit";
        // The option overrides the unit's subtype, not the type recorded below. The notice is
        // throttled because this runs each time the regular unit is put back.
        if (AudioOptions::GetForceVoiceProcessingOutputUnit()) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
                << "Regular audio unit requested but returning voice processing unit type because of AudioOptions "
                   "override";
        } else {
            subtype = kAudioUnitSubType_RemoteIO;
        }
    } else {
        TAVRIN_LOG(logger_, Debug) << "Adding VPIO IO unit";
    }
    const AudioComponentDescription audioComponentDescription = Component(kAudioUnitType_Output, subtype);
    if (!Check(AUGraphAddNode(audioUnitGraph_, &audioComponentDescription, &ioAudioNode_),
               "AUGraphAddNode(audioUnitGraph_, &audioComponentDescription, &ioAudioNode_)")) {
        return MediaStatus::Failed;
    }
    // Recorded after the node was added, so a failure leaves the old value. It is the requested
    // type, which EnsureIoUnitType compares against and the echo cancelation methods test.
    ioUnitType_ = type;
    return MediaStatus::OK;
}

// Sets a unit property where the platform allows it, with three outcomes: true with settable false
// when the property is absent or read-only, true with settable true when it was set, and false
// with the error text when the platform refused the value. Callers treat the first as a warning
// and the last as a failure.
template <typename T>
bool AudioGraph::TrySetPropertyIfSettable(const AudioUnit& unit, const uint32_t& property, const uint32_t& scope,
                                          const uint32_t& element, T value, bool* settable, std::string* error) const {
    *settable = false;
    uint32_t size = 0;
    bool writable = false;
    if (AudioUnitGetPropertyInfo(unit, property, scope, element, &size, &writable) != noErr || !writable) {
        return true;
    }
    // The size is taken from T, so T must be exactly the type the property has on the platform;
    // the callers name uint32_t explicitly instead of leaving it to deduction.
    const OSStatus status = AudioUnitSetProperty(unit, property, scope, element, &value, sizeof(value));
    if (status == noErr) {
        *settable = true;
        return true;
    }
    *error = DescribeStatus(status);
    return false;
}

// Configures the IO unit's playback and capture sides and leaves capture switched off. It runs at
// setup and again after each exchange of the unit, because a new unit knows none of these
// settings.
MediaStatus AudioGraph::InitializeIoUnit() {
    const auto preconditions = [this] {
        TAVRIN_CHECK(audioUnitGraph_ != nullptr, "Audio unit graph has to be setup before initializing IO unit");
        TAVRIN_CHECK(ioAudioNode_ != 0, "IO unit had to be added to audio unit graph before initializing");
    };
    preconditions();
    // Fetches the unit behind the current node. After an exchange this replaces the handle of the
    // removed unit.
    if (!Check(AUGraphNodeInfo(audioUnitGraph_, ioAudioNode_, nullptr, &ioAudioUnit_),
               "AUGraphNodeInfo(audioUnitGraph_, ioAudioNode_, nullptr, &ioAudioUnit_)")) {
        return MediaStatus::Failed;
    }
    preconditions();
    // On the playback side, the input scope is the format the unit accepts from the converter.
    // InitializeConverter reads it back as its output format.
    if (!Check(AudioUnitSetProperty(ioAudioUnit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input,
                                    kOutputElement, &renderStreamDescription_, sizeof(renderStreamDescription_)),
               "AudioUnitSetProperty( ioAudioUnit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, "
               "kOutputElement, &renderStreamDescription_, sizeof(renderStreamDescription_))")) {
        return MediaStatus::Failed;
    }
    const MediaStatus render = EnableIoUnitRender();
    if (render != MediaStatus::OK) {
        return render;
    }
    preconditions();
    // The callback gets a raw pointer to this graph, so the unit must not call back once the graph
    // is gone.
    AURenderCallbackStruct callbackStruct;
    callbackStruct.inputProc = &AudioGraph::RecordingCallback;
    callbackStruct.inputProcRefCon = this;
    if (!Check(AudioUnitSetProperty(ioAudioUnit_, kAudioOutputUnitProperty_SetInputCallback, kAudioUnitScope_Global,
                                    kInputElement, &callbackStruct, sizeof(callbackStruct)),
               "AudioUnitSetProperty( ioAudioUnit_, kAudioOutputUnitProperty_SetInputCallback, "
               "kAudioUnitScope_Global, kInputElement, &callbackStruct, sizeof(callbackStruct))")) {
        return MediaStatus::Failed;
    }
    // On the capture side, the output scope is the format in which recorded samples are delivered;
    // Record computes its sizes and times from the same description.
    if (!Check(AudioUnitSetProperty(ioAudioUnit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output,
                                    kInputElement, &recordingStreamDescription_, sizeof(recordingStreamDescription_)),
               "AudioUnitSetProperty( ioAudioUnit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, "
               "kInputElement, &recordingStreamDescription_, sizeof(recordingStreamDescription_))")) {
        return MediaStatus::Failed;
    }
    // Zero tells the unit not to allocate a capture buffer, because Record supplies the payload's
    // own memory.
    const uint32_t allocateBuffer = 0;
    if (!Check(AudioUnitSetProperty(ioAudioUnit_, kAudioUnitProperty_ShouldAllocateBuffer, kAudioUnitScope_Output,
                                    kInputElement, &allocateBuffer, sizeof(allocateBuffer)),
               "AudioUnitSetProperty( ioAudioUnit_, kAudioUnitProperty_ShouldAllocateBuffer, kAudioUnitScope_Output, "
               "kInputElement, &allocateBuffer, sizeof(allocateBuffer))")) {
        return MediaStatus::Failed;
    }
    // Capture stays off until the first subscriber arrives. EnsureStarted has to enable it again
    // after exchanging the unit for this reason.
    return DisableIoUnitCapture();
}

MediaStatus AudioGraph::EnableIoUnitRender() {
    TAVRIN_CHECK(audioUnitGraph_ != nullptr, "Audio unit graph has to be setup before");
    TAVRIN_CHECK(ioAudioNode_ != 0, "IO unit had to be added to audio unit graph");
    bool settable = false;
    std::string error;
    // Switches on the playback side of the IO unit, its output element.
    if (!TrySetPropertyIfSettable<uint32_t>(ioAudioUnit_, kAudioOutputUnitProperty_EnableIO, kAudioUnitScope_Output,
                                            kOutputElement, 1, &settable, &error)) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to set kAudioOutputUnitProperty_EnableIO property to ["
                                       << 1 << "] with error [" << error << "]");
        return MediaStatus::Failed;
    }
    // A platform without this switch is accepted with a warning and is not an error.
    if (!settable) {
        TAVRIN_LOG(logger_, Warn) << "Platform does not support enabling of I/O render";
    }
    return MediaStatus::OK;
}

// Sets the mixer's slice size, output volume and bus count, then gives each bus full volume but
// leaves it disabled.
MediaStatus AudioGraph::InitializeMixer() {
    TAVRIN_CHECK(audioUnitGraph_ != nullptr, "Audio unit graph has to be setup before initializing mixer");
    TAVRIN_CHECK(mixerAudioNode_ != 0, "Mixer had to be added to audio unit graph before initializing");
    // The unit handle is fetched first, as the calls after it use it. The slice limit is the one
    // the converters get too, because a unit refuses a request for more frames than its maximum.
    // The element count comes last and creates the input buses that the loop below sets up.
    if (!Check(AUGraphNodeInfo(audioUnitGraph_, mixerAudioNode_, nullptr, &mixerAudioUnit_),
               "AUGraphNodeInfo(audioUnitGraph_, mixerAudioNode_, nullptr, &mixerAudioUnit_)") ||
        !Check(AudioUnitSetProperty(mixerAudioUnit_, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global,
                                    kOutputElement, &kMaximumFramesPerSlice, sizeof(kMaximumFramesPerSlice)),
               "AudioUnitSetProperty( mixerAudioUnit_, kAudioUnitProperty_MaximumFramesPerSlice, "
               "kAudioUnitScope_Global, kOutputElement, &kMaximumFramesPerSlice, sizeof(kMaximumFramesPerSlice))") ||
        !Check(AudioUnitSetParameter(mixerAudioUnit_, kMultiChannelMixerParam_Volume, kAudioUnitScope_Output,
                                     kMixerOutputBusElement, kDefaultMixerVolume, kBufferOffsetInFrames),
               "AudioUnitSetParameter( mixerAudioUnit_, kMultiChannelMixerParam_Volume, kAudioUnitScope_Output, "
               "kMixerOutputBusElement, kDefaultMixerVolume, kBufferOffsetInFrames)") ||
        !Check(AudioUnitSetProperty(mixerAudioUnit_, kAudioUnitProperty_ElementCount, kAudioUnitScope_Input,
                                    kOutputElement, &kMaxNumberOfInputs, sizeof(kMaxNumberOfInputs)),
               "AudioUnitSetProperty( mixerAudioUnit_, kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, "
               "kOutputElement, &kMaxNumberOfInputs, sizeof(kMaxNumberOfInputs))")) {
        return MediaStatus::Failed;
    }
    // Buses start disabled and are enabled by SetNumberOfEnabledMixerInputs once sources exist.
    for (uint32_t inputBus = 0; inputBus < kMaxNumberOfInputs; ++inputBus) {
        if (!Check(AudioUnitSetParameter(mixerAudioUnit_, kMultiChannelMixerParam_Volume, kAudioUnitScope_Input,
                                         inputBus, kDefaultMixerVolume, kBufferOffsetInFrames),
                   "AudioUnitSetParameter( mixerAudioUnit_, kMultiChannelMixerParam_Volume, kAudioUnitScope_Input, "
                   "inputBus, kDefaultMixerVolume, kBufferOffsetInFrames)") ||
            !Check(AudioUnitSetParameter(mixerAudioUnit_, kMultiChannelMixerParam_Enable, kAudioUnitScope_Input,
                                         inputBus, kMixerBusDisable, kBufferOffsetInFrames),
                   "AudioUnitSetParameter( mixerAudioUnit_, kMultiChannelMixerParam_Enable, kAudioUnitScope_Input, "
                   "inputBus, kMixerBusDisable, kBufferOffsetInFrames)")) {
            return MediaStatus::Failed;
        }
    }
    return MediaStatus::OK;
}

// Makes the converter bridge the mixer and the IO unit: its input takes the mixer's output format
// and its output takes the IO unit's input format. Both units must have been initialized before,
// since their formats are read here.
MediaStatus AudioGraph::InitializeConverter() {
    const auto graphAndConverter = [this] {
        TAVRIN_CHECK(audioUnitGraph_ != nullptr, "Audio unit graph has to be setup before initializing converter");
        TAVRIN_CHECK(converterAudioNode_ != 0, "Converter had to be added to audio unit graph before initializing");
    };
    graphAndConverter();
    TAVRIN_CHECK(ioAudioNode_ != 0, "IO unit had to be added to audio unit graph before initializing");
    TAVRIN_CHECK(mixerAudioNode_ != 0, "Mixer unit had to be added to audio unit graph before initializing");
    if (!Check(AUGraphNodeInfo(audioUnitGraph_, converterAudioNode_, nullptr, &converterAudioUnit_),
               "AUGraphNodeInfo(audioUnitGraph_, converterAudioNode_, nullptr, &converterAudioUnit_)")) {
        return MediaStatus::Failed;
    }
    graphAndConverter();
    TAVRIN_CHECK(mixerAudioNode_ != 0, "Mixer unit had to be added to audio unit graph before initializing");
    // The mixer's output format is read from the unit instead of being assumed, and then set as
    // the converter's input.
    AudioStreamBasicDescription converterInputStreamFormat;
    uint32_t converterInputStreamFormatSize = sizeof(converterInputStreamFormat);
    if (!Check(AudioUnitGetProperty(mixerAudioUnit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output,
                                    kOutputElement, &converterInputStreamFormat, &converterInputStreamFormatSize),
               "AudioUnitGetProperty( mixerAudioUnit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, "
               "kOutputElement, &converterInputStreamFormat, &converterInputStreamFormatSize)") ||
        !Check(AudioUnitSetProperty(converterAudioUnit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input,
                                    kOutputElement, &converterInputStreamFormat, sizeof(converterInputStreamFormat)),
               "AudioUnitSetProperty( converterAudioUnit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, "
               "kOutputElement, &converterInputStreamFormat, sizeof(converterInputStreamFormat))")) {
        return MediaStatus::Failed;
    }
    graphAndConverter();
    TAVRIN_CHECK(ioAudioNode_ != 0, "IO unit had to be added to audio unit graph before initializing");
    // Likewise, the output follows what the IO unit accepts, the render format set in
    // InitializeIoUnit.
    AudioStreamBasicDescription converterOutputStreamFormat;
    uint32_t converterOutputStreamFormatSize = sizeof(converterOutputStreamFormat);
    if (!Check(AudioUnitGetProperty(ioAudioUnit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input,
                                    kOutputElement, &converterOutputStreamFormat, &converterOutputStreamFormatSize),
               "AudioUnitGetProperty( ioAudioUnit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, "
               "kOutputElement, &converterOutputStreamFormat, &converterOutputStreamFormatSize)") ||
        !Check(AudioUnitSetProperty(converterAudioUnit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output,
                                    kOutputElement, &converterOutputStreamFormat, sizeof(converterOutputStreamFormat)),
               "AudioUnitSetProperty( converterAudioUnit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, "
               "kOutputElement, &converterOutputStreamFormat, sizeof(converterOutputStreamFormat))") ||
        !Check(
            AudioUnitSetProperty(converterAudioUnit_, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global,
                                 kOutputElement, &kMaximumFramesPerSlice, sizeof(kMaximumFramesPerSlice)),
            "AudioUnitSetProperty( converterAudioUnit_, kAudioUnitProperty_MaximumFramesPerSlice, "
            "kAudioUnitScope_Global, kOutputElement, &kMaximumFramesPerSlice, sizeof(kMaximumFramesPerSlice))")) {
        return MediaStatus::Failed;
    }
    return MediaStatus::OK;
}

// Prepares the converter in front of each mixer bus: it takes samples from PlaybackCallback in the
// playback format, and its output goes to the bus.
MediaStatus AudioGraph::InitializeDeInterleavingConverters() {
    TAVRIN_CHECK(audioUnitGraph_ != nullptr,
                 "Audio unit graph has to be setup before initializing de-interleaving converters");
    TAVRIN_CHECK(mixerAudioNode_ != 0,
                 "Mixer unit had to be added to audio unit graph before initializing de-interleaving converters");
    for (uint32_t inputBus = 0; inputBus < kMaxNumberOfInputs; ++inputBus) {
        TAVRIN_CHECK(deInterleavingConverterNodes_[inputBus] != 0,
                     "Converter had to be added to audio unit graph before initializing de-interleaving converter at "
                     "index ["
                         << inputBus << "]");
        AURenderCallbackStruct callbackStruct;
        callbackStruct.inputProc = &AudioGraph::PlaybackCallback;
        // The context carries the bus index, because the callback's own bus argument refers to the
        // converter's input, which is 0 for each of them.
        callbackStruct.inputProcRefCon = &inputBusContexts_[inputBus];
        // The order is unit handle, slice limit, input callback, stream format; the handle is
        // needed by the property calls.
        if (!Check(AUGraphNodeInfo(audioUnitGraph_, deInterleavingConverterNodes_[inputBus], nullptr,
                                   &deInterleavingConverterAudioUnits_[inputBus]),
                   "AUGraphNodeInfo( audioUnitGraph_, deInterleavingConverterNodes_[inputBus], nullptr, "
                   "&deInterleavingConverterAudioUnits_[inputBus])") ||
            !Check(AudioUnitSetProperty(deInterleavingConverterAudioUnits_[inputBus],
                                        kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global,
                                        kOutputElement, &kMaximumFramesPerSlice, sizeof(kMaximumFramesPerSlice)),
                   "AudioUnitSetProperty( deInterleavingConverterAudioUnits_[inputBus], "
                   "kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, kOutputElement, "
                   "&kMaximumFramesPerSlice, sizeof(kMaximumFramesPerSlice))") ||
            !Check(AUGraphSetNodeInputCallback(audioUnitGraph_, deInterleavingConverterNodes_[inputBus], 0,
                                               &callbackStruct),
                   "AUGraphSetNodeInputCallback(audioUnitGraph_, deInterleavingConverterNodes_[inputBus], 0, "
                   "&callbackStruct)") ||
            !Check(AudioUnitSetProperty(deInterleavingConverterAudioUnits_[inputBus], kAudioUnitProperty_StreamFormat,
                                        kAudioUnitScope_Input, kOutputElement, &playbackStreamDescription_,
                                        sizeof(playbackStreamDescription_)),
                   "AudioUnitSetProperty( deInterleavingConverterAudioUnits_[inputBus], "
                   "kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, kOutputElement, "
                   "&playbackStreamDescription_, sizeof(playbackStreamDescription_))")) {
            return MediaStatus::Failed;
        }
    }
    return MediaStatus::OK;
}

// Enables the first count mixer buses and disables the others. Sources occupy the list without
// gaps from index 0, so the number alone says which buses are in use.
MediaStatus AudioGraph::SetNumberOfEnabledMixerInputs(unsigned long count) {
    TAVRIN_CHECK(audioUnitGraph_ != nullptr, "Audio unit graph has to be setup before setting number of mixer inputs");
    TAVRIN_CHECK(mixerAudioNode_ != 0,
                 "Mixer unit had to be added to audio unit graph before setting number of mixer inputs");
    const auto inputs = static_cast<uint32_t>(count);
    // The full value is compared, not the narrowed copy, so a huge count cannot wrap into the
    // valid range. Too many sources fail before a bus is touched.
    if (count > kMaxNumberOfInputs) {
        TAVRIN_DEBUG_ASSERT(false, "Maximum number of inputs supported is ["
                                       << kMaxNumberOfInputs << "], attempting to configure [" << count << "] inputs");
        return MediaStatus::Failed;
    }
    for (uint32_t inputBus = 0; inputBus < kMaxNumberOfInputs; ++inputBus) {
        // With 2 sources, buses 0 and 1 get 1.0 and the buses after them 0.0.
        const float kMixerBusEnableOrDisable = inputBus < inputs ? 1.0f : 0.0f;
        if (!Check(AudioUnitSetParameter(mixerAudioUnit_, kMultiChannelMixerParam_Enable, kAudioUnitScope_Input,
                                         inputBus, kMixerBusEnableOrDisable, kBufferOffsetInFrames),
                   "AudioUnitSetParameter( mixerAudioUnit_, kMultiChannelMixerParam_Enable, kAudioUnitScope_Input, "
                   "inputBus, kMixerBusEnableOrDisable, kBufferOffsetInFrames)")) {
            return MediaStatus::Failed;
        }
    }
    return MediaStatus::OK;
}

// Exchanges the IO unit for one of the other type. The callers uninitialize the graph first. The
// flag changed, which may be null, tells them that the unit is new and that capture and device
// selection have to be set up again.
MediaStatus AudioGraph::EnsureIoUnitType(const InputOutputUnitType& type, bool* changed) {
    if (ioUnitType_ == type) {
        if (changed != nullptr) {
            *changed = false;
        }
        return MediaStatus::OK;
    }
    // The link from the converter is cut before the node is removed.
    if (!Check(AUGraphDisconnectNodeInput(audioUnitGraph_, ioAudioNode_, 0),
               "AUGraphDisconnectNodeInput(audioUnitGraph_, ioAudioNode_, 0)") ||
        !Check(AUGraphRemoveNode(audioUnitGraph_, ioAudioNode_), "AUGraphRemoveNode(audioUnitGraph_, ioAudioNode_)")) {
        return MediaStatus::Failed;
    }
    // Overwrites the node id with that of the new unit; the unit handle follows in
    // InitializeIoUnit.
    MediaStatus status = AddIoUnitToAudioGraph(type);
    if (status != MediaStatus::OK) {
        return status;
    }
    // Restores the link that was cut above, now to the new node.
    if (!Check(AUGraphConnectNodeInput(audioUnitGraph_, converterAudioNode_, 0, ioAudioNode_, 0),
               "AUGraphConnectNodeInput(audioUnitGraph_, converterAudioNode_, 0, ioAudioNode_, 0)")) {
        return MediaStatus::Failed;
    }
    // The new unit gets the same render format as the old one, so the converter in front of it
    // needs no new setup.
    if ((status = InitializeIoUnit()) != MediaStatus::OK) {
        return status;
    }
    // The graph is already open, so the changed nodes and connections are applied with an update.
    if (!Check(AUGraphUpdate(audioUnitGraph_, nullptr), "AUGraphUpdate(audioUnitGraph_, nullptr)")) {
        return MediaStatus::Failed;
    }
    if (changed != nullptr) {
        *changed = true;
    }
    return MediaStatus::OK;
}

// ---- playback ----

std::unique_ptr<disposable::IDisposable> AudioGraph::RegisterAudioRenderSource(
    const std::shared_ptr<IAudioPullSource>& source) {
    // Nothing is started here. The registry's change event, for which Initialize added a listener,
    // leads to OnAudioPullSourcesChanged and from there to a start on the dispatcher.
    TAVRIN_LOG(logger_, Info) << "Registering render pull source";
    return pullSourceRegistry_->RegisterPullSource(source);
}

void AudioGraph::OnAudioPullSourcesChanged() {
    // Registrations and their disposal (in destructors) must not fail on a full dispatcher: a
    // reaction already waiting will read the registry as it is when it runs.
    if (pullSourceReactionPending_.exchange(true)) {
        return;
    }
    // The owning pointer keeps the graph alive until the reaction has run, even if its other
    // owners let go meanwhile.
    const auto self = Self();
    try {
        dispatcher_->GetDispatcher()->Dispatch(
            [self] {
                // Cleared before the registry is read. A change that comes after this point queues
                // another reaction; clearing the flag afterwards could lose a change made in
                // between.
                self->pullSourceReactionPending_ = false;
                self->OnPullSourcesReaction();
            },
            "void tavrin::media::audio::apple::AudioGraph::OnAudioPullSourcesChanged()");
    } catch (const std::exception& error) {
        // No reaction is waiting after a failed dispatch, so the flag is cleared and the next
        // change can try again.
        pullSourceReactionPending_ = false;
        TAVRIN_DEBUG_ASSERT(false, "Unable to dispatch the reaction to changed pull sources: " << error.what());
    }
}

// Takes over the registry's current sources and adapts mixer, session and graph to the new count.
// Several changes may be merged into one reaction, so the count can move by more than one, for
// example from 0 to 2.
void AudioGraph::OnPullSourcesReaction() {
    size_t previousCount = 0;
    size_t currentNumberOfSources = 0;
    {
        // The lock covers just the exchange of the list. PlaybackCallback takes the same mutex,
        // and the slower platform calls below would hold it up.
        std::lock_guard<std::mutex> lock(activePullSourcesMutex_);
        previousCount = activePullSources_.size();
        activePullSources_ = pullSourceRegistry_->GetRegisteredPullSources();
        currentNumberOfSources = activePullSources_.size();
    }
    if (previousCount < currentNumberOfSources) {
        TAVRIN_LOG(logger_, Debug) << "Render pull source added. There are now [" << currentNumberOfSources
                                   << "] pull sources";
    } else {
        TAVRIN_LOG(logger_, Debug) << "Render pull source removed. There are now [" << currentNumberOfSources
                                   << "] pull sources";
    }
    // Reports a failed step under its name and returns whether to go on.
    const auto check = [](MediaStatus status, const char* expression) {
        TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK, "[" << expression << "] failed with status [" << status << "]");
        return status == MediaStatus::OK;
    };
    // Comes before a start, so the buses are enabled by the time the graph first asks for samples.
    // With more sources than buses the reaction ends here.
    if (!check(SetNumberOfEnabledMixerInputs(currentNumberOfSources),
               "SetNumberOfEnabledMixerInputs(currentNumberOfSources)")) {
        return;
    }
    // The first source: the session is set up for playback before the graph starts. If capture
    // already runs the graph, EnsureStarted has nothing left to do.
    if (previousCount == 0 && currentNumberOfSources != 0) {
        if (check(EnableRender(), "EnableRender()")) {
            check(EnsureStarted(), "EnsureStarted()");
        }
        return;
    }
    // Going from some sources to a different number just needs the mixer change made above.
    if (currentNumberOfSources != 0) {
        return;
    }
    // The last source is gone. The graph is stopped first, provided nobody captures, and the
    // playback session is taken down afterwards.
    if (!check(StopIfNoCaptureSubscribersOrRenderPullSources(), "StopIfNoCaptureSubscribersOrRenderPullSources()")) {
        return;
    }
    check(DisableRender(), "DisableRender()");
}

MediaStatus AudioGraph::EnableRender() {
    // Touches the session alone; the graph is started separately.
    return audioSession_->SetupPlaybackOnly(kDefaultFramesPerSecond);
}

MediaStatus AudioGraph::DisableRender() {
    return audioSession_->TeardownPlaybackOnly();
}

// The platform calls this when a bus needs samples. It copies them from the source at the bus's
// index, or writes silence if that source has too few. Problems are logged and noErr is returned,
// so one source does not fail the whole render.
OSStatus AudioGraph::PlaybackCallback(void* refCon, uint32_t*, const AudioTimeStamp*, uint32_t, uint32_t,
                                      AudioBufferList* data) {
    const auto* context = static_cast<const InputBusContext*>(refCon);
    AudioGraph& graph = *context->audioGraph;
    std::shared_ptr<IAudioPullSource> source;
    {
        // The weak entry is turned into an owning pointer under the lock. The source then survives
        // the copy below even if it is unregistered meanwhile, and the mutex is not held while
        // copying.
        std::lock_guard<std::mutex> lock(graph.activePullSourcesMutex_);
        // The list can be shorter than the bus index, or the source expired, when a change has not
        // yet reached the mixer.
        if (context->inputBus >= graph.activePullSources_.size() ||
            !(source = graph.activePullSources_[context->inputBus].lock())) {
            return noErr;
        }
    }
    // The demand is summed over all buffers, so the decision below covers the whole request.
    uint64_t requiredBytes = 0;
    for (uint32_t b = 0; b < data->mNumberBuffers; ++b) {
        requiredBytes += data->mBuffers[b].mDataByteSize;
    }
    const size_t availableBytes = source->GetNumberOfBytesAvailable();
    // All or nothing: if 1920 bytes are needed and 1000 are there, 1920 bytes of silence are
    // written and the source is not read. Its 1000 bytes remain for a later call, and no
    // half-filled buffer is played.
    if (availableBytes < requiredBytes) {
        for (uint32_t b = 0; b < data->mNumberBuffers; ++b) {
            std::memset(data->mBuffers[b].mData, 0, data->mBuffers[b].mDataByteSize);
        }
        // Throttled, since an empty source would otherwise log on each callback.
        TAVRIN_LOG_THROTTLED_SITE(graph.logger_, Debug, std::chrono::seconds(5))
            << "Audio renderer underflow. Inserted [" << requiredBytes << "] bytes of silence. Source only had ["
            << availableBytes << "] bytes available";
        return noErr;
    }
    for (uint32_t b = 0; b < data->mNumberBuffers; ++b) {
        // The total was checked above, so a failure here means that the source's own count did not
        // hold.
        const bool copied = source->TryCopyTo(data->mBuffers[b].mData, data->mBuffers[b].mDataByteSize);
        TAVRIN_DEBUG_ASSERT(copied, "Failed to copy audio data from pull source. Required ["
                                        << requiredBytes << "] bytes of audio data, pull source indicated having ["
                                        << availableBytes << "] bytes available");
    }
    return noErr;
}

// ---- capture ----

std::unique_ptr<disposable::IDisposable> AudioGraph::Subscribe(
    observable::Subscriber<std::shared_ptr<pipeline::Payload>, MediaStatus>&& subscriber) {
    // The subscriber is attached before capture is switched on, so it does not miss the first
    // payload.
    std::shared_ptr<disposable::IDisposable> subscription = captureSubject_->Subscribe(std::move(subscriber));
    const auto self = Self();
    // Returns after the dispatcher has counted the subscriber and tried to start capture. A failed
    // start is not returned to the caller.
    dispatcher_
        ->Dispatch<void>([self] { self->OnCaptureSubscriptionAdded(); },
                         "void tavrin::media::audio::apple::AudioGraph::OnCaptureSubscriptionAdded()")
        ->Wait();
    // A weak pointer, so a disposable kept by a subscriber does not keep the graph alive; once the
    // graph is gone, there is no count to lower.
    const std::weak_ptr<AudioGraph> weak = self;
    // The lambda also holds the subscription, which therefore lasts at least as long as the lambda
    // itself.
    return disposableFactory_->CreateAllDisposable([subscription, weak] {
        if (const auto graph = weak.lock()) {
            // Disposing waits for the dispatcher as well. When it was the last subscriber, capture
            // has been shut down by the time this returns, or a step of that failed.
            graph->dispatcher_
                ->Dispatch<void>([graph] { graph->OnCaptureSubscriptionRemoved(); },
                                 "void tavrin::media::audio::apple::AudioGraph::OnCaptureSubscriptionRemoved()")
                ->Wait();
        }
    });
}

const std::shared_ptr<const observable::ObservableUtilities>& AudioGraph::GetUtilities() const {
    return captureSubject_->GetUtilities();
}

// Runs on the dispatcher, as does the removal, so the count changes in one sequence. Just the
// first subscriber switches capture on.
void AudioGraph::OnCaptureSubscriptionAdded() {
    // The post-increment yields the count before this subscriber, so 0 means it is the first.
    const size_t previous = numberOfCaptureSubscribers_++;
    if (previous != 0) {
        TAVRIN_LOG(logger_, Debug) << "Capture subscription added";
        return;
    }
    // EnsureCaptureEnabled brings back a graph that was running, but leaves an idle one idle; the
    // EnsureStarted below covers that case.
    MediaStatus status = EnsureCaptureEnabled();
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK, "[EnsureCaptureEnabled()] failed with status [" << status << "]");
    if (status != MediaStatus::OK) {
        return;
    }
    status = EnsureStarted();
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK, "[EnsureStarted()] failed with status [" << status << "]");
    if (status != MediaStatus::OK) {
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "Capture subscription added";
}

void AudioGraph::OnCaptureSubscriptionRemoved() {
    // Other subscribers remain, so capture goes on.
    if (--numberOfCaptureSubscribers_ != 0) {
        TAVRIN_LOG(logger_, Debug) << "Capture subscription removed";
        return;
    }
    // Stops the graph when there are no pull sources either. If there are, it keeps running here,
    // and EnsureCaptureDisabled restarts it for playback alone.
    MediaStatus status = StopIfNoCaptureSubscribersOrRenderPullSources();
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK,
                        "[StopIfNoCaptureSubscribersOrRenderPullSources()] failed with status [" << status << "]");
    if (status != MediaStatus::OK) {
        return;
    }
    status = EnsureCaptureDisabled();
    TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK, "[EnsureCaptureDisabled()] failed with status [" << status << "]");
    if (status != MediaStatus::OK) {
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "Capture subscription removed";
}

// Switches the IO unit and the session to capture. The unit's input can be switched just while the
// graph is uninitialized, so the graph is stopped, changed and then brought back to the state it
// was in.
MediaStatus AudioGraph::EnsureCaptureEnabled() {
    MediaStatus status = MediaStatus::OK;
    captureStartStop_.GuardedStart([&] {
        TAVRIN_LOG(logger_, Debug) << "Enabling capture";
        // Forgets the previous timeline, so that Record treats its next buffer as the first and
        // sets new offsets. The sequence number is not reset and continues across captures.
        captureTimeOffset_.reset();
        expectedNextCaptureTimeStamp_.reset();
        rtpOffset_.reset();
        expectedNextRtpTimeStamp_.reset();
        isRtpOffsetPositive_ = true;
        bool wasRunning = false;
        bool wasInitialized = false;
        // The steps depend on each other and the first failure ends them. A running graph is
        // uninitialized by EnsureStopped and initialized again by EnsureStarted; wasInitialized
        // covers a graph that was initialized but idle.
        if ((status = EnsureStopped(&wasRunning)) != MediaStatus::OK ||
            (status = EnsureAudioGraphUninitialized(&wasInitialized)) != MediaStatus::OK ||
            (status = EnableIoUnitCapture()) != MediaStatus::OK ||
            (status = audioSession_->SetupPlaybackRecord(static_cast<uint64_t>(recordingStreamDescription_.mSampleRate),
                                                         kDefaultFramesPerSecond)) != MediaStatus::OK ||
            (wasInitialized && (status = EnsureAudioGraphInitialized()) != MediaStatus::OK) ||
            (wasRunning && (status = EnsureStarted()) != MediaStatus::OK)) {
            return;
        }
        TAVRIN_LOG(logger_, Debug) << "Capture enabled";
    });
    return status;
}

// Switches the IO unit and the session back from capture. If something still needs the graph, the
// session is set up for playback alone and the earlier state is restored.
MediaStatus AudioGraph::EnsureCaptureDisabled() {
    MediaStatus status = MediaStatus::OK;
    captureStartStop_.GuardedStop([&] {
        TAVRIN_LOG(logger_, Debug) << "Disabling capture";
        bool wasRunning = false;
        bool wasInitialized = false;
        // As when enabling, the graph must be down before the unit's input is switched. Both
        // session modes are then taken down, so that the setup below starts from a clean state.
        if ((status = EnsureStopped(&wasRunning)) != MediaStatus::OK ||
            (status = EnsureAudioGraphUninitialized(&wasInitialized)) != MediaStatus::OK ||
            (status = DisableIoUnitCapture()) != MediaStatus::OK ||
            (status = audioSession_->TeardownPlaybackRecord()) != MediaStatus::OK ||
            (status = audioSession_->TeardownPlaybackOnly()) != MediaStatus::OK) {
            return;
        }
        // Without a remaining user, the graph stays stopped and the session down.
        if (numberOfCaptureSubscribers_ != 0 || HasActivePullSources()) {
            // An idle graph kept its IO unit in EnsureStopped, so it is changed to the regular one
            // here before it is initialized. The EnsureStarted at the end skips the microphone
            // steps, because the capture guard is still stopping.
            if ((status = audioSession_->SetupPlaybackOnly(kDefaultFramesPerSecond)) != MediaStatus::OK ||
                (wasInitialized &&
                 ((status = EnsureIoUnitType(InputOutputUnitType::Regular, nullptr)) != MediaStatus::OK ||
                  (status = EnsureAudioGraphInitialized()) != MediaStatus::OK)) ||
                (wasRunning && (status = EnsureStarted()) != MediaStatus::OK)) {
                return;
            }
        }
        TAVRIN_LOG(logger_, Debug) << "Capture disabled";
    });
    return status;
}

// Switches on the recording side of the IO unit, its input element. The callers do this while the
// graph is uninitialized, since an initialized unit does not accept the change.
MediaStatus AudioGraph::EnableIoUnitCapture() {
    TAVRIN_CHECK(audioUnitGraph_ != nullptr, "Audio unit graph has to be setup before");
    TAVRIN_CHECK(ioAudioNode_ != 0, "IO unit had to be added to audio unit graph before");
    bool settable = false;
    std::string error;
    if (!TrySetPropertyIfSettable<uint32_t>(ioAudioUnit_, kAudioOutputUnitProperty_EnableIO, kAudioUnitScope_Input,
                                            kInputElement, 1, &settable, &error)) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to set kAudioOutputUnitProperty_EnableIO property to ["
                                       << 1 << "] with error [" << error << "]");
        return MediaStatus::Failed;
    }
    // As for playback, a missing switch is logged and accepted.
    if (!settable) {
        TAVRIN_LOG(logger_, Warn) << "Platform does not support enabling of I/O capture";
    }
    return MediaStatus::OK;
}

// Counterpart of EnableIoUnitCapture. It also ends InitializeIoUnit, so a new unit starts without
// recording.
MediaStatus AudioGraph::DisableIoUnitCapture() {
    TAVRIN_CHECK(audioUnitGraph_ != nullptr, "Audio unit graph has to be setup beforet");
    TAVRIN_CHECK(ioAudioNode_ != 0, "IO unit had to be added to audio unit graph before");
    bool settable = false;
    std::string error;
    if (!TrySetPropertyIfSettable<uint32_t>(ioAudioUnit_, kAudioOutputUnitProperty_EnableIO, kAudioUnitScope_Input,
                                            kInputElement, 0, &settable, &error)) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to set kAudioOutputUnitProperty_EnableIO property to ["
                                       << 0 << "] with error [" << error << "]");
        return MediaStatus::Failed;
    }
    if (!settable) {
        TAVRIN_LOG(logger_, Warn) << "Platform does not support disabling of I/O capture";
    }
    return MediaStatus::OK;
}

// The platform announces recorded frames here but passes no samples; the list argument stays
// unused, and Record fetches the samples itself.
OSStatus AudioGraph::RecordingCallback(void* refCon, uint32_t* actionFlags, const AudioTimeStamp* timeStamp,
                                       uint32_t bus, uint32_t frames, AudioBufferList*) {
    static_cast<AudioGraph*>(refCon)->Record(actionFlags, timeStamp, bus, frames);
    return noErr;
}

// Fetches the announced frames into a new buffer, places them on two timelines and sends them out
// as one payload. One timeline is the steady clock in microseconds, the other an RTP count in
// samples starting at 0. Both follow the device's sample time through stored offsets, which are
// set on the first buffer and again after a gap.
void AudioGraph::Record(uint32_t* actionFlags, const AudioTimeStamp* timeStamp, uint32_t bus, uint32_t frames) {
    // Read before the samples are fetched, so the time this takes does not shift the time stamps.
    const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                            timeProvider_->GetSteadyClockTimePoint().time_since_epoch())
                            .count();
    const uint32_t channels = recordingStreamDescription_.mChannelsPerFrame;
    // Bytes for all channels: 480 frames of one channel with 16 bits give 1 * 480 * 16 / 8 = 960.
    const uint32_t size = channels * frames * recordingStreamDescription_.mBitsPerChannel / 8;
    // The memory is not cleared, as the platform is about to fill it; the failure branch below
    // clears it instead.
    const auto buffer = bufferFactory_->CreateBufferForOverwrite(size, bufferFactory_->CalculateBufferCapacity(size));
    const auto direct = buffer->GetDirectPointer(0, size);
    AudioBufferList bufferList;
    // A single buffer is enough because the recording format has one channel.
    bufferList.mNumberBuffers = 1;
    bufferList.mBuffers[0].mNumberChannels = channels;
    bufferList.mBuffers[0].mDataByteSize = static_cast<uint32_t>(buffer->GetSize());
    bufferList.mBuffers[0].mData = direct->GetPointer();
    // Writes straight into the payload's memory, which saves a copy.
    const OSStatus rendered = AudioUnitRender(ioAudioUnit_, actionFlags, timeStamp, bus, frames, &bufferList);
    if (rendered != noErr) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Unable to execute [AudioUnitRender(ioAudioUnit_, ioActionFlags, inTimeStamp, "
                            "inBusNumber, inNumberOfFrames, &bufferList)]. Error: "
                                << DescribeStatus(rendered));
        // The platform wrote nothing: the payload carries silence, never what the memory held.
        if (size != 0) {
            std::memset(direct->GetPointer(), 0, size);
        }
    }
    // The platform gives the sample time as a floating-point number; whole samples are used from
    // here on.
    const uint64_t sampleTime = static_cast<uint64_t>(timeStamp->mSampleTime);
    const uint64_t rate = static_cast<uint64_t>(recordingStreamDescription_.mSampleRate);
    // Device time in microseconds: sample 96000 at a rate of 48000 gives 2000000.
    const int64_t sampleTimeUs = static_cast<int64_t>(static_cast<double>(sampleTime) * 1000000.0 / rate);
    // First buffer since capture was enabled. With a clock of 5000000 and a sample time of 2000000
    // microseconds the offset becomes 3000000, so this buffer is stamped with the current time.
    // The RTP offset equals the sample time, so the RTP count starts at 0.
    if (!captureTimeOffset_) {
        // Skips one number, so the new stretch does not continue the previous numbering without a
        // gap.
        ++captureSequenceNumber_;
        captureTimeOffset_ = now - sampleTimeUs;
        rtpOffset_ = sampleTime;
        isRtpOffsetPositive_ = true;
        TAVRIN_LOG(logger_, Debug) << "First audio samples captured. Setting RTP offset to [" << *rtpOffset_
                                   << "], is positive [" << isRtpOffsetPositive_ << "]";
    }
    // The values are unsigned, so the offset is kept as a magnitude with a separate sign and is
    // either subtracted or added.
    uint64_t rtp = isRtpOffsetPositive_ ? sampleTime - *rtpOffset_ : sampleTime + *rtpOffset_;
    // Buffers normally follow each other exactly. Any other RTP value means that the device's
    // sample time jumped forward or back.
    if (expectedNextRtpTimeStamp_ && *expectedNextRtpTimeStamp_ != rtp) {
        // Real time that passed beyond the expected start of this buffer. Without a positive gap
        // the offsets stay as they are and the computed RTP value is used.
        const int64_t gap = now - expectedNextCaptureTimeStamp_.value_or(now);
        if (gap > 0) {
            // Advances RTP by the time lost instead of by the jump in sample time. With 48000
            // expected and a gap of 100000 microseconds at a rate of 48000, 4800 samples are
            // added, giving 52800.
            const uint64_t newRtp =
                *expectedNextRtpTimeStamp_ + pipeline::audio::Audio::GetNumberOfSamplesPositive(
                                                 std::chrono::microseconds(gap), pipeline::audio::Audio::Hertz(rate));
            // Chooses the sign that keeps the magnitude non-negative. For a new RTP of 52800, a
            // sample time of 60000 gives the offset 7200 to subtract, and a sample time of 1000
            // gives 51800 to add.
            if (newRtp < sampleTime) {
                rtpOffset_ = sampleTime - newRtp;
                isRtpOffsetPositive_ = true;
            } else {
                rtpOffset_ = newRtp - sampleTime;
                isRtpOffsetPositive_ = false;
            }
            // Ties the clock to this buffer again, so its time stamp is the current time, as for
            // the first one.
            captureTimeOffset_ = now - sampleTimeUs;
            // Leaves a hole of one in the sequence numbers to mark the break.
            ++captureSequenceNumber_;
            TAVRIN_LOG(logger_, Debug) << "Detected discontinuity in captured audio samples. Reset RTP offset to ["
                                       << *rtpOffset_ << "], is positive [" << isRtpOffsetPositive_
                                       << "]. Expected RTP of [" << *expectedNextRtpTimeStamp_ << "] but received ["
                                       << rtp << "]";
            // Replaced after the log line, which reports the value as it was received.
            rtp = newRtp;
        }
    }
    // The next buffer must start where this one ends; the comparison above relies on it.
    expectedNextRtpTimeStamp_ = rtp + frames;
    // Derived from the sample time and not from the clock, so delays of individual callbacks do
    // not show in the time stamps.
    const int64_t timeStampUs = *captureTimeOffset_ + sampleTimeUs;
    // 480 frames at a rate of 48000 last 10000 microseconds.
    const int64_t duration = static_cast<int64_t>(static_cast<double>(frames) * 1000000.0 / rate);
    expectedNextCaptureTimeStamp_ = timeStampUs + duration;
    pipeline::MediaProtocol protocol = pipeline::MediaProtocol::kUndefined;
    // Without a protocol the buffer is dropped. The expected times are already updated, so the
    // next buffer is not mistaken for a gap.
    if (!CoreAudio::TryGetMediaProtocolFromAudioStreamBasicDescription(recordingStreamDescription_, &protocol)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to extract audio format from recording stream description ["
                                       << recordingStreamDescription_ << "]");
        return;
    }
    // Taken after the last early return, so a dropped buffer uses no number.
    const uint64_t sequenceNumber = captureSequenceNumber_++;
    pipeline::audio::AudioPayloadInfo info;
    info.channels = static_cast<pipeline::audio::AudioChannels>(channels);
    info.sampleRate = rate;
    info.samples = frames;
    // The local times carry the clock reading at the callback, while the time stamp carries the
    // capture time computed from the sample time.
    auto payload = pipeline::PayloadBuilder()
                       .WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
                       .WithMediaType(pipeline::MediaType::kAudio)
                       .WithMediaProtocol(protocol)
                       .WithSequenceNumber(sequenceNumber)
                       .WithLocalTimeStamp(pipeline::Payload::TimeStamp(now))
                       .WithSegmentStartTimeStamp(pipeline::Payload::TimeStamp(now))
                       .WithTimeStamp(pipeline::Payload::TimeStamp(timeStampUs))
                       .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kCapture)
                       .WithDuration(pipeline::Payload::Duration(duration))
                       .WithRtpTimeStamp(rtp)
                       .WithMarker(pipeline::MediaMarker::kNone)
                       .WithExtendedMarker(pipeline::ExtendedMediaMarker::kNone)
                       .WithPayloadIdentifier(pipeline::PayloadIdentifier(0))
                       .WithPayloadInfo(pipeline::PayloadInfo(info))
                       .WithFragMarker(0)
                       .BuildPayloadWithMoving();
    // Called on the thread that delivered the recording, so slow work in the chain behind it would
    // delay the next buffer.
    captureSubject_->OnNext(payload);
}

// ---- voice processing ----

void AudioGraph::EnsureAudioEchoCancelationIsEnabled() {
    // The guard tracks the request for echo cancelation separately from capture, so it can be made
    // before capture starts.
    echoCancelationStartStop_.GuardedStart([this] {
        RequestAudioEchoCancelation(
            true,
            "auto tavrin::media::audio::apple::AudioGraph::EnsureAudioEchoCancelationIsEnabled()::"
            "(anonymous class)::operator()() const");
    });
}

void AudioGraph::EnsureAudioEchoCancelationIsDisabled() {
    echoCancelationStartStop_.GuardedStop([this] {
        RequestAudioEchoCancelation(
            false,
            "auto tavrin::media::audio::apple::AudioGraph::EnsureAudioEchoCancelationIsDisabled()::"
            "(anonymous class)::operator()() const");
    });
}

// Stores the wish on the dispatcher and waits for it. If capture is on, the wish is also applied
// to the current unit; otherwise EnsureStarted applies it at the next start with capture.
void AudioGraph::RequestAudioEchoCancelation(bool enabled, const char* dispatchName) {
    const auto self = Self();
    dispatcher_
        ->Dispatch<void>(
            [self, enabled] {
                // Stored in either case, because EnsureStarted also uses it to decide on the type
                // of IO unit.
                self->isAudioEchoCancelationRequested_ = enabled;
                if (self->captureStartStop_.IsStarted()) {
                    const MediaStatus status =
                        enabled ? self->EnableAudioEchoCancelation() : self->DisableAudioEchoCancelation();
                    // A failure is just logged. On a regular unit enabling fails this way, and the
                    // stored wish still counts at the next start.
                    if (status != MediaStatus::OK) {
                        TAVRIN_LOG(self->logger_, Warn) << "Failed to " << (enabled ? "enable" : "disable")
                                                        << " AEC with status [" << status << "]";
                    }
                }
            },
            dispatchName)
        ->Wait();
}

MediaStatus AudioGraph::EnableAudioEchoCancelation() {
    // The regular unit has no such processing, so the request cannot be met until the unit is
    // exchanged.
    if (ioUnitType_ != InputOutputUnitType::VoiceProcessing) {
        return MediaStatus::SettingNotSupported;
    }
    return SetVoiceProcessing(true);
}

MediaStatus AudioGraph::DisableAudioEchoCancelation() {
    // There is nothing to switch off on the regular unit, so this counts as success, unlike
    // enabling.
    if (ioUnitType_ != InputOutputUnitType::VoiceProcessing) {
        return MediaStatus::OK;
    }
    return SetVoiceProcessing(false);
}

// Sets bypass and gain control of the voice processing unit together. A property the platform does
// not offer is logged and passed over, while a refused value ends the method with Failed.
MediaStatus AudioGraph::SetVoiceProcessing(bool enabled) {
    const char* verb = enabled ? "enable" : "disable";
    // Processing on means bypass off, and automatic gain control on.
    const uint32_t bypass = enabled ? 0 : 1;
    const uint32_t agc = enabled ? 1 : 0;
    bool settable = false;
    std::string error;
    if (!TrySetPropertyIfSettable<uint32_t>(ioAudioUnit_, kBypassVoiceProcessing, kAudioUnitScope_Global,
                                            kOutputElement, bypass, &settable, &error)) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to set kAUVoiceIOProperty_BypassVoiceProcessing property to ["
                                       << bypass << "] with error [" << error << "]");
        return MediaStatus::Failed;
    }
    if (!settable) {
        TAVRIN_LOG(logger_, Info) << "Unable to set kAUVoiceIOProperty_BypassVoiceProcessing, cannot " << verb
                                  << " VPIO";
    }
    if (!TrySetPropertyIfSettable<uint32_t>(ioAudioUnit_, kEnableAgc, kAudioUnitScope_Global, kOutputElement, agc,
                                            &settable, &error)) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to set kAUVoiceIOProperty_VoiceProcessingEnableAGC property to ["
                                       << agc << "] with error [" << error << "]");
        return MediaStatus::Failed;
    }
    if (!settable) {
        TAVRIN_LOG(logger_, Info) << "Unable to set kAUVoiceIOProperty_VoiceProcessingEnableAGC, cannot " << verb
                                  << " AGC";
    }
    // Appending d to the verb gives enabled or disabled.
    TAVRIN_LOG(logger_, Debug) << "AEC has been " << verb << "d";
    return MediaStatus::OK;
}

// ---- input device selection ----

MediaStatus AudioGraph::SetInputDevice(const std::shared_ptr<const ISourceDeviceInfo>& device) {
    // Remembers a specific device and selects it at once if capture is on; otherwise EnsureStarted
    // does so later. The device must not be null, as the selection checks for that and throws.
    const auto self = Self();
    return DispatchAndGet(
        [self, device] {
            // Mode 1 means a specific device and mode 0 a choice by characteristics. The mode
            // changes on the dispatcher together with the request it belongs to, so a selection
            // does not see half of a change.
            self->inputDeviceSelectionMode_ = 1;
            self->requestedInputDevice_ = device;
            return self->captureStartStop_.IsStarted() ? self->EnsureInputDeviceIsSelected() : MediaStatus::OK;
        },
        "tavrin::media::MediaStatus tavrin::media::audio::apple::AudioGraph::SetInputDevice(const "
        "std::shared_ptr<ISourceDeviceInfo> &)");
}

MediaStatus AudioGraph::SelectInputDeviceByCharacteristics(boost::optional<pipeline::SourceDeviceFacingMode> facingMode,
                                                           boost::optional<pipeline::SourceDeviceLocation> location,
                                                           boost::optional<PolarPattern> polarPattern) {
    // Remembers the wanted characteristics, where an empty one means no preference. A device set
    // earlier is kept but not looked at in mode 0.
    const auto self = Self();
    return DispatchAndGet(
        [self, facingMode, location, polarPattern] {
            self->inputDeviceSelectionMode_ = 0;
            self->requestedFacingMode_ = facingMode;
            self->requestedLocation_ = location;
            self->requestedPolarPattern_ = polarPattern;
            return self->captureStartStop_.IsStarted() ? self->EnsureInputDeviceIsSelected() : MediaStatus::OK;
        },
        "tavrin::media::MediaStatus "
        "tavrin::media::audio::apple::AudioGraph::SelectInputDeviceByCharacteristics(boost::optional<pipeline::"
        "SourceDeviceFacingMode>, boost::optional<pipeline::SourceDeviceLocation>, boost::optional<PolarPattern>)");
}

// Applies a change of devices by restarting a running graph. EnsureStarted then selects the device
// again and decides anew on the type of IO unit.
MediaStatus AudioGraph::HandleInputDeviceChange() {
    const auto self = Self();
    return DispatchAndGet(
        [self] {
            // Without capture no input device is in use.
            if (!self->captureStartStop_.IsStarted()) {
                return MediaStatus::OK;
            }
            bool wasRunning = false;
            MediaStatus status = self->EnsureStopped(&wasRunning);
            if (status != MediaStatus::OK) {
                return status;
            }
            // A graph that was idle stays idle and selects its device when it is next started.
            if (wasRunning && (status = self->EnsureStarted()) != MediaStatus::OK) {
                return status;
            }
            return MediaStatus::OK;
        },
        "tavrin::media::MediaStatus tavrin::media::audio::apple::AudioGraph::HandleInputDeviceChange()");
}

void AudioGraph::TryGetInputDeviceiOS(std::shared_ptr<SourceDeviceInfo>*) const {
    TAVRIN_FAIL("TryGetInputDeviceiOS NOT IMPLEMENTED.");
}

MediaStatus AudioGraph::EnsureInputDeviceIsSelected() {
    // The list is used for the log messages; the selection itself is left to SelectMicrophone.
    const auto devices = CoreAudio::EnumerateDevices(CoreAudioDeviceType::Input);
    // Logs the outcome on each way out of this method, including the fallback, and prints nothing
    // when no device was selected.
    const system::ScopeExit logSelected([this] {
        if (selectedInputDevice_) {
            TAVRIN_LOG(logger_, Debug) << "Selecting input device [" << *selectedInputDevice_ << "]";
        }
    });
    if (inputDeviceSelectionMode_ == 1) {
        TAVRIN_CHECK(requestedInputDevice_ != nullptr,
                     "Programming error: this method should not be invoked if there is no source device set");
        // Cleared first, so a failed attempt does not leave the previous device looking selected.
        selectedInputDevice_.reset();
        TAVRIN_LOG(logger_, Debug) << "Selecting specific input device [" << requestedInputDevice_->GetId()
                                   << "], Currently available input devices: " << DeviceList(devices);
        if (CoreAudio::SelectMicrophone(requestedInputDevice_, logger_, &selectedInputDevice_) == MediaStatus::OK) {
            return MediaStatus::OK;
        }
        // The specific device could not be selected, so the choice falls back to characteristics.
        // The mode stays 0 until SetInputDevice is called again, and EnsureStarted then no longer
        // counts a specific device as a reason for voice processing.
        inputDeviceSelectionMode_ = 0;
    }
    return EnsureInputDeviceIsSelectedByCharacteristics(devices);
}

MediaStatus AudioGraph::EnsureInputDeviceIsSelectedByCharacteristics(
    const std::vector<std::shared_ptr<CoreAudioDevice>>& devices) {
    // As above, the old selection is dropped before a new one is tried; EnsureStarted tests the
    // pointer before using it.
    selectedInputDevice_.reset();
    TAVRIN_LOG(logger_, Debug) << "Selecting input device by characteristics, preferred facing mode ["
                               << requestedFacingMode_ << "], preferred location [" << requestedLocation_
                               << "], preferred polar pattern [" << requestedPolarPattern_
                               << "], Currently available input devices: " << DeviceList(devices);
    // The criteria go in as they are, including empty ones, and the status is returned unchanged,
    // so a failure here ends the start of capture.
    return CoreAudio::SelectMicrophone(requestedFacingMode_, requestedLocation_, requestedPolarPattern_, logger_,
                                       &selectedInputDevice_);
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
