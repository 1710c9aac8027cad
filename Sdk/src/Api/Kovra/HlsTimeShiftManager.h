#pragma once

#include "Api/Kovra/ITimeShiftSegmentFactory.h"
#include "Api/Kovra/TimeShiftContext.h"
#include "Api/Kovra/TimeShiftManager.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Kovra/HardwareAcceleratedDecodingMode.h"
#include "Sdk/Kovra/TimeShiftOptions.h"

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Common/System/IPrintable.h"
#include "Media/DVR/DvrType.h"
#include "Media/DVR/RetryingChunkServer.h"
#include "Media/DVR/SwitchingChunkServer.h"
#include "Media/MediaStatus.h"
#include "Media/Video/IdealContentHeightCalculator.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class IMediaStreamRenderPipelineFactory;
class LatencyMonitorFactory;
class PayloadPipelineObserverFactory;
class RenderDeviceUtilities;
namespace dvr {
class ChunkMediaStream;
class ChunkServerFactory;
class ChunkServerManifest;
class IChunkServer;
namespace hls {
class IHlsStream;
}  // namespace hls
}  // namespace dvr
}  // namespace media
namespace network {
class BackoffDelayCalculatorFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace protocol {
namespace telemetry {
class ITelemetryMetricObserver;
}  // namespace telemetry
}  // namespace protocol
namespace os {
class IAppPermissions;
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace threading {
class IDispatcherFactory;
}  // namespace threading

namespace sdk {
namespace api {
namespace common {
class ObservablePropertyFactory;
}  // namespace common

namespace kovra {

// The time-shift manager of one renderer, over the HLS recording of its stream: builds the retrying, cached
// chunk servers of every rendition, chooses among them by viewport and bandwidth, and creates the time shifts
// the renderer seeks with. Always owned by a shared pointer.
class HlsTimeShiftManager final : public TimeShiftManager,
                                  public system::IPrintable,
                                  public std::enable_shared_from_this<HlsTimeShiftManager> {
public:
    using ChunkServers = std::vector<std::shared_ptr<media::dvr::IChunkServer>>;
    using ChunkServersObservable = observable::IObservable<ChunkServers, media::MediaStatus>;
    using Predicate = media::dvr::ChunkServerManifestAcceptingPredicate;
    using StartTimeObservable = observable::IObservable<TimePoint, media::MediaStatus>;

    // Each rendition's cache holds at most this many bytes.
    static constexpr uint64_t kChunkCacheLimit = 31457280;
    static constexpr std::chrono::milliseconds kDefaultChunkRetrievalTimeout{10000};
    // A retry goes to every lower rendition after this many retries on the same one, and gives up after one more.
    static constexpr uint64_t kRetriesOnSameRendition = 2;
    static constexpr uint64_t kMaximumRetries = 3;
    static constexpr std::chrono::milliseconds kFirstRetryDelay{1000};
    static constexpr size_t kReplayDispatcherCapacity = 20;

    using IdealContentHeightCalculatorFactory = generic::IFactory<
        media::video::IdealContentHeightCalculator,
        meta::TypeList<const std::shared_ptr<media::video::IdealContentHeightCalculator::DimensionsObservable>&,
                       const std::shared_ptr<media::video::IdealContentHeightCalculator::DimensionsObservable>&,
                       const std::shared_ptr<media::video::IdealContentHeightCalculator::AspectRatioModeObservable>&>>;

    // What the hand-over to the renderer's devices builds the time shift's rendering with.
    struct Rendering {
        std::shared_ptr<const media::IMediaStreamRenderPipelineFactory> renderPipelineFactory;
        std::shared_ptr<const media::RenderDeviceUtilities> renderDeviceUtilities;
        std::shared_ptr<const media::LatencyMonitorFactory> latencyMonitorFactory;
        std::shared_ptr<const media::PayloadPipelineObserverFactory> payloadPipelineObserverFactory;
        std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver> telemetryMetricObserver;
        // Follows the video device's view, when viewport-based rendition selection is enabled.
        std::shared_ptr<const IdealContentHeightCalculatorFactory> idealContentHeightCalculatorFactory;
    };

    HlsTimeShiftManager(
        const std::string& tag, const tavrin::kovra::TimeShiftOptions& options,
        tavrin::kovra::HardwareAcceleratedDecodingMode decodingMode,
        const std::shared_ptr<pipeline::Switcher>& audioSwitcher,
        const std::shared_ptr<pipeline::Switcher>& videoSwitcher,
        const std::shared_ptr<const media::dvr::hls::IHlsStream>& hlsStream,
        const std::shared_ptr<const media::dvr::ChunkServerFactory>& chunkServerFactory,
        const std::shared_ptr<const ITimeShiftSegmentFactory>& segmentFactory,
        const std::shared_ptr<const common::ObservablePropertyFactory>& observablePropertyFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
        const std::shared_ptr<const os::IAppPermissions>& appPermissions,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const Rendering& rendering, const std::shared_ptr<logging::Logger>& logger);
    ~HlsTimeShiftManager() override;

    std::shared_ptr<tavrin::kovra::TimeShift> CreateNewTimeShiftAt(
        const TimePoint& time, const Observers& videoObservers, const Observers& audioObservers,
        const std::shared_ptr<MutedObservable>& audioMuted) override;
    std::shared_ptr<tavrin::kovra::TimeShift> CreateNewTimeShiftAtOffset(
        const std::chrono::milliseconds& offset, tavrin::kovra::SeekOrigin origin, const Observers& videoObservers,
        const Observers& audioObservers, const std::shared_ptr<MutedObservable>& audioMuted) override;
    void SetRenderers(
        const boost::optional<std::shared_ptr<media::IRenderDevice>>& audioRenderDevice,
        const boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>>& videoRenderDevice) override;
    void StopAll() override;
    const std::shared_ptr<pipeline::Switcher>& GetAudioSwitcher() const override { return audioSwitcher_; }
    const std::shared_ptr<pipeline::Switcher>& GetVideoSwitcher() const override { return videoSwitcher_; }

    // Publishes a viewport predicate preferring the rendition closest to the height.
    void OnIdealContentHeightChanged(uint64_t idealContentHeight);

    // The renditions' chunk servers, each behind its retrying, caching, time-out and failure-flagging layers;
    // one list, then completion.
    std::shared_ptr<ChunkServersObservable> CreateCachedChunkServers(const boost::optional<TimePoint>& start,
                                                                     const boost::optional<TimePoint>& end) const;
    // Keeps the renditions whose media types equal those of the one with the most audio and video.
    std::shared_ptr<ChunkServersObservable> FilterChunkServersWithSameMediaTypes(
        const std::shared_ptr<ChunkServersObservable>& chunkServers) const;
    media::dvr::RetryingChunkServer::ChunkRetryPredicate CreateChunkRetryPredicate() const;

    std::shared_ptr<tavrin::kovra::TimeShift> CreateNewTimeShift(
        const std::shared_ptr<ChunkServersObservable>& chunkServers,
        const std::shared_ptr<StartTimeObservable>& startTime, const Observers& videoObservers,
        const Observers& audioObservers, const std::shared_ptr<MutedObservable>& audioMuted);
    // Hands the renderer's devices, behind the time shift's filters, and its observers to the context's time
    // shift and builds its render pipelines: 200 once done, 410 for an unknown context, 599 when the devices
    // cannot be set up (none known, or no time-base source for the device that reports the playback head).
    tavrin::common::RequestStatus OnTimeShiftAttemptingToStart(
        uint64_t contextIdentifier, const std::shared_ptr<const media::dvr::ChunkMediaStream>& chunkMediaStream,
        const Observers& videoObservers, const Observers& audioObservers,
        const std::shared_ptr<MutedObservable>& audioMuted);
    boost::optional<std::shared_ptr<TimeShiftContext>> TryGetContext(uint64_t contextIdentifier) const;

    const std::shared_ptr<observable::ISubject<Predicate, std::exception>>& GetPredicateSubject() const {
        return predicateSubject_;
    }

    void Print(std::ostream* stream) const override;

private:
    // With the lock held: the context's renderers behind the time shift's filters, and the feeds of its subjects.
    bool TrySetupRenderers(const std::shared_ptr<TimeShiftContext>& context,
                           const std::shared_ptr<const media::dvr::ChunkMediaStream>& chunkMediaStream) const;
    void OnTimeShiftStoppingPlayout(uint64_t contextIdentifier);
    // With the lock held: publishes a viewport predicate for every ideal content height of the device's view.
    void FollowIdealContentHeight(const std::shared_ptr<media::video::IVideoRenderDevice>& videoRenderDevice);
    void OnTimeShiftDestroyed(uint64_t contextIdentifier);

    // Passed in.
    const std::string tag_;
    const tavrin::kovra::TimeShiftOptions options_;
    const tavrin::kovra::HardwareAcceleratedDecodingMode decodingMode_;
    const std::shared_ptr<pipeline::Switcher> audioSwitcher_;
    const std::shared_ptr<pipeline::Switcher> videoSwitcher_;
    const std::shared_ptr<const media::dvr::hls::IHlsStream> hlsStream_;
    const std::shared_ptr<const media::dvr::ChunkServerFactory> chunkServerFactory_;
    const std::shared_ptr<const ITimeShiftSegmentFactory> segmentFactory_;
    const std::shared_ptr<const common::ObservablePropertyFactory> observablePropertyFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory> backoffDelayCalculatorFactory_;
    const std::shared_ptr<const os::IAppPermissions> appPermissions_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    const Rendering rendering_;
    const std::shared_ptr<logging::Logger> logger_;

    // Created here.
    const std::shared_ptr<observable::ISubject<Predicate, std::exception>> predicateSubject_;
    const media::dvr::DvrType dvrType_;
    std::atomic<uint64_t> nextContextIdentifier_{0};
    std::atomic<uint64_t> contextCount_{0};

    // Guards the members below; taken before any context's own lock.
    mutable std::mutex mutex_;
    boost::optional<std::shared_ptr<media::IRenderDevice>> audioRenderDevice_;
    boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>> videoRenderDevice_;
    std::shared_ptr<media::video::IdealContentHeightCalculator> idealContentHeightCalculator_;
    std::unique_ptr<disposable::IDisposable> idealContentHeightSubscription_;
    std::unordered_map<uint64_t, std::shared_ptr<TimeShiftContext>> contexts_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
