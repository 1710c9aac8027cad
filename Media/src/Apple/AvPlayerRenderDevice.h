#pragma once

#include "Media/RenderDevicePlaybackStatus.h"
#include "Media/Video/AspectRatioMode.h"
#include "Media/Video/IVideoRenderDevice.h"

#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"
#include "Pipeline/Video/Dimensions.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace threading {
class ThreadsafeDispatcher;
template <typename TDispatcher>
class WaitableDispatcher;
}  // namespace threading

namespace media {
class IRenderDeviceState;

namespace platform {
namespace player {
class Player;
class PlayerItem;
class PlayerLayer;
}  // namespace player
}  // namespace platform

namespace video {
class NativeRenderLayerReference;
namespace apple {
class CaLayerWithSublayer;
}  // namespace apple
}  // namespace video

namespace apple {

// Plays a playlist URI through the platform's media player on the application's layer (or on a layer
// handed to the ready callback). Of the payloads it is given it obeys only play, stop, pause and
// relative seek controls; it reports its playback status, failures and the player's time to its
// state. Player work runs on the main thread; callers wait for it a bounded time.
class AvPlayerRenderDevice final : public video::IVideoRenderDevice,
                                   public system::IPrintable,
                                   public std::enable_shared_from_this<AvPlayerRenderDevice> {
public:
    using Dispatcher = threading::WaitableDispatcher<threading::ThreadsafeDispatcher>;
    using DimensionsObservable = observable::IObservable<pipeline::video::Dimensions, std::exception>;
    using AspectRatioModeObservable = observable::IObservable<video::AspectRatioMode, std::exception>;

    // Throws TavrinException without a ready callback and a render layer.
    static std::shared_ptr<AvPlayerRenderDevice> CreateAvPlayerRenderDevice(
        const std::function<void(void*)>& readyCallback,
        const boost::optional<std::shared_ptr<video::NativeRenderLayerReference>>& renderLayer,
        const std::string& playlistUri, video::AspectRatioMode aspectRatioMode,
        const std::shared_ptr<IRenderDeviceState>& renderDeviceState, const std::shared_ptr<Dispatcher>& dispatcher,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // Stops on the destroying thread.
    ~AvPlayerRenderDevice() override;
    AvPlayerRenderDevice(const AvPlayerRenderDevice&) = delete;
    AvPlayerRenderDevice& operator=(const AvPlayerRenderDevice&) = delete;

    void Render(const std::shared_ptr<pipeline::Payload>& payload) override;
    std::shared_ptr<IRenderDeviceState> GetState() const override { return renderDeviceState_; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }
    std::shared_ptr<DimensionsObservable> GetViewportSizeObservable() const override;
    std::shared_ptr<DimensionsObservable> GetContentSizeObservable() const override;
    std::shared_ptr<AspectRatioModeObservable> GetAspectRatioModeObservable() const override;

    // "AvPlayerRenderDevice[File=<last path component>]".
    void Print(std::ostream* stream) const override;

    std::shared_ptr<platform::player::Player> GetPlayer() const;
    std::shared_ptr<platform::player::PlayerLayer> GetPlayerLayer() const;

private:
    AvPlayerRenderDevice(const std::function<void(void*)>& readyCallback,
                         const boost::optional<std::shared_ptr<video::NativeRenderLayerReference>>& renderLayer,
                         const std::string& playlistUri, video::AspectRatioMode aspectRatioMode,
                         const std::shared_ptr<IRenderDeviceState>& renderDeviceState,
                         const std::shared_ptr<Dispatcher>& dispatcher,
                         const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                         const std::shared_ptr<logging::Logger>& logger);

    // Runs the work on the main thread and waits for it, at most a bounded time.
    void RunOnMainThread(std::function<void()> work, const char* description);
    void Play();
    void Pause();
    void Stop();
    void SeekFromCurrentPosition(std::chrono::milliseconds offset);
    void OnNewStatus(RenderDevicePlaybackStatus status, const std::string& message);
    void ReportStatus(RenderDevicePlaybackStatus status, const std::string& message);
    void StopPlayer();
    void OnItemStatusChanged();
    void OnTime(double seconds);
    std::string ErrorText() const;
    std::string ErrorLog() const;
    std::string Printed() const;

    const std::function<void(void*)> readyCallback_;
    const boost::optional<std::shared_ptr<video::NativeRenderLayerReference>> renderLayer_;
    const std::string playlistUri_;
    const video::AspectRatioMode aspectRatioMode_;
    const std::shared_ptr<IRenderDeviceState> renderDeviceState_;
    const std::shared_ptr<Dispatcher> dispatcher_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<observable::ISubject<pipeline::video::Dimensions, std::exception>> viewportSizeSubject_;
    const std::shared_ptr<observable::ISubject<pipeline::video::Dimensions, std::exception>> contentSizeSubject_;
    const std::shared_ptr<observable::ISubject<video::AspectRatioMode, std::exception>> aspectRatioModeSubject_;
    boost::optional<RenderDevicePlaybackStatus> lastReportedStatus_;

    std::atomic<bool> stopped_{true};
    std::atomic<bool> startRequested_{false};
    std::atomic<bool> starting_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> stopping_{false};
    std::mutex guardMutex_;
    std::condition_variable guardCondition_;

    mutable std::mutex mutex_;
    std::shared_ptr<platform::player::PlayerItem> playerItem_;
    std::shared_ptr<platform::player::Player> player_;
    std::shared_ptr<platform::player::PlayerLayer> playerLayer_;
    size_t timeObserver_ = 0;
    std::shared_ptr<video::apple::CaLayerWithSublayer> sublayerHost_;
};

}  // namespace apple
}  // namespace media
}  // namespace tavrin
