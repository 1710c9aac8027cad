#pragma once

#include "Common/Crypto/MessageDigestCalculator.h"
#include "Common/Crypto/TlsCertificateAndRsaKeyFactory.h"
#include "Common/Crypto/TlsCertificateManager.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Meta/TypeList.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Dtls/DtlsMessageResponseMonitor.h"
#include "Dtls/IDtlsMessageSocketSender.h"
#include "Protocol/Dtls/DtlsMessageHandlerFactory.h"
#include "Protocol/Dtls/FingerprintVerifier.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Dtls/IDtlsIceConnections.h"
#include "Protocol/Dtls/IOpenSslDtlsHandler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavrin {
namespace protocol {
namespace dtls {

// Drives the DTLS handshake of one address pair: feeds every datagram of the pair to its engine, sends
// what the engine answers, keeps the response monitor informed so that unanswered flights are sent
// again, and gives up when the monitor says the handshake took too long. The peer is judged inside the
// handshake (SRTP profile, remote a=fingerprint) and again at completion; only a peer that passes gets
// its context registered with the SRTP keying. A refused peer gets a fatal alert, the context manager
// hears of the failure, and the handler refuses everything after. Confined to the socket's thread.
class DtlsMessageHandler : public std::enable_shared_from_this<DtlsMessageHandler> {
public:
    using TlsCertificateManagerFactory = generic::IFactory<tavrin::crypto::TlsCertificateManager, meta::TypeList<>>;

    static constexpr uint64_t kMaximumMessagesAfterHandshakeCompleted = 100;

    static std::shared_ptr<DtlsMessageHandler> CreateDtlsMessageHandler(
        const std::shared_ptr<IOpenSslDtlsHandler>& dtlsHandler,
        const std::shared_ptr<IDtlsMessageSocketSender>& socketSender,
        const std::shared_ptr<IDtlsContextManager>& contextManager,
        const std::shared_ptr<DtlsMessageResponseMonitor>& responseMonitor,
        const std::optional<std::string>& localUsername,
        const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>&
            threadSafeDispatchingDisposableFactory,
        const std::shared_ptr<const tavrin::crypto::TlsCertificateAndRsaKeyFactory>& tlsCertificateAndRsaKeyFactory,
        const std::shared_ptr<const TlsCertificateManagerFactory>& tlsCertificateManagerFactory,
        const std::shared_ptr<const FingerprintVerifier>& fingerprintVerifier,
        const std::shared_ptr<const tavrin::crypto::MessageDigestCalculator>& messageDigestCalculator,
        const DtlsMessageHandlerFactory::RemoteMediaRetrieverType& remoteSdpMediaRetriever,
        const std::shared_ptr<logging::Logger>& logger);

    // Client role: sends the first flight.
    void InitiateDtlsHandshake(const std::shared_ptr<IDtlsIceConnection>& connection,
                               const std::shared_ptr<network::ISocketReaderWriter>& socket);
    // True when the engine took the datagram in.
    bool HandleMessage(const memory::Buffer2View<const uint8_t*>& datagram,
                       const std::shared_ptr<network::ISocketReaderWriter>& socket,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    const std::shared_ptr<DtlsMessageResponseMonitor>& GetDtlsMessageResponseMonitor() const {
        return responseMonitor_;
    }

    // Public for the construction through make_shared only.
    struct Token {};
    DtlsMessageHandler(
        Token, const std::shared_ptr<IOpenSslDtlsHandler>& dtlsHandler,
        const std::shared_ptr<IDtlsMessageSocketSender>& socketSender,
        const std::shared_ptr<IDtlsContextManager>& contextManager,
        const std::shared_ptr<DtlsMessageResponseMonitor>& responseMonitor,
        const std::optional<std::string>& localUsername,
        const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>&
            threadSafeDispatchingDisposableFactory,
        const std::shared_ptr<const tavrin::crypto::TlsCertificateAndRsaKeyFactory>& tlsCertificateAndRsaKeyFactory,
        const std::shared_ptr<const TlsCertificateManagerFactory>& tlsCertificateManagerFactory,
        const std::shared_ptr<const FingerprintVerifier>& fingerprintVerifier,
        const std::shared_ptr<const tavrin::crypto::MessageDigestCalculator>& messageDigestCalculator,
        const DtlsMessageHandlerFactory::RemoteMediaRetrieverType& remoteSdpMediaRetriever,
        const std::shared_ptr<logging::Logger>& logger);

private:
    void Initialize();
    void HandleResponseTimeout(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                               const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    void HandleHandshakeCompleteEvent(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                      const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    // The engine failed for good: its alert goes to the peer and the context manager hears of it.
    void HandleHandshakeFailure(memory::Buffer2&& alert, const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    void RefusePeer(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                    const std::string& reason);
    bool VerifyPeer(const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& certificate,
                    std::string* reason) const;

    const std::shared_ptr<IOpenSslDtlsHandler> dtlsHandler_;
    const std::shared_ptr<IDtlsMessageSocketSender> socketSender_;
    const std::shared_ptr<IDtlsContextManager> contextManager_;
    const std::shared_ptr<DtlsMessageResponseMonitor> responseMonitor_;
    const std::optional<std::string> localUsername_;
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>
        threadSafeDispatchingDisposableFactory_;
    const std::shared_ptr<const tavrin::crypto::TlsCertificateAndRsaKeyFactory> tlsCertificateAndRsaKeyFactory_;
    const std::shared_ptr<const TlsCertificateManagerFactory> tlsCertificateManagerFactory_;
    const std::shared_ptr<const FingerprintVerifier> fingerprintVerifier_;
    const std::shared_ptr<const tavrin::crypto::MessageDigestCalculator> messageDigestCalculator_;
    const DtlsMessageHandlerFactory::RemoteMediaRetrieverType remoteSdpMediaRetriever_;
    const std::shared_ptr<logging::Logger> logger_;
    disposable::DisposableList disposables_;
    threading::ThreadAsserter threadAsserter_;
    bool isHandshakeComplete_ = false;
    bool hasGivenUp_ = false;
    bool hasFailedPeerVerification_ = false;
    bool hasFailed_ = false;
    uint64_t numberOfMessagesAfterHandshakeCompleted_ = 0;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
