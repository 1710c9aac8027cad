#pragma once

#include "Media/PlayoutDelay/IPlayoutDelayOffsetControllerFactory.h"

#include <memory>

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
