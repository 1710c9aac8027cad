#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

#include <memory>
#include <string>

namespace tavrin {
namespace crypto {
class ITlsContextFactory;
}  // namespace crypto
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class IDeviceInfoProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace http {
class ISslContext;
}  // namespace http
namespace logging {
class ILoggingRequestHandler;
class Logger;
class Logging;
}  // namespace logging
namespace network {
class ISocketManager;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace threading {
class IDispatcher;
class IDispatcherFactory;
}  // namespace threading

namespace os {
class IAppPermissions;
namespace event {
class IApplicationStatusChangeNotifierFactory;
}  // namespace event

// Makes the Linux layer of the platform services whose classes are private to this module, for the
// object factories that wire them.
class PlatformServices {
public:
    using SocketManagerFactory = generic::IFactory<network::ISocketManager, meta::TypeList<>>;

    // The process's HTTPS client context; the extra authorities (a PEM file) are trusted besides the
    // system's, for tests. At most one lives at a time.
    static std::shared_ptr<const http::ISslContext> CreateSslContext(
        const std::string& additionalTrustedAuthorities = "");

    // The dispatcher runs work on the application's main thread.
    static std::shared_ptr<event::IApplicationStatusChangeNotifierFactory> CreateApplicationStatusChangeNotifierFactory(
        const std::shared_ptr<threading::IDispatcher>& mainThreadDispatcher,
        const std::shared_ptr<const tavrin::event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory);

    // TLS contexts of the TCP sockets, over the process's certificate and key.
    static std::shared_ptr<const crypto::ITlsContextFactory> CreateTlsContextFactory();

    static std::shared_ptr<logging::ILoggingRequestHandler> CreateLoggingRequestHandler(
        const std::shared_ptr<logging::Logging>& logging);

    static std::shared_ptr<IAppPermissions> CreateAppPermissions();
    static std::shared_ptr<environment::IDeviceInfoProvider> CreateDeviceInfoProvider();
    static std::shared_ptr<const SocketManagerFactory> CreateSocketManagerFactory(
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<logging::Logger>& logger);
};

}  // namespace os
}  // namespace tavrin
