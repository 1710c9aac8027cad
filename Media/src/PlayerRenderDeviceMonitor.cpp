#include "Media/PlayerRenderDeviceMonitor.h"

#include "Media/IRenderDevice.h"
#include "Media/IRenderDeviceState.h"

#include "Common/Environment/ITimer.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/System/Checks.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamDataState.h"

namespace tavrin {
namespace media {

constexpr std::chrono::microseconds PlayerRenderDeviceMonitor::kStreamTimeTimeout;

std::shared_ptr<PlayerRenderDeviceMonitor> PlayerRenderDeviceMonitor::CreatePlayerRenderDeviceMonitor(
    const std::weak_ptr<IRenderDevice>& renderDevice,
    const std::weak_ptr<webrtc::IStreamSubscription>& streamSubscription,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger) {
    std::shared_ptr<PlayerRenderDeviceMonitor> monitor(
        new PlayerRenderDeviceMonitor(renderDevice, streamSubscription, timerFactory, logger));
    monitor->Initialize();
    return monitor;
}

PlayerRenderDeviceMonitor::PlayerRenderDeviceMonitor(
    const std::weak_ptr<IRenderDevice>& renderDevice,
    const std::weak_ptr<webrtc::IStreamSubscription>& streamSubscription,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger)
    : renderDevice_(renderDevice),
      streamSubscription_(streamSubscription),
      streamTimeTimer_(timerFactory->CreateTimer(kStreamTimeTimeout, "")),
      logger_(logger) {}

PlayerRenderDeviceMonitor::~PlayerRenderDeviceMonitor() {
    streamTimeTimer_->Stop();
    registrations_.Dispose();
}

void PlayerRenderDeviceMonitor::Initialize() {
    const auto device = renderDevice_.lock();
    TAVRIN_CHECK_AT_LEVEL(device != nullptr, logging::LogLevel::Warn,
                          "PlayerRenderDeviceMonitor requires a valid render device");
    const std::weak_ptr<PlayerRenderDeviceMonitor> weakSelf = shared_from_this();
    streamTimeTimer_->RegisterTimeoutHandler([weakSelf](const std::shared_ptr<environment::ITimer>&) {
        if (const auto self = weakSelf.lock()) {
            self->OnTimeout();
        }
    });
    registrations_.AddDisposable(device->GetState()->RegisterPlaybackStatusChangedEventHandler(
        [weakSelf](const RenderDevicePlaybackStatus& status) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->OnPlaybackStatusChanged(status);
            return true;
        }));
    registrations_.AddDisposable(
        device->GetState()->RegisterStreamTimeChangedEventHandler([weakSelf](const std::chrono::microseconds& time) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->OnStreamTimeChanged(time);
            return true;
        }));
}

void PlayerRenderDeviceMonitor::OnPlaybackStatusChanged(const RenderDevicePlaybackStatus& status) {
    TAVRIN_LOG(logger_, Debug) << "Player render device has changed status to [" << status << "]";
    switch (status) {
        case RenderDevicePlaybackStatus::Ready:
        case RenderDevicePlaybackStatus::Paused:
        case RenderDevicePlaybackStatus::Stopped:
        case RenderDevicePlaybackStatus::Failed:
        case RenderDevicePlaybackStatus::Ended:
            streamTimeTimer_->Stop();
            ReportData(false);
            break;
        case RenderDevicePlaybackStatus::Playing:
            streamTimeTimer_->Stop();
            ReportData(true);
            break;
        case RenderDevicePlaybackStatus::PlayingWithTimestamps:
            streamTimeTimer_->Start();
            break;
    }
}

void PlayerRenderDeviceMonitor::OnStreamTimeChanged(const std::chrono::microseconds& /*streamTime*/) {
    ReportData(true);
    streamTimeTimer_->Stop();
    streamTimeTimer_->Start();
}

void PlayerRenderDeviceMonitor::OnTimeout() {
    TAVRIN_LOG(logger_, Warn) << "Player render device has timed out. Did not receive stream time updates in ["
                              << std::chrono::duration_cast<std::chrono::seconds>(kStreamTimeTimeout).count() << "s]";
    ReportData(false);
}

// Only the caller whose exchange changed the flag publishes, so each change is published once.
void PlayerRenderDeviceMonitor::ReportData(bool data) {
    if (dataReported_.exchange(data) == data) {
        return;
    }
    if (const auto subscription = streamSubscription_.lock()) {
        subscription->PublishStreamDataStateChange(data ? webrtc::StreamDataState::kData
                                                        : webrtc::StreamDataState::kNone);
    }
}

}  // namespace media
}  // namespace tavrin
