/*
 * Lets a connection's RTCP datagrams through to the message handler and announces when its
 * handshakes are done. Setup waits for the DTLS manager's future; only then are the expected
 * handshakes recorded, the STUN and DTLS callbacks registered and datagrams accepted. From then on
 * a datagram is forwarded only if its address pair has a STUN connection. Both callbacks signal
 * the same handshake status, and the one that is told that everything expected is done triggers
 * the ready event with the connection's socket id. The callbacks hold weak pointers, so they do
 * not keep the manager alive.
 */
#include "Rtcp/RtcpMessageHandlerManager.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/UniqueFutureWithContinuation.h"
#include "Protocol/Stun/StunConnection.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtcp {

std::shared_ptr<RtcpMessageHandlerManager> RtcpMessageHandlerManager::CreateRtcpMessageHandlerManager(
    const std::shared_ptr<stun::StunConnectionCollection>& stunConnections,
    const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<IHandshakeStatus>& handshakeStatus,
    const std::shared_ptr<IRtcpMessageHandler>& messageHandler,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    // Construction and initialization are separate steps because Initialize calls
    // shared_from_this, which works only once a shared_ptr owns the object.
    auto manager = std::make_shared<RtcpMessageHandlerManager>(stunConnections, dtlsContextManager, handshakeStatus,
                                                               messageHandler, eventHandlerFactory, logger);
    manager->Initialize();
    return manager;
}

RtcpMessageHandlerManager::RtcpMessageHandlerManager(
    const std::shared_ptr<stun::StunConnectionCollection>& stunConnections,
    const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<IHandshakeStatus>& handshakeStatus,
    const std::shared_ptr<IRtcpMessageHandler>& messageHandler,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : stunConnections_(stunConnections),
      dtlsContextManager_(dtlsContextManager),
      handshakeStatus_(handshakeStatus),
      messageHandler_(messageHandler),
      logger_(logger),
      readyEvent_(eventHandlerFactory->CreateEventHandler<ReadyEvent>()) {}

RtcpMessageHandlerManager::~RtcpMessageHandlerManager() {
    // A continuation that has not run yet is cancelled before anything it would use goes.
    continuation_.reset();
}

// Returns without waiting for the DTLS answer: the rest of the setup runs in a continuation on the
// future.
void RtcpMessageHandlerManager::Initialize() {
    const std::weak_ptr<RtcpMessageHandlerManager> weakSelf = shared_from_this();
    const auto flags = dtlsContextManager_->GetDtlsHandshakeExpectedFuture();
    const threading::FutureFactory& factory = flags->GetFutureFactory();
    auto promise = factory.CreatePromise<void>("");
    auto result = promise->GetFuture();
    auto continuation = factory.CreateContinuation<std::vector<bool>, void>(
        [weakSelf, flags](const threading::IFuture<std::vector<bool>>& /*future*/,
                          const std::shared_ptr<threading::IPromise<void>>& done) {
            // The future can complete after the manager is gone; the setup is then skipped, but
            // the promise below is still resolved, so the void future completes either way.
            if (const auto self = weakSelf.lock()) {
                TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_,
                                              "RtcpMessageHandlerManager::Initialize dtls handshake expected promise");
                self->CompleteInitialization(flags->Get());
            }
            done->Resolve();
        },
        promise, flags);
    flags->AddContinuation(continuation);
    // Keeping the future and continuation together in a member lets the destructor drop them ahead
    // of the other members.
    continuation_ =
        std::make_unique<threading::UniqueFutureWithContinuation<void>>(std::move(result), std::move(continuation));
}

void RtcpMessageHandlerManager::CompleteInitialization(const std::vector<bool>& dtlsExpected) {
    const std::weak_ptr<RtcpMessageHandlerManager> weakSelf = shared_from_this();
    handshakeStatus_->AddExpectedHandshake(rtp::HandshakeType::kStun);
    registrations_.AddDisposable(stunConnections_->newStunConnectionEvent->AddListener(
        stun::StunConnectionCollection::NewStunConnectionEvent::CreateEventListener(
            &RtcpMessageHandlerManager::HandleStunNewConnectionEvent, weakSelf),
        ""));
    // One true flag is enough, as the DTLS handshake is expected and registered once for the
    // connection. With {false, true, true} the second entry registers it and the loop stops; with
    // no true entry, or an empty vector, STUN stays the only expected handshake.
    for (const bool expected : dtlsExpected) {
        if (expected) {
            handshakeStatus_->AddExpectedHandshake(rtp::HandshakeType::kDtls);
            registrations_.AddDisposable(dtlsContextManager_->RegisterDtlsHandshakeCompleteHandler(
                dtls::IceComponentId::kRtcp,
                [weakSelf](const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                           const std::shared_ptr<dtls::DtlsContextInformation>& context) {
                    const auto self = weakSelf.lock();
                    if (!self) {
                        // The result tells the DTLS manager whether a live manager took the
                        // handshake.
                        return false;
                    }
                    self->HandleDtlsHandshakeCompleteHandler(addressPair, context);
                    return true;
                }));
            break;
        }
    }
    // Set last, so HandleMessage turns datagrams away until the registrations above are in place.
    initialized_.store(true);
}

void RtcpMessageHandlerManager::HandleMessage(
    const memory::Buffer2View<const uint8_t*>& datagram,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!initialized_.load()) {
        TAVRIN_DEBUG_ASSERT(false, "RtcpMessageHandlerManager needs to be initialized before HandleMessage is called");
        return;
    }
    std::shared_ptr<stun::StunConnection> connection;
    // Only the existence of the connection matters here; the handler is given the address pair,
    // not the connection.
    if (stunConnections_->TryGetStunConnection(addressPair, &connection)) {
        messageHandler_->HandleMessage(datagram, addressPair);
        return;
    }
    // Datagrams from an unknown pair are dropped, and the throttle keeps a stream of them from
    // flooding the log.
    TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(2))
        << "A Stun Connection doesn't exist for this address pair [" << *addressPair << "]";
}

// With STUN alone expected, this signal completes the set and triggers the event. With DTLS
// expected too, a STUN connection that comes first triggers nothing, and the DTLS callback does it
// later.
void RtcpMessageHandlerManager::HandleStunNewConnectionEvent(
    const std::shared_ptr<stun::StunConnection>& connection,
    const std::shared_ptr<network::ISocketReaderWriter>& /*socket*/) {
    if (handshakeStatus_->SignalHandshakeAndCheckIfAllExpectedAreDone(rtp::HandshakeType::kStun)) {
        readyEvent_->Trigger(connection->GetSocketId());
    }
}

void RtcpMessageHandlerManager::HandleDtlsHandshakeCompleteHandler(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
    const std::shared_ptr<dtls::DtlsContextInformation>& /*context*/) {
    if (!handshakeStatus_->SignalHandshakeAndCheckIfAllExpectedAreDone(rtp::HandshakeType::kDtls)) {
        return;
    }
    // The DTLS callback brings only an address pair, so the socket id for the event has to come
    // from the matching STUN connection. If there is none, this call logs a warning and triggers
    // nothing.
    std::shared_ptr<stun::StunConnection> connection;
    if (stunConnections_->TryGetStunConnection(addressPair, &connection)) {
        readyEvent_->Trigger(connection->GetSocketId());
        return;
    }
    TAVRIN_LOG(logger_, Warn) << "[" << static_cast<const void*>(this)
                              << "] Unable to get stun connection for address pair [" << *addressPair << "]";
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
