#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Crypto/OpenSslSystemContext.h"
#include "Common/Crypto/OpenSslTlsCertificateAndRsaKeyUtilities.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Protocol/Dtls/IDtlsMediaDescription.h"
#include "Protocol/Dtls/IOpenSslDtlsHandler.h"

#include <chrono>
#include <memory>
#include <optional>

namespace tavrin {
namespace protocol {
namespace dtls {

class DtlsDiffieHellmanParameterManager;

// Decides the DTLS role of a media section and makes the engines, one per address pair, each shut down
// on its socket's thread when the socket goes. Immutable: any thread may use it.
class OpenSslDtlsHandlerFactory {
public:
    // Parses the built-in Diffie-Hellman group (throws when it cannot).
    OpenSslDtlsHandlerFactory(
        const std::weak_ptr<const tavrin::crypto::OpenSslSystemContext>& systemContext,
        const std::shared_ptr<const tavrin::crypto::OpenSslTlsCertificateAndRsaKeyUtilities>& utilities,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);
    ~OpenSslDtlsHandlerFactory();

    // An engine initialised as client (active) or server, offering SRTP_AES128_CM_SHA1_80; empty, with a
    // warning, when it cannot be initialised. Throws when the TLS environment is not initialised.
    std::shared_ptr<IOpenSslDtlsHandler> CreateOpenSslDtlsHandler(
        bool isActive, const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& tlsCertificateAndRsaKey,
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
        const std::shared_ptr<network::ISocketReaderWriter>& socket,
        const std::optional<std::chrono::microseconds>& roundTripTime,
        const std::shared_ptr<logging::Logger>& logger) const;

    // Whether this end is the DTLS client for the section (RFC 5763): the local a=setup (required) and
    // the remote one; a remote a=crypto (SDES keying) or no remote a=setup make it passive; the same
    // definite role on both sides (active/active, passive/passive) is refused.
    static bool IsActive(const std::shared_ptr<const IDtlsMediaDescription>& localMedia,
                         const std::shared_ptr<const IDtlsMediaDescription>& remoteMedia);

private:
    const std::weak_ptr<const tavrin::crypto::OpenSslSystemContext> systemContext_;
    const std::shared_ptr<const tavrin::crypto::OpenSslTlsCertificateAndRsaKeyUtilities>
        tlsCertificateAndRsaKeyUtilities_;
    const std::shared_ptr<DtlsDiffieHellmanParameterManager> diffieHellmanParameterManager_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
