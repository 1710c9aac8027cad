#include "Common/OS/PlatformServices.h"

#include "Common/Generic/TrivialFactory.h"
#include "Crypto/TlsContextFactory.h"
#include "Environment/Linux/LinuxDeviceInfoProvider.h"
#include "Http/PocoSslContext.h"
#include "Logging/LoggingRequestHandler.h"
#include "Network/SocketManager.h"
#include "OS/Event/Linux/ApplicationStatusChangeNotifierFactory.h"
#include "OS/Linux/AppPermissions.h"

namespace tavrin {
namespace os {

std::shared_ptr<const http::ISslContext> PlatformServices::CreateSslContext(
    const std::string& additionalTrustedAuthorities) {
    if (additionalTrustedAuthorities.empty()) {
        return std::make_shared<const http::PocoSslContext>();
    }
    return std::make_shared<const http::PocoSslContext>(additionalTrustedAuthorities);
}

std::shared_ptr<os::event::IApplicationStatusChangeNotifierFactory>
PlatformServices::CreateApplicationStatusChangeNotifierFactory(
    const std::shared_ptr<threading::IDispatcher>& mainThreadDispatcher,
    const std::shared_ptr<const tavrin::event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory) {
    return std::make_shared<os::event::linux::ApplicationStatusChangeNotifierFactory>(
        mainThreadDispatcher, eventHandlerFactory, observableFactory);
}

std::shared_ptr<const crypto::ITlsContextFactory> PlatformServices::CreateTlsContextFactory() {
    return std::make_shared<const crypto::TlsContextFactory>();
}

std::shared_ptr<logging::ILoggingRequestHandler> PlatformServices::CreateLoggingRequestHandler(
    const std::shared_ptr<logging::Logging>& logging) {
    return std::make_shared<logging::LoggingRequestHandler>(logging);
}

std::shared_ptr<IAppPermissions> PlatformServices::CreateAppPermissions() {
    return std::make_shared<linux::AppPermissions>();
}

std::shared_ptr<environment::IDeviceInfoProvider> PlatformServices::CreateDeviceInfoProvider() {
    return std::make_shared<environment::linux::LinuxDeviceInfoProvider>();
}

std::shared_ptr<const PlatformServices::SocketManagerFactory> PlatformServices::CreateSocketManagerFactory(
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    using Factory = generic::TrivialFactory<
        network::SocketManager, network::ISocketManager,
        meta::TypeList<std::shared_ptr<const disposable::DisposableFactory>,
                       std::shared_ptr<const threading::IDispatcherFactory>, std::shared_ptr<logging::Logger>>,
        meta::TypeList<>>;
    return std::make_shared<const Factory>(disposableFactory, dispatcherFactory, logger);
}

}  // namespace os
}  // namespace tavrin
