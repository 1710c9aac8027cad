#pragma once

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class RenderDeviceUtilities;
}  // namespace media
namespace network {
class BackoffDelayCalculatorFactory;
class IpAddress;
class IServer;
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace threading {
class IDispatcherFactory;
}  // namespace threading

namespace sdk {
namespace api {
namespace common {
class ObservablePropertyFactory;
}  // namespace common

// The services that the SDK's objects share, one set per process (SdkContextProvider keeps at most one
// alive). This context holds the threading, timer, observable and back-off services; the render devices
// are not part of it yet, so GetRenderDeviceUtilities gives an empty pointer.
//
// The constructor starts the "Timer" server's loop thread; it stops when the last holder of the server (the
// context, or whatever took the timer factory) lets go.
class SdkContext {
public:
    struct Options {
        // The address the WebRTC layer binds to; may be empty.
        std::shared_ptr<const network::IpAddress> ipAddress;
        bool enableProcessTerminationSignalHandling = false;
        bool configureLogging = true;

        // No address, no signal handling, logging configured.
        static const Options kDefault;
    };

    explicit SdkContext(const Options& options);
    SdkContext(const SdkContext&) = delete;
    SdkContext& operator=(const SdkContext&) = delete;
    ~SdkContext();

    const Options& GetOptions() const { return options_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<threading::IDispatcherFactory>& GetDispatcherFactory() const { return dispatcherFactory_; }
    // The "Timer" server, seen as the factory of its timers.
    std::shared_ptr<network::ITimerFactory> GetTimerFactory() const;
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& GetObservablePropertyFactory() const {
        return observablePropertyFactory_;
    }
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& GetBackoffDelayCalculatorFactory() const {
        return backoffDelayCalculatorFactory_;
    }
    const std::shared_ptr<const media::RenderDeviceUtilities>& GetRenderDeviceUtilities() const {
        return renderDeviceUtilities_;
    }

private:
    const Options options_;
    std::shared_ptr<logging::Logger> logger_;
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory_;
    std::shared_ptr<network::IServer> timerServer_;
    std::shared_ptr<observable::ObservableFactory> observableFactory_;
    std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory_;
    std::shared_ptr<const network::BackoffDelayCalculatorFactory> backoffDelayCalculatorFactory_;
    std::shared_ptr<const media::RenderDeviceUtilities> renderDeviceUtilities_;
};

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
