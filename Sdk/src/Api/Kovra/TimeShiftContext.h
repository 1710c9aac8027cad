#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/ISubject.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/SafeStartStop.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/optional.hpp>

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace webrtc {
class IMediaStreamTrack;
}  // namespace webrtc
namespace media {
class DelegatingPayloadPipelineObserver;
class IPayloadPipelineObserver;
class IRenderDevice;
class MediaStreamRenderPipelines;
class PayloadPipelineObserverFactory;
namespace video {
class IVideoRenderDevice;
}  // namespace video
}  // namespace media

namespace sdk {
namespace api {
namespace kovra {

class TimeShift;

// What a manager keeps of one of its time shifts: the subjects through which the renderer's devices report
// the replay's playback head and end, and, while the time shift plays out, the renderer's devices behind the
// time shift's filters, its render pipelines and the renderer's observers redirected to it (released by Stop).
class TimeShiftContext final : public system::IPrintable {
public:
    using PlaybackTimeSubject = observable::ISubject<boost::posix_time::ptime, std::exception>;
    using PayloadSubject = observable::ISubject<std::shared_ptr<pipeline::Payload>, std::exception>;
    using DelegatingObservers = std::vector<std::shared_ptr<media::DelegatingPayloadPipelineObserver>>;
    using Observers = std::vector<std::shared_ptr<media::IPayloadPipelineObserver>>;
    using Tracks = std::vector<std::shared_ptr<webrtc::IMediaStreamTrack>>;
    using MutedObservable = observable::IObservable<bool, std::exception>;

    TimeShiftContext(uint64_t identifier, const std::weak_ptr<TimeShift>& timeShift,
                     const std::shared_ptr<PlaybackTimeSubject>& playbackTimeSubject,
                     const std::shared_ptr<PayloadSubject>& payloadSubject,
                     const std::shared_ptr<const media::PayloadPipelineObserverFactory>& observerFactory);
    ~TimeShiftContext() override;

    TimeShiftContext(const TimeShiftContext&) = delete;
    TimeShiftContext& operator=(const TimeShiftContext&) = delete;

    uint64_t GetIdentifier() const { return identifier_; }
    std::shared_ptr<TimeShift> TryGetTimeShift() const { return timeShift_.lock(); }
    const std::shared_ptr<PlaybackTimeSubject>& GetPlaybackTimeSubject() const { return playbackTimeSubject_; }
    const std::shared_ptr<PayloadSubject>& GetPayloadSubject() const { return payloadSubject_; }

    // Keeps the subscription that feeds the time shift's bandwidth limit to its switching chunk server.
    void SetBandwidthLimitSubscription(std::unique_ptr<disposable::IDisposable>&& subscription);

    // The renderer's devices behind the time shift's filters, and the subscriptions that feed the subjects
    // from those filters; each replaces the previous one. Set by the manager with its lock held.
    void SetRenderers(const boost::optional<std::shared_ptr<media::IRenderDevice>>& audioRenderer,
                      const boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>>& videoRenderer);
    void SetPlaybackTimeSubscription(std::unique_ptr<disposable::IDisposable>&& subscription);
    void SetPayloadSubscription(std::unique_ptr<disposable::IDisposable>&& subscription);
    boost::optional<std::shared_ptr<media::IRenderDevice>> GetAudioRenderer() const;
    boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>> GetVideoRenderer() const;

    // Redirects the renderer's observers to observers of the time shift's tracks, once per start.
    void StartObservers(const DelegatingObservers& videoDelegatingObservers, const Tracks& videoTracks,
                        const DelegatingObservers& audioDelegatingObservers, const Tracks& audioTracks);
    // Copies of the time shift's observers, as StartObservers set them up; empty once stopped. Stop may run
    // on another thread at the same time.
    Observers GetAudioObservers() const;
    Observers GetVideoObservers() const;

    // Keeps the render pipelines, their audio following the renderer's mute state from now on.
    void SetupMediaStreamRenderPipelines(std::unique_ptr<media::MediaStreamRenderPipelines>&& renderPipelines,
                                         const std::shared_ptr<MutedObservable>& audioMuted);

    // Gives the renderer's observers their previous delegates back and releases the renderers and pipelines.
    // Any number of times, on any thread; never takes the manager's lock.
    void Stop();

    void Print(std::ostream* stream) const override;

private:
    void SetupObservers(const DelegatingObservers& delegatingObservers, const Tracks& tracks,
                        Observers* createdObservers, Observers* previousDelegates) const;
    static void TearDownObservers(const DelegatingObservers& delegatingObservers, Observers* createdObservers,
                                  Observers* previousDelegates);

    const uint64_t identifier_;
    const std::weak_ptr<TimeShift> timeShift_;
    const std::shared_ptr<PlaybackTimeSubject> playbackTimeSubject_;
    const std::shared_ptr<PayloadSubject> payloadSubject_;
    // Guards the renderers, the render pipelines and the subscriptions below; taken after the manager's lock.
    mutable std::mutex playoutMutex_;
    boost::optional<std::shared_ptr<media::IRenderDevice>> audioRenderer_;
    boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>> videoRenderer_;
    // Guards the two lists below, which StartObservers and Stop write and the hand-over reads.
    mutable std::mutex observersMutex_;
    Observers audioObservers_;
    Observers videoObservers_;
    const std::shared_ptr<const media::PayloadPipelineObserverFactory> observerFactory_;
    std::unique_ptr<media::MediaStreamRenderPipelines> renderPipelines_;
    std::unique_ptr<disposable::IDisposable> audioMutedSubscription_;
    std::unique_ptr<disposable::IDisposable> playbackTimeSubscription_;
    std::unique_ptr<disposable::IDisposable> payloadSubscription_;
    std::unique_ptr<disposable::IDisposable> bandwidthLimitSubscription_;
    tavrin::threading::SafeStartStop startStop_;
    DelegatingObservers videoDelegatingObservers_;
    DelegatingObservers audioDelegatingObservers_;
    Observers previousAudioDelegates_;
    Observers previousVideoDelegates_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
