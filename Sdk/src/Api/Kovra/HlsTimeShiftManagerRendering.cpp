/*
 * Connects a starting time shift to the render devices. SetRenderers stores the devices, and when
 * a time shift wants to start, OnTimeShiftAttemptingToStart has TrySetupRenderers put reporting
 * and switching filters in front of them before it builds the render pipelines. The filters send
 * the playback position and the last packet of each segment to the context's subjects. The
 * devices, the switchers and the ideal height subscription belong to the manager, and mutex_
 * guards the devices between setting and starting. A failed setup leaves the context unchanged and
 * denies the start.
 */
#include "Api/Kovra/HlsTimeShiftManager.h"

#include "Sdk/Api/Kovra/HardwareAcceleratedDecodingModeConverter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/MergeObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Observable/Subscriber.h"
#include "Media/DVR/ChunkMediaStream.h"
#include "Media/DelegatingPayloadPipelineObserver.h"
#include "Media/ILatencyMonitor.h"
#include "Media/IMediaStreamRenderPipelineFactory.h"
#include "Media/LatencyMonitorFactory.h"
#include "Media/MediaStreamRenderPipelines.h"
#include "Media/Playback/LastPacketInSegmentReportingFilter.h"
#include "Media/Playback/PlaybackHeadReportingFilter.h"
#include "Media/PlaybackHeadTimeBase.h"
#include "Media/RenderDeviceUtilities.h"
#include "Media/Video/IVideoRenderDevice.h"
#include "Pipeline/Switcher.h"
#include "Webrtc/IMediaStream.h"

#include <boost/optional.hpp>

#include <chrono>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace {

// Ticks per second of the RTP timestamps, needed to turn a timestamp difference into time. A
// difference of 45000 in video and one of 24000 in audio both mean half a second, so mixing up the
// two rates would shift the reported position.
constexpr uint32_t kHandOverVideoClockRate = 90000;
constexpr uint32_t kHandOverAudioClockRate = 48000;

using HandOverTimeBaseObservable = media::dvr::ChunkMediaStream::TimeBaseObservable;
using HandOverPayloadObservable = observable::IObservable<std::shared_ptr<pipeline::Payload>, std::exception>;
using HandOverFilters = std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>>;

// Returns the first usable entry for the media type. Entries with a null observable are passed
// over, and nullptr means there is none, so callers must check before mapping it.
std::shared_ptr<HandOverTimeBaseObservable> HandOverFindTimeBases(const media::dvr::ChunkMediaStream& stream,
                                                                  pipeline::MediaType type) {
    for (const auto& entry : stream.timeBaseObservables) {
        if (entry.first == type && entry.second) {
            return entry.second;
        }
    }
    return nullptr;
}

std::shared_ptr<media::PlaybackHeadReportingFilter> HandOverCreatePlaybackHeadFilter(
    const std::shared_ptr<HandOverTimeBaseObservable>& timeBases, uint32_t clockRate,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    // A time base links a UTC time to an RTP timestamp. Adding the clock rate gives the filter
    // what it needs to place later timestamps in time: at 90000 ticks per second, a packet 180000
    // ticks past the base lies two seconds after its UTC time.
    const auto mapped = timeBases->Map<media::PlaybackHeadTimeBase>(
        [clockRate](const media::dvr::ChunkMediaStream::TimeBaseWithRtp& timeBase) {
            return media::PlaybackHeadTimeBase(timeBase.utcTimeBase, timeBase.rtpTimeStampAtTimeBase, clockRate);
        });
    return std::make_shared<media::PlaybackHeadReportingFilter>(mapped, observableFactory, logger);
}

// The renderer's observers are delegating ones; any other cannot be redirected and stays empty here.
TimeShiftContext::DelegatingObservers HandOverAsDelegating(const TimeShiftManager::Observers& observers) {
    TimeShiftContext::DelegatingObservers delegating;
    delegating.reserve(observers.size());
    for (const auto& observer : observers) {
        // A failed cast still adds an entry, a null one, so positions match those of the input: of
        // three observers with a foreign one in the middle, the result is first, null, third. Code
        // that uses the list has to expect nulls.
        delegating.push_back(std::dynamic_pointer_cast<media::DelegatingPayloadPipelineObserver>(observer));
    }
    return delegating;
}

// Passes everything on to the subject while it lives.
template <typename T>
observable::Subscriber<T, std::exception> HandOverForwardTo(
    const std::shared_ptr<observable::ISubject<T, std::exception>>& subject) {
    // The weak pointer keeps a subscription from prolonging the life of its subject. Values,
    // completion and errors that arrive after the subject is gone are dropped.
    const std::weak_ptr<observable::ISubject<T, std::exception>> weak = subject;
    return observable::Subscriber<T, std::exception>(
        [weak](const T& value) {
            if (const auto target = weak.lock()) {
                target->OnNext(value);
            }
        },
        [weak] {
            if (const auto target = weak.lock()) {
                target->OnCompleted();
            }
        },
        [weak](const std::exception& error) {
            if (const auto target = weak.lock()) {
                target->OnError(error);
            }
        });
}

}  // namespace

// The devices are read when a time shift starts, so a change here affects later starts; renderers
// that a context already holds are not touched. None for a device switches off that kind of output
// for those starts.
void HlsTimeShiftManager::SetRenderers(
    const boost::optional<std::shared_ptr<media::IRenderDevice>>& audioRenderDevice,
    const boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>>& videoRenderDevice) {
    std::lock_guard<std::mutex> lock(mutex_);
    audioRenderDevice_ = audioRenderDevice;
    videoRenderDevice_ = videoRenderDevice;
    // Dropped before the new device is looked at, so that the height of the former view no longer
    // steers the choice of rendition, even if the new device is none or selection by viewport is
    // disabled.
    idealContentHeightCalculator_.reset();
    idealContentHeightSubscription_.reset();
    if (videoRenderDevice && options_.viewportSizeBasedRenditionSelectionEnabled) {
        FollowIdealContentHeight(*videoRenderDevice);
    }
    TAVRIN_LOG(logger_, Info) << *this << ": Render devices have been set";
}

// Called with mutex_ held by SetRenderers, since it replaces members that the lock guards.
void HlsTimeShiftManager::FollowIdealContentHeight(
    const std::shared_ptr<media::video::IVideoRenderDevice>& videoRenderDevice) {
    const auto viewportSizes = videoRenderDevice->GetViewportSizeObservable();
    const auto contentSizes = videoRenderDevice->GetContentSizeObservable();
    const auto aspectRatioModes = videoRenderDevice->GetAspectRatioModeObservable();
    const auto& calculatorFactory = rendering_.idealContentHeightCalculatorFactory;
    // A device that does not know its view leaves the rendition to the bandwidth alone.
    if (!calculatorFactory || !viewportSizes || !contentSizes || !aspectRatioModes) {
        return;
    }
    // Both calculator and subscription are kept as members: releasing the subscription is how
    // SetRenderers stops following a device.
    idealContentHeightCalculator_ = calculatorFactory->Create(viewportSizes, contentSizes, aspectRatioModes);
    const std::weak_ptr<HlsTimeShiftManager> weakSelf = shared_from_this();
    idealContentHeightSubscription_ = idealContentHeightCalculator_->GetIdealContentHeightObservable()->Subscribe(
        observable::Subscriber<uint64_t, std::exception>([weakSelf](const uint64_t& height) {
            if (const auto self = weakSelf.lock()) {
                self->OnIdealContentHeightChanged(height);
            }
        }));
}

// Runs through the onStart callback given to the time shift. The result tells it how to go on:
// kGone if the context no longer exists, kNotReady if no renderers could be set up, and kOk once
// the pipelines have been handed to the context.
tavrin::common::RequestStatus HlsTimeShiftManager::OnTimeShiftAttemptingToStart(
    uint64_t contextIdentifier, const std::shared_ptr<const media::dvr::ChunkMediaStream>& chunkMediaStream,
    const Observers& videoObservers, const Observers& audioObservers,
    const std::shared_ptr<MutedObservable>& audioMuted) {
    const auto found = TryGetContext(contextIdentifier);
    if (!found) {
        TAVRIN_LOG(logger_, Warn) << *this << ": A time-shift context with id [" << contextIdentifier
                                  << "] is attempting to start playout, but mapping for this context was removed "
                                     "already";
        return tavrin::common::RequestStatus::kGone;
    }
    const std::shared_ptr<TimeShiftContext>& context = *found;
    bool renderersSet = false;
    {
        // The lock covers the setup because the devices could be exchanged meanwhile by
        // SetRenderers. It is released before the pipelines are built, which work with the
        // renderers stored in the context.
        std::lock_guard<std::mutex> lock(mutex_);
        renderersSet = TrySetupRenderers(context, chunkMediaStream);
    }
    if (!renderersSet) {
        TAVRIN_LOG(logger_, Warn) << *this << ": Have to deny playout start for time-shift context [" << *context
                                  << "] because could not setup renderers";
        return tavrin::common::RequestStatus::kNotReady;
    }
    const auto audioRenderer = context->GetAudioRenderer();
    const auto videoRenderer = context->GetVideoRenderer();
    TAVRIN_LOG(logger_, Info) << *this << ": Time-shift context [" << *context
                              << "] is attempting to start playout now. Have audio renderer ["
                              << (audioRenderer ? 1 : 0) << "], have video renderer [" << (videoRenderer ? 1 : 0)
                              << "]. Setting up rendering pipelines";

    // The stream can be dereferenced here because TrySetupRenderers returns false for a null one.
    const auto& mediaStream = chunkMediaStream->mediaStream;
    // Comes before the pipelines are created, as those take the observers from the context and not
    // the ones passed in.
    context->StartObservers(HandOverAsDelegating(videoObservers), mediaStream->GetVideoTracks(),
                            HandOverAsDelegating(audioObservers), mediaStream->GetAudioTracks());

    // Replay uses null latency monitors and a playout delay override that starts at zero
    // milliseconds.
    const auto audioLatencyMonitor = rendering_.latencyMonitorFactory->CreateNullLatencyMonitor();
    const auto videoLatencyMonitor = rendering_.latencyMonitorFactory->CreateNullLatencyMonitor();
    const auto playoutDelayOverride =
        observableFactory_->CreateBehaviorSubject<boost::optional<std::chrono::milliseconds>, std::exception>(
            boost::optional<std::chrono::milliseconds>(std::chrono::milliseconds(0)));
    std::shared_ptr<media::IMediaStreamRenderPipelineFactory::EffectivePlayoutDelay> effectivePlayoutDelay;
    auto renderPipelines = rendering_.renderPipelineFactory->CreateForWebrtcMediaStream(
        mediaStream, audioRenderer, videoRenderer, context->GetAudioObservers(), context->GetVideoObservers(),
        audioLatencyMonitor, videoLatencyMonitor, boost::none, boost::none, rendering_.telemetryMetricObserver,
        playoutDelayOverride,
        HardwareAcceleratedDecodingModeConverter::ConvertKovraHardwareAcceleratedDecodingModeToInternal(decodingMode_),
        &effectivePlayoutDelay, media::RenderPipelineDecodeMode::kNormal);
    // The pipelines are moved, so the context owns them from here on and applies the muted state
    // to them.
    context->SetupMediaStreamRenderPipelines(std::move(renderPipelines), audioMuted);
    return tavrin::common::RequestStatus::kOk;
}

// Expects mutex_ to be held by the caller. Renderers and sources are first gathered in local
// variables and are given to the context only at the end, so each early return leaves it as it
// was.
bool HlsTimeShiftManager::TrySetupRenderers(
    const std::shared_ptr<TimeShiftContext>& context,
    const std::shared_ptr<const media::dvr::ChunkMediaStream>& chunkMediaStream) const {
    // At least one device is required. This also guarantees that playbackSource and
    // lastPacketSource are set by the time they are subscribed to below.
    if (!audioRenderDevice_ && !videoRenderDevice_) {
        return false;
    }
    if (!chunkMediaStream) {
        return false;
    }
    boost::optional<std::shared_ptr<media::IRenderDevice>> audioRenderer;
    boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>> videoRenderer;
    std::shared_ptr<media::PlaybackHeadReportingFilter::PlaybackHeadSubject> playbackSource;
    std::shared_ptr<HandOverPayloadObservable> lastPacketSource;

    // Video comes first because it provides the playback position whenever a video device exists;
    // the audio branch relies on playbackSource to see whether that has happened.
    if (videoRenderDevice_) {
        const auto timeBases = HandOverFindTimeBases(*chunkMediaStream, pipeline::MediaType::kVideo);
        if (!timeBases) {
            TAVRIN_LOG(logger_, Warn) << *this << ": unable to find a video RTP@timestamp reporting observable";
            return false;
        }
        const auto playbackHead =
            HandOverCreatePlaybackHeadFilter(timeBases, kHandOverVideoClockRate, observableFactory_, logger_);
        const auto lastPacket =
            std::make_shared<media::LastPacketInSegmentReportingFilter>(observableFactory_, logger_);
        // The filters go in front of the device, so they observe the packets on their way to it.
        // The insertion filter of the manager's video switcher is the last in the list.
        videoRenderer = rendering_.renderDeviceUtilities->AddFiltersBeforeRenderDevice(
            *videoRenderDevice_, HandOverFilters{playbackHead, lastPacket, videoSwitcher_->AddInsertionStreamFilter()},
            logger_);
        playbackSource = playbackHead->GetPlaybackHead();
        lastPacketSource = lastPacket->GetLastPacketInSegmentSubject();
    }

    if (audioRenderDevice_) {
        const auto lastPacket =
            std::make_shared<media::LastPacketInSegmentReportingFilter>(observableFactory_, logger_);
        const std::shared_ptr<HandOverPayloadObservable> audioLastPacket = lastPacket->GetLastPacketInSegmentSubject();
        // With both devices the last packets of video and audio are merged into one source, so the
        // context's subject receives those of either kind. With audio alone its own source is used
        // directly.
        if (lastPacketSource) {
            lastPacketSource =
                std::make_shared<observable::MergeObservable<std::shared_ptr<pipeline::Payload>, std::exception>>(
                    std::vector<std::shared_ptr<HandOverPayloadObservable>>{lastPacketSource, audioLastPacket},
                    observableFactory_->GetUtilities(), disposableFactory_);
        } else {
            lastPacketSource = audioLastPacket;
        }
        // Only one playback head filter is installed, as two would both report positions to the
        // same subject. With video present audio therefore needs no time bases, and their absence
        // is no reason to refuse.
        if (playbackSource) {
            audioRenderer = rendering_.renderDeviceUtilities->AddFiltersBeforeRenderDevice(
                *audioRenderDevice_, HandOverFilters{lastPacket, audioSwitcher_->AddInsertionStreamFilter()}, logger_);
        } else {
            // Audio alone: the position has to come from the audio packets, with the audio clock
            // rate, and missing audio time bases make the setup fail.
            const auto timeBases = HandOverFindTimeBases(*chunkMediaStream, pipeline::MediaType::kAudio);
            if (!timeBases) {
                TAVRIN_LOG(logger_, Warn) << *this << ": unable to find an audio RTP@timestamp reporting observable";
                return false;
            }
            const auto playbackHead =
                HandOverCreatePlaybackHeadFilter(timeBases, kHandOverAudioClockRate, observableFactory_, logger_);
            audioRenderer = rendering_.renderDeviceUtilities->AddFiltersBeforeRenderDevice(
                *audioRenderDevice_,
                HandOverFilters{playbackHead, lastPacket, audioSwitcher_->AddInsertionStreamFilter()}, logger_);
            playbackSource = playbackHead->GetPlaybackHead();
        }
    }

    // Nothing of the context changes before both renderers could be built.
    context->SetRenderers(audioRenderer, videoRenderer);
    // The subscriptions are stored in the context, so they last as long as it keeps them. They
    // forward to the subjects that the time shift was created with, which is how it learns of
    // playback progress and segment ends.
    context->SetPlaybackTimeSubscription(
        playbackSource->Subscribe(HandOverForwardTo<boost::posix_time::ptime>(context->GetPlaybackTimeSubject())));
    context->SetPayloadSubscription(lastPacketSource->Subscribe(
        HandOverForwardTo<std::shared_ptr<pipeline::Payload>>(context->GetPayloadSubject())));
    return true;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
