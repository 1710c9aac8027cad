/*
 * Forwards to the initiator's own static create method and hands the result out as a plain
 * disposable, so callers need not know the concrete type. The caller must keep the returned
 * pointer: the ICE event handler holds the initiator only weakly, and without an owner no
 * handshake gets started.
 */
#include "Protocol/Dtls/DtlsActiveConnectionInitiatorFactory.h"

#include "Dtls/DtlsActiveConnectionInitiator.h"

namespace tavrin {
namespace protocol {
namespace dtls {

std::shared_ptr<disposable::IWrappableInDisposable>
DtlsActiveConnectionInitiatorFactory::CreateDtlsActiveConnectionInitiator(
    const std::shared_ptr<IDtlsIceConnections>& iceConnections,
    const std::shared_ptr<const OpenSslDtlsHandlerFactory>& openSslDtlsHandlerFactory,
    const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& tlsCertificateAndRsaKey,
    const std::shared_ptr<DtlsMessageHandlerManager>& dtlsMessageHandlerManager,
    const std::shared_ptr<logging::Logger>& logger) const {
    return DtlsActiveConnectionInitiator::CreateDtlsActiveConnectionInitiator(
        iceConnections, openSslDtlsHandlerFactory, tlsCertificateAndRsaKey, dtlsMessageHandlerManager, logger);
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
