/*
 * Starts a DTLS handshake for the address pairs that ICE reports. The static create method builds
 * the object and subscribes it to new connections; an event then leads to
 * HandleStunNewConnectionEvent, which makes an OpenSSL engine for the pair, wraps it in a message
 * handler and has that send the first flight. The set of started pairs keeps repeated events from
 * starting a second handshake, and a thread assertion stands in for a lock.
 */
#include "Dtls/DtlsActiveConnectionInitiator.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace dtls {

std::shared_ptr<DtlsActiveConnectionInitiator> DtlsActiveConnectionInitiator::CreateDtlsActiveConnectionInitiator(
    const std::shared_ptr<IDtlsIceConnections>& iceConnections,
    const std::shared_ptr<const OpenSslDtlsHandlerFactory>& openSslDtlsHandlerFactory,
    const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& tlsCertificateAndRsaKey,
    const std::shared_ptr<DtlsMessageHandlerManager>& dtlsMessageHandlerManager,
    const std::shared_ptr<logging::Logger>& logger) {
    auto initiator = std::make_shared<DtlsActiveConnectionInitiator>(
        Token{}, openSslDtlsHandlerFactory, tlsCertificateAndRsaKey, dtlsMessageHandlerManager, logger);
    // Subscribing is a second step because shared_from_this works only once a shared_ptr owns the
    // object, which is not yet so in the constructor.
    initiator->Initialize(iceConnections);
    return initiator;
}

DtlsActiveConnectionInitiator::DtlsActiveConnectionInitiator(
    Token, const std::shared_ptr<const OpenSslDtlsHandlerFactory>& openSslDtlsHandlerFactory,
    const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& tlsCertificateAndRsaKey,
    const std::shared_ptr<DtlsMessageHandlerManager>& dtlsMessageHandlerManager,
    const std::shared_ptr<logging::Logger>& logger)
    : openSslDtlsHandlerFactory_(openSslDtlsHandlerFactory),
      tlsCertificateAndRsaKey_(tlsCertificateAndRsaKey),
      dtlsMessageHandlerManager_(dtlsMessageHandlerManager),
      logger_(logger) {}

void DtlsActiveConnectionInitiator::Initialize(const std::shared_ptr<IDtlsIceConnections>& iceConnections) {
    // The registered handler holds a weak reference, so the subscription does not keep the
    // initiator alive; once it is gone, the handler does nothing and returns false.
    const std::weak_ptr<DtlsActiveConnectionInitiator> weakSelf = shared_from_this();
    disposables_.AddDisposable(iceConnections->RegisterNewConnectionEventHandler(
        [weakSelf](const std::shared_ptr<IDtlsIceConnection>& connection,
                   const std::shared_ptr<network::ISocketReaderWriter>& socket) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->HandleStunNewConnectionEvent(connection, socket);
            return true;
        }));
}

void DtlsActiveConnectionInitiator::HandleStunNewConnectionEvent(
    const std::shared_ptr<IDtlsIceConnection>& connection,
    const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "HandleStunNewConnectionEvent");
    const auto addressPair = connection->GetAddressPair();
    // All on one thread: a pair seen before already has its engine, handler and first flight.
    if (startedPairs_.count(*addressPair) != 0) {
        return;
    }
    // May be empty, but only where local STUN is disabled: no ping of our own has then measured
    // the path.
    const auto roundTripTime = connection->GetLastVerifiedRoundTripTime();
    TAVRIN_DEBUG_ASSERT(roundTripTime || connection->IsLocalStunDisabled(),
                        "A verified locally initiated ping pong time is expected on a new Stun Connection with "
                        "credentials ["
                            << *connection << "] on socket [" << *socket << "]");
    const auto dtlsHandler = openSslDtlsHandlerFactory_->CreateOpenSslDtlsHandler(
        true, tlsCertificateAndRsaKey_, addressPair, socket, roundTripTime, logger_);
    if (!dtlsHandler) {
        // A later event for the pair tries again.
        return;
    }
    const auto messageHandler =
        dtlsMessageHandlerManager_->CreateDtlsMessageHandler(addressPair, dtlsHandler, roundTripTime);
    if (!messageHandler) {
        return;
    }
    // Recorded only after both the engine and the message handler exist, so a failed creation
    // leaves the pair open for a later event.
    startedPairs_.insert(*addressPair);
    messageHandler->InitiateDtlsHandshake(connection, socket);
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
