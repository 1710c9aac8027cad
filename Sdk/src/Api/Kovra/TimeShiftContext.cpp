/*
 * Holds what one time shift borrows from a renderer while it plays out, and gives it back on Stop.
 * StartObservers puts new observers behind the renderer's delegating ones and remembers the
 * delegates they displaced; Stop reinstates those and drops devices and pipelines. Two mutexes
 * split the state, one for the observer lists and one for devices, pipelines and subscriptions,
 * and no method here holds both at once. Replaced objects are mostly moved into locals declared
 * before the lock, so that they are destroyed after it is released.
 */
#include "Api/Kovra/TimeShiftContext.h"

#include "Api/Kovra/TimeShift.h"

#include "Common/Observable/Subscriber.h"
#include "Media/DelegatingPayloadPipelineObserver.h"
#include "Media/IRenderDevice.h"
#include "Media/MediaStreamRenderPipelines.h"
#include "Media/PayloadPipelineObserverFactory.h"
#include "Media/Video/IVideoRenderDevice.h"
#include "Webrtc/IStream.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

TimeShiftContext::TimeShiftContext(uint64_t identifier, const std::weak_ptr<TimeShift>& timeShift,
                                   const std::shared_ptr<PlaybackTimeSubject>& playbackTimeSubject,
                                   const std::shared_ptr<PayloadSubject>& payloadSubject,
                                   const std::shared_ptr<const media::PayloadPipelineObserverFactory>& observerFactory)
    : identifier_(identifier),
      timeShift_(timeShift),
      playbackTimeSubject_(playbackTimeSubject),
      payloadSubject_(payloadSubject),
      observerFactory_(observerFactory) {}

// Stopping here returns the renderer's observers to their previous delegates even if nobody called
// Stop, while the members it needs still exist.
TimeShiftContext::~TimeShiftContext() {
    Stop();
}

// Takes no lock, unlike the setters below, so calls to it must not overlap.
void TimeShiftContext::SetBandwidthLimitSubscription(std::unique_ptr<disposable::IDisposable>&& subscription) {
    bandwidthLimitSubscription_ = std::move(subscription);
}

void TimeShiftContext::SetRenderers(
    const boost::optional<std::shared_ptr<media::IRenderDevice>>& audioRenderer,
    const boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>>& videoRenderer) {
    std::lock_guard<std::mutex> lock(playoutMutex_);
    audioRenderer_ = audioRenderer;
    videoRenderer_ = videoRenderer;
}

// Returns a copy, so the caller's device stays alive even if Stop clears the member right
// afterwards.
boost::optional<std::shared_ptr<media::IRenderDevice>> TimeShiftContext::GetAudioRenderer() const {
    std::lock_guard<std::mutex> lock(playoutMutex_);
    return audioRenderer_;
}

boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>> TimeShiftContext::GetVideoRenderer() const {
    std::lock_guard<std::mutex> lock(playoutMutex_);
    return videoRenderer_;
}

void TimeShiftContext::SetPlaybackTimeSubscription(std::unique_ptr<disposable::IDisposable>&& subscription) {
    // Declared before the lock and therefore destroyed after it. The old subscription is disposed
    // with the mutex free, so a disposal that calls back into this context does not deadlock.
    std::unique_ptr<disposable::IDisposable> previous;
    std::lock_guard<std::mutex> lock(playoutMutex_);
    previous = std::move(playbackTimeSubscription_);
    playbackTimeSubscription_ = std::move(subscription);
}

void TimeShiftContext::SetPayloadSubscription(std::unique_ptr<disposable::IDisposable>&& subscription) {
    // Must stay above the lock, for the same reason as in SetPlaybackTimeSubscription.
    std::unique_ptr<disposable::IDisposable> previous;
    std::lock_guard<std::mutex> lock(playoutMutex_);
    previous = std::move(payloadSubscription_);
    payloadSubscription_ = std::move(subscription);
}

void TimeShiftContext::StartObservers(const DelegatingObservers& videoDelegatingObservers, const Tracks& videoTracks,
                                      const DelegatingObservers& audioDelegatingObservers, const Tracks& audioTracks) {
    startStop_.GuardedStart([&] {
        // Copies are kept because Stop has to address the same delegating observers, in the same
        // order, to undo the redirection.
        videoDelegatingObservers_ = videoDelegatingObservers;
        audioDelegatingObservers_ = audioDelegatingObservers;
        std::lock_guard<std::mutex> lock(observersMutex_);
        SetupObservers(videoDelegatingObservers_, videoTracks, &videoObservers_, &previousVideoDelegates_);
        SetupObservers(audioDelegatingObservers_, audioTracks, &audioObservers_, &previousAudioDelegates_);
    });
}

TimeShiftContext::Observers TimeShiftContext::GetAudioObservers() const {
    std::lock_guard<std::mutex> lock(observersMutex_);
    return audioObservers_;
}

TimeShiftContext::Observers TimeShiftContext::GetVideoObservers() const {
    std::lock_guard<std::mutex> lock(observersMutex_);
    return videoObservers_;
}

// Creates one observer per track and pairs it by index with a delegating observer. With three
// tracks and two delegating observers, three observers are created but only two previous delegates
// recorded; the third observer is still handed out by the getters.
void TimeShiftContext::SetupObservers(const DelegatingObservers& delegatingObservers, const Tracks& tracks,
                                      Observers* createdObservers, Observers* previousDelegates) const {
    createdObservers->clear();
    previousDelegates->clear();
    for (size_t i = 0; i < tracks.size(); ++i) {
        std::shared_ptr<media::IPayloadPipelineObserver> observer = observerFactory_->CreatePayloadPipelineObserver();
        if (i < delegatingObservers.size()) {
            // An observer that cannot delegate keeps its place, so that indices still match at tear-down.
            previousDelegates->push_back(delegatingObservers[i] ? delegatingObservers[i]->OnNewDelegate(observer)
                                                                : nullptr);
        }
        createdObservers->push_back(std::move(observer));
    }
}

void TimeShiftContext::TearDownObservers(const DelegatingObservers& delegatingObservers, Observers* createdObservers,
                                         Observers* previousDelegates) {
    // Entry i of the previous delegates belongs to delegating observer i, so both are walked with
    // one index. A null placeholder for a missing delegating observer is skipped.
    for (size_t i = 0; i < previousDelegates->size() && i < delegatingObservers.size(); ++i) {
        if (delegatingObservers[i]) {
            delegatingObservers[i]->OnNewDelegate((*previousDelegates)[i]);
        }
    }
    // With the lists empty, a second tear-down has nothing to restore and cannot undo a delegate
    // installed since.
    previousDelegates->clear();
    createdObservers->clear();
}

void TimeShiftContext::SetupMediaStreamRenderPipelines(
    std::unique_ptr<media::MediaStreamRenderPipelines>&& renderPipelines,
    const std::shared_ptr<MutedObservable>& audioMuted) {
    std::unique_ptr<disposable::IDisposable> previousSubscription;
    std::unique_ptr<media::MediaStreamRenderPipelines> previousPipelines;
    std::lock_guard<std::mutex> lock(playoutMutex_);
    // The mute callback reads the pipelines, so its subscription goes before them.
    previousSubscription = std::move(audioMutedSubscription_);
    // Explicit because locals are destroyed in reverse order: left to the end of the scope, the
    // old pipelines would go before the subscription whose callback uses them.
    previousSubscription.reset();
    previousPipelines = std::move(renderPipelines_);
    renderPipelines_ = std::move(renderPipelines);
    // Without a mute observable the pipelines are kept but follow no mute state; without pipelines
    // there is nothing to mute.
    if (!audioMuted || !renderPipelines_) {
        return;
    }
    // The callback holds a bare pointer, so the subscription must never outlive the pipelines.
    // This method and Stop reset it first, and its declaration after renderPipelines_ gives the
    // same order on destruction.
    media::MediaStreamRenderPipelines* const pipelines = renderPipelines_.get();
    audioMutedSubscription_ =
        audioMuted->Subscribe(observable::Subscriber<bool, std::exception>([pipelines](bool muted) {
            for (const auto& subscription : pipelines->GetAudioPipelineSubscriptions()) {
                if (subscription) {
                    subscription->SetMuteState(muted ? webrtc::StreamMuteState::kMuted
                                                     : webrtc::StreamMuteState::kUnmuted);
                }
            }
        }));
}

// Only the observers' tear-down is tied to a start. The rest runs on every call, so devices and
// pipelines are released even if StartObservers never ran.
void TimeShiftContext::Stop() {
    startStop_.GuardedStop([this] {
        std::lock_guard<std::mutex> lock(observersMutex_);
        TearDownObservers(videoDelegatingObservers_, &videoObservers_, &previousVideoDelegates_);
        TearDownObservers(audioDelegatingObservers_, &audioObservers_, &previousAudioDelegates_);
    });
    // These locals take over what is released and, declared before the lock, drop it once the
    // mutex is free. The pipelines are declared last and so go before the devices.
    boost::optional<std::shared_ptr<media::IRenderDevice>> audioRenderer;
    boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>> videoRenderer;
    std::unique_ptr<media::MediaStreamRenderPipelines> renderPipelines;
    std::lock_guard<std::mutex> lock(playoutMutex_);
    audioRenderer.swap(audioRenderer_);
    videoRenderer.swap(videoRenderer_);
    // Has to precede the release of the pipelines, which the mute callback reaches through a bare
    // pointer.
    audioMutedSubscription_.reset();
    renderPipelines = std::move(renderPipelines_);
}

void TimeShiftContext::Print(std::ostream* stream) const {
    *stream << "TimeShiftContext[identifier=" << identifier_ << ", timeShift=";
    // The time shift may already be gone, since it is held weakly; locking it keeps it alive while
    // it prints.
    if (const auto timeShift = timeShift_.lock()) {
        *stream << *timeShift;
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
