#pragma once

#include "Media/RenderDevicePlaybackStatus.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IWrappableInDisposable.h"

#include <atomic>
#include <chrono>
#include <memory>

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

// Turns a player render device's playback status and stream-time updates into the data state of a
// stream subscription: data once the device plays or reports stream time, none once it stops or has
// reported no stream time for 3 seconds while playing with time stamps. Each change is published
// once; no lock is taken.
class PlayerRenderDeviceMonitor final : public disposable::IWrappableInDisposable,
                                        public std::enable_shared_from_this<PlayerRenderDeviceMonitor> {
public:
    static constexpr std::chrono::microseconds kStreamTimeTimeout = std::chrono::seconds(3);

    // Throws TavrinException when the device is gone.
    static std::shared_ptr<PlayerRenderDeviceMonitor> CreatePlayerRenderDeviceMonitor(
        const std::weak_ptr<IRenderDevice>& renderDevice,
        const std::weak_ptr<webrtc::IStreamSubscription>& streamSubscription,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger);

    ~PlayerRenderDeviceMonitor() override;

    void OnPlaybackStatusChanged(const RenderDevicePlaybackStatus& status);
    void OnStreamTimeChanged(const std::chrono::microseconds& streamTime);

private:
    PlayerRenderDeviceMonitor(const std::weak_ptr<IRenderDevice>& renderDevice,
                              const std::weak_ptr<webrtc::IStreamSubscription>& streamSubscription,
                              const std::shared_ptr<network::ITimerFactory>& timerFactory,
                              const std::shared_ptr<logging::Logger>& logger);

    void Initialize();
    void OnTimeout();
    void ReportData(bool data);

    const std::weak_ptr<IRenderDevice> renderDevice_;
    const std::weak_ptr<webrtc::IStreamSubscription> streamSubscription_;
    const std::shared_ptr<environment::ITimer> streamTimeTimer_;
    const std::shared_ptr<logging::Logger> logger_;
    disposable::DisposableList registrations_;
    std::atomic<bool> dataReported_{false};
};

}  // namespace media
}  // namespace tavrin
