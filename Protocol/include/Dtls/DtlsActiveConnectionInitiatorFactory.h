#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Logging/Logger.h"
#include "Protocol/Dtls/IDtlsIceConnections.h"
#include "Protocol/Dtls/OpenSslDtlsHandlerFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {

class DtlsMessageHandlerManager;

// Makes the initiator of an active socket: it starts a handshake, once per address pair, whenever ICE
// validates a new pair. Whoever keeps the result keeps the initiator listening.
class DtlsActiveConnectionInitiatorFactory {
public:
    std::shared_ptr<disposable::IWrappableInDisposable> CreateDtlsActiveConnectionInitiator(
        const std::shared_ptr<IDtlsIceConnections>& iceConnections,
        const std::shared_ptr<const OpenSslDtlsHandlerFactory>& openSslDtlsHandlerFactory,
        const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& tlsCertificateAndRsaKey,
        const std::shared_ptr<DtlsMessageHandlerManager>& dtlsMessageHandlerManager,
        const std::shared_ptr<logging::Logger>& logger) const;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
