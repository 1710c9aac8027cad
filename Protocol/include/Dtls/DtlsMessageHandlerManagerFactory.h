#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Network/SocketId.h"
#include "Protocol/Dtls/DtlsActiveConnectionInitiatorFactory.h"
#include "Protocol/Dtls/DtlsMessageHandlerFactory.h"
#include "Protocol/Dtls/DtlsMessageReader.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Dtls/IDtlsIceConnections.h"
#include "Protocol/Dtls/IDtlsMediaDescription.h"
#include "Protocol/Dtls/IDtlsMessageHandlerManager.h"
#include "Protocol/Dtls/OpenSslDtlsHandlerFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {

// Makes the DTLS manager of each shared socket and sets its role from the media descriptions; on the
// active side it also makes the initiator, which the local media section keeps. Immutable.
class DtlsMessageHandlerManagerFactory {
public:
    DtlsMessageHandlerManagerFactory(
        const std::shared_ptr<const DtlsMessageHandlerFactory>& dtlsMessageHandlerFactory,
        const std::shared_ptr<const DtlsActiveConnectionInitiatorFactory>& dtlsActiveConnectionInitiatorFactory,
        const std::shared_ptr<const OpenSslDtlsHandlerFactory>& openSslDtlsHandlerFactory,
        const std::shared_ptr<const DtlsMessageReader>& dtlsMessageReader);

    // The role stays undecided until InitializeBasedOnActiveStatus or the first datagram of a pair.
    std::shared_ptr<IDtlsMessageHandlerManager> CreateManager(
        const network::SocketId& socketId, const std::shared_ptr<const IDtlsMediaDescription>& localMedia,
        const std::shared_ptr<IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<const IDtlsIceConnections>& iceConnections,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<logging::Logger>& logger) const;

    // Secure RTP profiles take the role of OpenSslDtlsHandlerFactory::IsActive, everything else is passive.
    void InitializeBasedOnActiveStatus(
        const std::shared_ptr<IDtlsIceConnections>& iceConnections,
        const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& tlsCertificateAndRsaKey,
        const std::shared_ptr<IDtlsMessageHandlerManager>& dtlsMessageHandlerManager,
        const std::shared_ptr<IDtlsMediaDescription>& localMedia,
        const std::shared_ptr<const IDtlsMediaDescription>& remoteMedia,
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    const std::shared_ptr<const DtlsMessageHandlerFactory> dtlsMessageHandlerFactory_;
    const std::shared_ptr<const DtlsActiveConnectionInitiatorFactory> dtlsActiveConnectionInitiatorFactory_;
    const std::shared_ptr<const OpenSslDtlsHandlerFactory> openSslDtlsHandlerFactory_;
    const std::shared_ptr<const DtlsMessageReader> dtlsMessageReader_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
