#pragma once

#include "Media/PlayoutDelay/IPlayoutDelayOffsetControllerFactory.h"

#include <chrono>
#include <memory>
#include <vector>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace playoutdelay {

// Makes the controllers of a stream's playout delay offset.
class PlayoutDelayOffsetControllerFactory final : public IPlayoutDelayOffsetControllerFactory {
public:
    PlayoutDelayOffsetControllerFactory(const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                        const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                                        const std::shared_ptr<logging::Logger>& logger)
        : timerFactory_(timerFactory),
          timeProvider_(timeProvider),
          observableFactory_(observableFactory),
          logger_(logger) {}

    // Adaptive when every playout delay the subscriptions announce has a maximum, strict otherwise. Fails with
    // "Subscription needs one media track" for a subscription without exactly one media section.
    std::shared_ptr<PlayoutDelayOffsetController> CreateController(
        const std::shared_ptr<const protocol::telemetry::ITelemetryMetricObserver>& telemetryMetricObserver,
        const std::vector<std::shared_ptr<webrtc::IStreamSubscription>>& subscriptions) const override;

    // The smallest room between announced playout delays and their maxima; 800 ms when none announces one.
    // Found only when some subscription announces a playout delay and each announced one has a maximum.
    static std::chrono::milliseconds TryGetMaximumPlayoutDelayOffset(
        const std::vector<std::shared_ptr<webrtc::IStreamSubscription>>& subscriptions, bool* found);

    const std::shared_ptr<network::ITimerFactory>& GetTimerFactory() const { return timerFactory_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
