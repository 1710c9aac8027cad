/*
 * Holds the factories that context managers share and builds a new manager from them at each call,
 * adding the caller's ICE connections, certificate and a logger of its own.
 */
#include "Protocol/Dtls/DtlsContextManagerFactory.h"

#include "Dtls/DtlsContextManager.h"

namespace tavrin {
namespace protocol {
namespace dtls {

DtlsContextManagerFactory::DtlsContextManagerFactory(
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory)
    : eventHandlerFactory_(eventHandlerFactory), disposableFactory_(disposableFactory), futureFactory_(futureFactory) {}

std::shared_ptr<IDtlsContextManager> DtlsContextManagerFactory::CreateDtlsContextManager(
    const std::shared_ptr<const IDtlsIceConnections>& iceConnections,
    const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& tlsCertificateAndRsaKey,
    const std::shared_ptr<logging::Logger>& logger) const {
    // Keeps the caller's logger key under the name DTLS, so the manager's lines can be matched
    // with the caller's.
    auto dtlsLogger = std::make_shared<logging::Logger>("DTLS", logger->GetKey(), true);
    // Creation through make_shared is a requirement, not a convenience: AddContext calls
    // shared_from_this.
    return std::make_shared<DtlsContextManager>(iceConnections, tlsCertificateAndRsaKey, disposableFactory_,
                                                eventHandlerFactory_, futureFactory_, dtlsLogger);
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
