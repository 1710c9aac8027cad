#include "Media/PlayerRenderDeviceWatchdog.h"

#include "Media/IRenderDevice.h"
#include "Media/IRenderDeviceFailureHandlingStrategy.h"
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

constexpr std::chrono::microseconds PlayerRenderDeviceWatchdog::kNoDataTimeout;

std::shared_ptr<PlayerRenderDeviceWatchdog> PlayerRenderDeviceWatchdog::CreatePlayerRenderDeviceWatchdog(
    const std::weak_ptr<IRenderDevice>& renderDevice,
    const std::weak_ptr<webrtc::IStreamSubscription>& streamSubscription,
    const std::shared_ptr<IRenderDeviceFailureHandlingStrategy>& strategy,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger) {
    std::shared_ptr<PlayerRenderDeviceWatchdog> watchdog(
        new PlayerRenderDeviceWatchdog(renderDevice, strategy, timerFactory, logger));
    watchdog->Initialize(streamSubscription);
    return watchdog;
}

PlayerRenderDeviceWatchdog::PlayerRenderDeviceWatchdog(
    const std::weak_ptr<IRenderDevice>& renderDevice,
    const std::shared_ptr<IRenderDeviceFailureHandlingStrategy>& strategy,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger)
    : renderDevice_(renderDevice),
      strategy_(strategy),
      noDataTimer_(timerFactory->CreateTimer(kNoDataTimeout, "")),
      logger_(logger) {}

PlayerRenderDeviceWatchdog::~PlayerRenderDeviceWatchdog() {
    noDataTimer_->Stop();
    registrations_.Dispose();
}

void PlayerRenderDeviceWatchdog::Initialize(const std::weak_ptr<webrtc::IStreamSubscription>& streamSubscription) {
    const auto device = renderDevice_.lock();
    TAVRIN_CHECK_AT_LEVEL(device != nullptr, logging::LogLevel::Warn,
                          "PlayerRenderDeviceWatchdog requires a valid render device");
    const auto subscription = streamSubscription.lock();
    TAVRIN_CHECK_AT_LEVEL(subscription != nullptr, logging::LogLevel::Warn,
                          "PlayerRenderDeviceWatchdog requires a valid stream subscription");
    const std::weak_ptr<PlayerRenderDeviceWatchdog> weakSelf = shared_from_this();
    noDataTimer_->RegisterTimeoutHandler([weakSelf](const std::shared_ptr<environment::ITimer>&) {
        if (const auto self = weakSelf.lock()) {
            self->OnTimeout();
        }
    });
    registrations_.AddDisposable(device->GetState()->RegisterFailureEventHandler(
        [weakSelf](const RenderDeviceFailureType& type, const std::string& message) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->OnRendererFailure(type, message);
            return true;
        }));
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
        subscription->RegisterStreamDataStateChangeObserver([weakSelf](const webrtc::StreamDataState& state) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->OnStreamDataStateChanged(state);
            return true;
        }));
}

void PlayerRenderDeviceWatchdog::OnRendererFailure(const RenderDeviceFailureType& type, const std::string& message) {
    TAVRIN_LOG(logger_, Warn) << "Failure [" << type << "] reported by player render device with message [" << message
                              << "]";
    strategy_->FailureOccurred(renderDevice_);
}

void PlayerRenderDeviceWatchdog::OnPlaybackStatusChanged(const RenderDevicePlaybackStatus& status) {
    lastPlaybackStatus_.store(status, std::memory_order_release);
}

void PlayerRenderDeviceWatchdog::OnStreamDataStateChanged(const webrtc::StreamDataState& state) {
    if (state == webrtc::StreamDataState::kNone &&
        lastPlaybackStatus_.load(std::memory_order_acquire) == RenderDevicePlaybackStatus::PlayingWithTimestamps) {
        if (!noDataTimerArmed_.exchange(true)) {
            noDataTimer_->Start();
        }
    } else {
        noDataTimerArmed_.store(false);
        noDataTimer_->Stop();
    }
}

void PlayerRenderDeviceWatchdog::OnTimeout() {
    noDataTimerArmed_.store(false);
    if (lastPlaybackStatus_.load(std::memory_order_acquire) != RenderDevicePlaybackStatus::PlayingWithTimestamps) {
        return;
    }
    TAVRIN_LOG(logger_, Warn) << "Player render device is not receiving any data, stream appears to have died";
    strategy_->FailureOccurred(renderDevice_);
}

}  // namespace media
}  // namespace tavrin
