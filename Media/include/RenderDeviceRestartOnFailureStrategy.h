#pragma once

#include "Media/IRenderDeviceFailureHandlingStrategy.h"

#include "Pipeline/Control/ControlPayloadType.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
class ITimer;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace threading {
class IDispatcher;
}  // namespace threading
namespace media {

// Restarts a failed player: Stop at once, Play 5 seconds after the last failure of a burst. All work
// runs on the strategy's dispatcher, which serialises the restart timer without locks. A failure the
// dispatcher refuses is logged, not thrown at the reporting thread. Must be owned by a shared pointer.
class RenderDeviceRestartOnFailureStrategy final
    : public IRenderDeviceFailureHandlingStrategy,
      public std::enable_shared_from_this<RenderDeviceRestartOnFailureStrategy> {
public:
    static constexpr std::chrono::microseconds kRestartDelay = std::chrono::seconds(5);

    RenderDeviceRestartOnFailureStrategy(const std::shared_ptr<threading::IDispatcher>& dispatcher,
                                         const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                         const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                         const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                         const std::shared_ptr<logging::Logger>& logger);
    ~RenderDeviceRestartOnFailureStrategy() override;

    void FailureOccurred(const std::weak_ptr<IRenderDevice>& renderDevice) override;
    void SendPlayerControlCommand(const std::weak_ptr<IRenderDevice>& renderDevice,
                                  const pipeline::control::ControlPayloadType& type) const;
    void RestartPlayer(const std::weak_ptr<IRenderDevice>& renderDevice);

private:
    void HandleFailure(const std::weak_ptr<IRenderDevice>& renderDevice);

    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    std::shared_ptr<environment::ITimer> restartTimer_;  // on the dispatcher only
};

}  // namespace media
}  // namespace tavrin
