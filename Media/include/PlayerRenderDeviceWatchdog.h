#pragma once

#include "Media/RenderDeviceFailureType.h"
#include "Media/RenderDevicePlaybackStatus.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IWrappableInDisposable.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimer;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network
namespace webrtc {
class IStreamSubscription;
enum class StreamDataState : uint8_t;
}  // namespace webrtc
namespace media {
class IRenderDevice;
class IRenderDeviceFailureHandlingStrategy;

// Hands a player render device's failures, and a stream that has stayed without data for 2 seconds
// while the device plays with time stamps, to a failure handling strategy. Takes no lock.
class PlayerRenderDeviceWatchdog final : public disposable::IWrappableInDisposable,
                                         public std::enable_shared_from_this<PlayerRenderDeviceWatchdog> {
public:
    static constexpr std::chrono::microseconds kNoDataTimeout = std::chrono::seconds(2);

    // Throws TavrinException when the device or the subscription is gone.
    static std::shared_ptr<PlayerRenderDeviceWatchdog> CreatePlayerRenderDeviceWatchdog(
        const std::weak_ptr<IRenderDevice>& renderDevice,
        const std::weak_ptr<webrtc::IStreamSubscription>& streamSubscription,
        const std::shared_ptr<IRenderDeviceFailureHandlingStrategy>& strategy,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger);

    ~PlayerRenderDeviceWatchdog() override;

    void OnRendererFailure(const RenderDeviceFailureType& type, const std::string& message);
    void OnPlaybackStatusChanged(const RenderDevicePlaybackStatus& status);
    void OnStreamDataStateChanged(const webrtc::StreamDataState& state);

private:
    PlayerRenderDeviceWatchdog(const std::weak_ptr<IRenderDevice>& renderDevice,
                               const std::shared_ptr<IRenderDeviceFailureHandlingStrategy>& strategy,
                               const std::shared_ptr<network::ITimerFactory>& timerFactory,
                               const std::shared_ptr<logging::Logger>& logger);

    void Initialize(const std::weak_ptr<webrtc::IStreamSubscription>& streamSubscription);
    void OnTimeout();

    const std::weak_ptr<IRenderDevice> renderDevice_;
    const std::shared_ptr<IRenderDeviceFailureHandlingStrategy> strategy_;
    const std::shared_ptr<environment::ITimer> noDataTimer_;
    const std::shared_ptr<logging::Logger> logger_;
    disposable::DisposableList registrations_;
    std::atomic<RenderDevicePlaybackStatus> lastPlaybackStatus_{RenderDevicePlaybackStatus::Ready};
    // A start while armed must not postpone the time-out, whatever the timer does on a second start.
    std::atomic<bool> noDataTimerArmed_{false};
};

}  // namespace media
}  // namespace tavrin
