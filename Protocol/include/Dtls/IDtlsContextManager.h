#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Crypto/TlsCertificateManager.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Threading/ISharedFuture.h"
#include "Protocol/Dtls/DtlsContextInformation.h"
#include "Protocol/Dtls/DtlsSrtpKeyingMaterial.h"
#include "Protocol/Dtls/IDtlsIceConnections.h"
#include "Protocol/Dtls/IDtlsMediaDescription.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {

// The finished DTLS handshakes of one peer connection, one context per address pair, announced per ICE
// component; the handshakes that failed, announced once each; and, per media section of the local
// description, whether a DTLS handshake is expected at all. Contexts are added, removed and read on the
// thread of the connection's socket; listeners run synchronously on it, outside every lock.
class IDtlsContextManager {
public:
    using HandshakeCompleteListenerType =
        std::function<bool(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                           const std::shared_ptr<DtlsContextInformation>& context)>;
    using HandshakeFailedListenerType = std::function<bool(
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair, const std::string& reason)>;

    virtual ~IDtlsContextManager() = default;

    // Once, with the local description: settles the "DtlsHandshakeExpected" future.
    virtual void Initialize(const std::shared_ptr<IDtlsSessionDescription>& description) = 0;
    // Stores the context of a verified handshake (replacing one of an equal pair) and raises the
    // handshake-complete event of each component of the pair's ICE connection, or of all three when the
    // pair has none. Disposing the result removes the context again.
    virtual std::unique_ptr<disposable::IDisposable> AddContext(
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
        const std::shared_ptr<const DtlsSrtpKeyingMaterial>& srtpKeyingMaterial,
        const std::shared_ptr<const tavrin::crypto::TlsCertificateManager>& tlsCertificateManager,
        std::vector<std::string>&& srtpProfiles, std::string&& profile) = 0;
    virtual void RemoveContext(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) = 0;
    // A handshake that ended without a context: a refused peer, no SRTP profile, an alert.
    virtual void ReportHandshakeFailure(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                                        const std::string& reason) = 0;
    // Appends every stored context; true when the vector is not empty afterwards.
    virtual bool TryGetDtlsContextInformations(
        std::vector<std::shared_ptr<DtlsContextInformation>>* contexts) const = 0;
    // For the components 1, 2 and 257; any other throws std::out_of_range. Contexts stored earlier are
    // not replayed. May be called from any thread.
    virtual std::unique_ptr<disposable::IDisposable> RegisterDtlsHandshakeCompleteHandler(
        IceComponentId componentId, const HandshakeCompleteListenerType& handler) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterDtlsHandshakeFailedHandler(
        const HandshakeFailedListenerType& handler) = 0;
    // Flag i answers for media section i of the local description.
    virtual std::shared_ptr<threading::ISharedFuture<std::vector<bool>>> GetDtlsHandshakeExpectedFuture() const = 0;
    // The connection's local certificate and key, for every engine.
    virtual std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> GetTlsCertificateAndRsaKey() const = 0;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
