#pragma once

#include <memory>
#include <utility>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace express {
class ExpressSubscriber;
}  // namespace express
namespace kovra {
class MediaStream;
}  // namespace kovra

namespace sdk {
namespace api {
namespace protocol {
class IProtocol;
}  // namespace protocol
namespace express {

// What every monitor of a subscribed Express stream is given: the timers that watch for data after a
// reconnection, the disposable and observable factories and the logger.
class MonitoredExpressSubscriberFactory {
public:
    MonitoredExpressSubscriberFactory(std::shared_ptr<network::ITimerFactory> timerFactory,
                                      std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                                      std::shared_ptr<const observable::ObservableFactory> observableFactory,
                                      std::shared_ptr<logging::Logger> logger)
        : timerFactory_(std::move(timerFactory)),
          disposableFactory_(std::move(disposableFactory)),
          observableFactory_(std::move(observableFactory)),
          logger_(std::move(logger)) {}

    // Wraps the subscriber so that a silence after the protocol reconnects stops it.
    std::shared_ptr<tavrin::express::ExpressSubscriber> CreateMonitoredExpressSubscriber(
        const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
        const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream,
        const std::shared_ptr<const protocol::IProtocol>& protocol) const;

    const std::shared_ptr<network::ITimerFactory>& GetTimerFactory() const { return timerFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<const observable::ObservableFactory>& GetObservableFactory() const {
        return observableFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
