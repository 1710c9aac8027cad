/*
 * Drives a DTLS handshake between the network and the OpenSSL engine. Incoming datagrams enter
 * through HandleMessage and expired waits through HandleResponseTimeout; both feed the engine,
 * send what it produces and keep the response monitor informed. On completion the peer is checked,
 * the SRTP keys are exported and the result is registered with the context manager, before the
 * last output goes out. Failure is final: once a failure flag is set, later datagrams and timeouts
 * are ignored. The entry points assert one thread, so the state has no lock.
 */
#include "Dtls/DtlsMessageHandler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Dtls/DtlsSrtpKeyingMaterial.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace {

// These counters are shared by all handlers in the process, one for each reason to drop input.
system::InputDropCounter afterFailureDrops("dtls-after-failure");
system::InputDropCounter fingerprintDrops("dtls-fingerprint-mismatch");
system::InputDropCounter unhandledRecordDrops("dtls-unhandled-record");
system::InputDropCounter givenUpDrops("dtls-given-up");

bool IsEmpty(const memory::Buffer2& buffer) {
    return buffer.GetTotalSize() == 0;
}

}  // namespace

std::shared_ptr<DtlsMessageHandler> DtlsMessageHandler::CreateDtlsMessageHandler(
    const std::shared_ptr<IOpenSslDtlsHandler>& dtlsHandler,
    const std::shared_ptr<IDtlsMessageSocketSender>& socketSender,
    const std::shared_ptr<IDtlsContextManager>& contextManager,
    const std::shared_ptr<DtlsMessageResponseMonitor>& responseMonitor, const std::optional<std::string>& localUsername,
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>&
        threadSafeDispatchingDisposableFactory,
    const std::shared_ptr<const tavrin::crypto::TlsCertificateAndRsaKeyFactory>& tlsCertificateAndRsaKeyFactory,
    const std::shared_ptr<const TlsCertificateManagerFactory>& tlsCertificateManagerFactory,
    const std::shared_ptr<const FingerprintVerifier>& fingerprintVerifier,
    const std::shared_ptr<const tavrin::crypto::MessageDigestCalculator>& messageDigestCalculator,
    const DtlsMessageHandlerFactory::RemoteMediaRetrieverType& remoteSdpMediaRetriever,
    const std::shared_ptr<logging::Logger>& logger) {
    auto handler = std::make_shared<DtlsMessageHandler>(
        Token{}, dtlsHandler, socketSender, contextManager, responseMonitor, localUsername,
        threadSafeDispatchingDisposableFactory, tlsCertificateAndRsaKeyFactory, tlsCertificateManagerFactory,
        fingerprintVerifier, messageDigestCalculator, remoteSdpMediaRetriever, logger);
    // Must follow the construction: it needs shared_from_this, and until it has run the engine has
    // no peer verifier from this handler.
    handler->Initialize();
    return handler;
}

DtlsMessageHandler::DtlsMessageHandler(
    Token, const std::shared_ptr<IOpenSslDtlsHandler>& dtlsHandler,
    const std::shared_ptr<IDtlsMessageSocketSender>& socketSender,
    const std::shared_ptr<IDtlsContextManager>& contextManager,
    const std::shared_ptr<DtlsMessageResponseMonitor>& responseMonitor, const std::optional<std::string>& localUsername,
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>&
        threadSafeDispatchingDisposableFactory,
    const std::shared_ptr<const tavrin::crypto::TlsCertificateAndRsaKeyFactory>& tlsCertificateAndRsaKeyFactory,
    const std::shared_ptr<const TlsCertificateManagerFactory>& tlsCertificateManagerFactory,
    const std::shared_ptr<const FingerprintVerifier>& fingerprintVerifier,
    const std::shared_ptr<const tavrin::crypto::MessageDigestCalculator>& messageDigestCalculator,
    const DtlsMessageHandlerFactory::RemoteMediaRetrieverType& remoteSdpMediaRetriever,
    const std::shared_ptr<logging::Logger>& logger)
    : dtlsHandler_(dtlsHandler),
      socketSender_(socketSender),
      contextManager_(contextManager),
      responseMonitor_(responseMonitor),
      localUsername_(localUsername),
      threadSafeDispatchingDisposableFactory_(threadSafeDispatchingDisposableFactory),
      tlsCertificateAndRsaKeyFactory_(tlsCertificateAndRsaKeyFactory),
      tlsCertificateManagerFactory_(tlsCertificateManagerFactory),
      fingerprintVerifier_(fingerprintVerifier),
      messageDigestCalculator_(messageDigestCalculator),
      remoteSdpMediaRetriever_(remoteSdpMediaRetriever),
      logger_(logger) {}

void DtlsMessageHandler::Initialize() {
    // Both callbacks hold the handler weakly. The handler owns the engine that stores the
    // verifier, so a strong reference there would form a cycle that keeps both alive.
    const std::weak_ptr<DtlsMessageHandler> weakSelf = shared_from_this();
    disposables_.AddDisposable(responseMonitor_->responseTimeoutEvent->AddListener(
        DtlsMessageResponseMonitor::ResponseTimeoutEvent::CreateEventListener(
            &DtlsMessageHandler::HandleResponseTimeout, weakSelf),
        ""));
    dtlsHandler_->SetPeerVerifier(
        [weakSelf](const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& certificate, std::string* reason) {
            // A verifier that outlives the handler refuses the peer instead of accepting it
            // unchecked.
            const auto self = weakSelf.lock();
            if (!self) {
                *reason = "The DTLS message handler is gone";
                return false;
            }
            return self->VerifyPeer(certificate, reason);
        });
}

// Used at two points: by the engine during the handshake, and again on completion. The remote
// media is fetched at each call, so the certificate is compared with the description of that
// moment.
bool DtlsMessageHandler::VerifyPeer(const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& certificate,
                                    std::string* reason) const {
    return fingerprintVerifier_->VerifyPeerFingerprint(remoteSdpMediaRetriever_(), certificate,
                                                       messageDigestCalculator_, reason);
}

// Sends the first flight for the side that opens the handshake. HandleMessage does not depend on
// this having run, so on the other side the peer's first datagram gets things going.
void DtlsMessageHandler::InitiateDtlsHandshake(const std::shared_ptr<IDtlsIceConnection>& connection,
                                               const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const auto addressPair = connection->GetAddressPair();
    memory::Buffer2 output;
    if (!dtlsHandler_->TryStartHandshake(&output)) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Failed to start DTLS Handshake with [" << *addressPair << "] over [" << *socket << "]");
        return;
    }
    // A start that yields no bytes counts as a failure: the peer would have nothing to answer, and
    // there would be nothing to wait for.
    if (IsEmpty(output)) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to start DTLS Handshake due to empty buffer from starting handshake");
        return;
    }
    socketSender_->SendMessage(memory::Buffer2View<const uint8_t*>(output), socket, addressPair);
    TAVRIN_LOG(logger_, Info) << "Initiating DTLS Handshake with [" << *addressPair << "] over [" << *socket << "]";
    // From here on the monitor knows of an unanswered flight; its timeout comes back through
    // HandleResponseTimeout.
    responseMonitor_->DtlsMessageSent(socket, addressPair);
}

// Returns true when the engine took the datagram and the peer was not refused. False covers single
// drops as well as failures, so the result alone does not tell that the handshake is lost.
bool DtlsMessageHandler::HandleMessage(const memory::Buffer2View<const uint8_t*>& datagram,
                                       const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (hasFailedPeerVerification_ || hasFailed_) {
        TAVRIN_DROP_INPUT_TO(logger_, afterFailureDrops)
            << "Dropping a DTLS record from [" << *addressPair << "]: the handshake with it failed";
        return false;
    }
    size_t receivedCount = 0;
    std::chrono::microseconds elapsed{0};
    if (!responseMonitor_->ShouldProcessReceivedMessage(addressPair, &receivedCount, &elapsed)) {
        // A finished handshake gets an allowance past the monitor's limit, for example to answer a
        // peer that repeats its last flight because ours was lost. Each such datagram uses up one
        // of kMaximumMessagesAfterHandshakeCompleted; an unfinished handshake has no allowance.
        if (dtlsHandler_->IsHandshakeComplete() &&
            numberOfMessagesAfterHandshakeCompleted_ < kMaximumMessagesAfterHandshakeCompleted) {
            ++numberOfMessagesAfterHandshakeCompleted_;
        } else {
            // The first refused datagram sets the flag and logs the full figures below; later ones
            // take this short path, under another counter.
            if (hasGivenUp_) {
                TAVRIN_DROP_INPUT_TO(logger_, afterFailureDrops)
                    << "Dropping a DTLS record from [" << *addressPair << "]: the handshake with it was given up";
                return false;
            }
            hasGivenUp_ = true;
            TAVRIN_DROP_INPUT_TO(logger_, givenUpDrops)
                << "Giving up on DTLS handshake with number of received messages [" << receivedCount
                << "], time spent trying handshake [" << elapsed.count()
                << "us], and number of messages after handshake completed [" << numberOfMessagesAfterHandshakeCompleted_
                << "] on [" << *addressPair << "]";
            return false;
        }
    }
    // Comes before the engine's turn, so the monitor also hears of datagrams that the engine then
    // rejects.
    responseMonitor_->DtlsMessageReceived(socket, addressPair);

    memory::Buffer2 output;
    if (!dtlsHandler_->TryHandleHandshakeTraffic(datagram, &output)) {
        // A false result has two meanings: a fatal failure, where the output may hold an alert for
        // the peer, or a datagram that could not be used, after which the handshake goes on.
        if (dtlsHandler_->HasHandshakeFailed()) {
            HandleHandshakeFailure(std::move(output), socket, addressPair);
            return false;
        }
        TAVRIN_DROP_INPUT_TO(logger_, unhandledRecordDrops)
            << "Unable to handle DTLS message from [" << *addressPair << "] on [" << *socket << "] with buffer ["
            << logging::LoggingUtilities::HexByteBuffer2ViewToString(datagram) << "]";
        return false;
    }
    // The engine still reports completion on later datagrams, so the member flag picks out the one
    // call in which it changed.
    if (dtlsHandler_->IsHandshakeComplete() && !isHandshakeComplete_) {
        TAVRIN_LOG(logger_, Info) << "Dtls handshake complete for local username ["
                                  << (localUsername_ ? *localUsername_ : std::string("N/A")) << "] [" << *addressPair
                                  << "] and [" << *socket << "]";
        // Runs before the pending output is sent, so the peer gets our last flight only after its
        // certificate was accepted and the keys are registered.
        HandleHandshakeCompleteEvent(socket, addressPair);
        // Set whatever the completion found, so that it never runs twice.
        isHandshakeComplete_ = true;
        if (hasFailedPeerVerification_) {
            // The peer gets no final flight: it never completes with us.
            return false;
        }
    }
    if (!IsEmpty(output)) {
        socketSender_->SendMessage(memory::Buffer2View<const uint8_t*>(output), socket, addressPair);
    }
    // A finished handshake waits for no answer, so the monitor is not told. While it is open, the
    // monitor is told even if the output was empty.
    if (!isHandshakeComplete_) {
        responseMonitor_->DtlsMessageSent(socket, addressPair);
    }
    return true;
}

void DtlsMessageHandler::HandleResponseTimeout(
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (hasFailedPeerVerification_ || hasFailed_) {
        return;
    }
    memory::Buffer2 output;
    if (dtlsHandler_->TryHandleTimeout(&output)) {
        // Success without bytes means there is nothing to repeat, so the monitor must not hear of
        // a sent message.
        if (IsEmpty(output)) {
            return;
        }
        TAVRIN_LOG(logger_, Debug) << "[" << *addressPair << "] Handling timeout with size [" << output.GetTotalSize()
                                   << "] over [" << *socket << "]";
        socketSender_->SendMessage(memory::Buffer2View<const uint8_t*>(output), socket, addressPair);
        responseMonitor_->DtlsMessageSent(socket, addressPair);
        return;
    }
    // The engine can also give up during a timeout; this is then handled as in HandleMessage,
    // alert included.
    if (dtlsHandler_->HasHandshakeFailed()) {
        HandleHandshakeFailure(std::move(output), socket, addressPair);
        return;
    }
    TAVRIN_DEBUG_ASSERT(false, "[" << *addressPair
                                   << "] Response timeout was called, but failed to handle timeout over [" << *socket
                                   << "]");
}

void DtlsMessageHandler::HandleHandshakeFailure(
    memory::Buffer2&& alert, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    // Set first, so a listener that calls back in during the report already finds the handler
    // failed. HandleMessage and HandleResponseTimeout return early from now on, which keeps the
    // failure from being reported again.
    hasFailed_ = true;
    if (!IsEmpty(alert)) {
        socketSender_->SendMessage(memory::Buffer2View<const uint8_t*>(alert), socket, addressPair);
    }
    contextManager_->ReportHandshakeFailure(addressPair, dtlsHandler_->GetHandshakeFailureReason());
}

// For a peer whose handshake the engine finished but this side rejects. No alert is sent; the flag
// makes HandleMessage withhold the pending output.
void DtlsMessageHandler::RefusePeer(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                                    const std::string& reason) {
    hasFailedPeerVerification_ = true;
    contextManager_->ReportHandshakeFailure(addressPair, reason);
}

// The steps are ordered so that nothing is registered before the peer's fingerprint and the keys
// are settled. Either failure ends in RefusePeer, and no context is added.
void DtlsMessageHandler::HandleHandshakeCompleteEvent(
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    // The handshake judged the peer already; the description may have changed since.
    std::shared_ptr<const tavrin::crypto::ITlsCertificate> peerCertificate;
    dtlsHandler_->TryGetPeerCertificate(&peerCertificate);
    std::string reason;
    if (!VerifyPeer(peerCertificate, &reason)) {
        TAVRIN_DROP_INPUT_TO(logger_, fingerprintDrops)
            << "Fingerprint failed for [" << *addressPair << "]: " << reason;
        RefusePeer(addressPair, reason);
        return;
    }

    std::shared_ptr<const DtlsSrtpKeyingMaterial> keyingMaterial;
    if (!DtlsSrtpKeyingMaterial::TryExport(dtlsHandler_.get(), &keyingMaterial)) {
        // Without keys no media may flow: the peer is refused like an unverified one.
        TAVRIN_DEBUG_ASSERT(false, "Unable to create SRTP Key Material Retriever for [" << *addressPair << "] over ["
                                                                                        << *socket << "]");
        RefusePeer(addressPair, "No SRTP keying material could be exported");
        return;
    }

    const std::shared_ptr<tavrin::crypto::TlsCertificateManager> certificateManager =
        tlsCertificateManagerFactory_->Create();
    std::shared_ptr<const tavrin::crypto::ITlsCertificate> certificate;
    std::shared_ptr<const tavrin::crypto::IRsaKey> key;
    const bool hasCertificate = dtlsHandler_->TryGetCertificate(&certificate);
    const bool hasKey = dtlsHandler_->TryGetPrivateKey(&key);
    // Certificate and key are only stored together: with one missing, the manager stays as Create
    // returned it.
    if (hasCertificate && hasKey) {
        certificateManager->SetTlsCertificateAndRsaKey(
            tlsCertificateAndRsaKeyFactory_->CreateTlsCertificateAndRsaKey(certificate, key));
    }
    TAVRIN_DEBUG_ASSERT(hasCertificate, "Unable to get certificate");
    TAVRIN_DEBUG_ASSERT(hasKey, "Unable to get private key");

    // Stores the context and triggers the completion listeners within the call, so the keys and
    // certificates must be ready by now.
    auto registration =
        contextManager_->AddContext(addressPair, keyingMaterial, certificateManager, dtlsHandler_->GetSrtpProfiles(),
                                    dtlsHandler_->GetSelectedSrtpProfile());
    // The registration is kept with the handler's other disposables. The socket serves as its
    // dispatcher because RemoveContext asserts the context manager's thread, while the disposal
    // may begin on another.
    disposables_.AddDisposable(threadSafeDispatchingDisposableFactory_->CreateThreadSafeDisposable(
        std::move(registration), std::static_pointer_cast<threading::IDispatcher>(socket)));
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
