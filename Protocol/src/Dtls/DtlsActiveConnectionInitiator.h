#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Dtls/AddressPairKey.h"
#include "Dtls/DtlsMessageHandlerManager.h"
#include "Protocol/Dtls/IDtlsIceConnections.h"
#include "Protocol/Dtls/OpenSslDtlsHandlerFactory.h"

#include <memory>
#include <unordered_set>

namespace tavrin {
namespace protocol {
namespace dtls {

// On the active (client) end nobody waits for the peer: as soon as ICE validates a pair, this starts
// the pair's handshake, once per pair. Events arrive on the socket's thread.
class DtlsActiveConnectionInitiator : public std::enable_shared_from_this<DtlsActiveConnectionInitiator>,
                                      public disposable::IWrappableInDisposable {
public:
    static std::shared_ptr<DtlsActiveConnectionInitiator> CreateDtlsActiveConnectionInitiator(
        const std::shared_ptr<IDtlsIceConnections>& iceConnections,
        const std::shared_ptr<const OpenSslDtlsHandlerFactory>& openSslDtlsHandlerFactory,
        const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& tlsCertificateAndRsaKey,
        const std::shared_ptr<DtlsMessageHandlerManager>& dtlsMessageHandlerManager,
        const std::shared_ptr<logging::Logger>& logger);

    void HandleStunNewConnectionEvent(const std::shared_ptr<IDtlsIceConnection>& connection,
                                      const std::shared_ptr<network::ISocketReaderWriter>& socket);

    // Public for the construction through make_shared only.
    struct Token {};
    DtlsActiveConnectionInitiator(
        Token, const std::shared_ptr<const OpenSslDtlsHandlerFactory>& openSslDtlsHandlerFactory,
        const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& tlsCertificateAndRsaKey,
        const std::shared_ptr<DtlsMessageHandlerManager>& dtlsMessageHandlerManager,
        const std::shared_ptr<logging::Logger>& logger);

private:
    void Initialize(const std::shared_ptr<IDtlsIceConnections>& iceConnections);

    const std::shared_ptr<const OpenSslDtlsHandlerFactory> openSslDtlsHandlerFactory_;
    const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> tlsCertificateAndRsaKey_;
    const std::shared_ptr<DtlsMessageHandlerManager> dtlsMessageHandlerManager_;
    const std::shared_ptr<logging::Logger> logger_;
    disposable::DisposableList disposables_;
    threading::ThreadAsserter threadAsserter_;
    // The pairs whose handshake was started.
    std::unordered_set<network::SenderReceiverSocketAddressPair, AddressPairHash, AddressPairEqual> startedPairs_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
