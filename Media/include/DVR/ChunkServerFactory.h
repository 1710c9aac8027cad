#pragma once

#include "Media/DVR/IChunkServer.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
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
namespace dvr {
// Makes the caching and time-out decorators of chunk servers.
class ChunkServerFactory final {
public:
    ChunkServerFactory(const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                       const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                       const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                       const std::shared_ptr<network::ITimerFactory>& timerFactory,
                       const std::shared_ptr<logging::Logger>& logger)
        : observableFactory_(observableFactory),
          disposableFactory_(disposableFactory),
          timeProvider_(timeProvider),
          timerFactory_(timerFactory),
          logger_(logger) {}

    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<network::ITimerFactory>& GetTimerFactory() const { return timerFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    // Keeps up to maximumSizeInBytes of the server's chunks for repeated requests.
    std::shared_ptr<IChunkServer> CreateCachingChunkServer(const std::shared_ptr<IChunkServer>& server,
                                                           uint64_t maximumSizeInBytes) const;
    // Fails requests the server has not answered within the time-out with Timeout.
    std::shared_ptr<IChunkServer> CreateTimeoutChunkServer(const std::shared_ptr<IChunkServer>& server,
                                                           const std::chrono::microseconds& timeout) const;

private:
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
