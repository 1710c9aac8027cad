/*
 * Separates what peer connections have in common from what is their own: the constructor takes the
 * event, disposable and future factories, and CreateDtlsContextManager takes the ICE connections,
 * the certificate with its key and the logger of one connection. The creating method is const and
 * the kept pointers never change, so one instance can serve many connections.
 */
#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/FutureFactory.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Dtls/IDtlsIceConnections.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {

// Makes the context manager of each peer connection. Immutable.
class DtlsContextManagerFactory {
public:
    DtlsContextManagerFactory(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                              const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                              const std::shared_ptr<const threading::FutureFactory>& futureFactory);

    // Its logger is "DTLS" with the key of the given one.
    std::shared_ptr<IDtlsContextManager> CreateDtlsContextManager(
        const std::shared_ptr<const IDtlsIceConnections>& iceConnections,
        const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& tlsCertificateAndRsaKey,
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    // Shared ownership keeps the three factories alive for at least as long as this object.
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const threading::FutureFactory> futureFactory_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
