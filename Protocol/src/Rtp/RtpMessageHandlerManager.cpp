/*
 * Stands in front of the RTP message handler and passes a datagram on only if its address pair has
 * a STUN connection or a caller has lifted that condition. Setup finishes when the future telling
 * which DTLS handshakes to expect completes; until then datagrams are refused. From then on STUN
 * and DTLS completions are signalled to one shared handshake status, and the signal that finds all
 * expected handshakes done triggers the ready event with the socket id of the STUN connection.
 */
#include "Rtp/RtpMessageHandlerManager.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/UniqueFutureWithContinuation.h"
#include "Protocol/Stun/StunConnection.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// At namespace scope, so the managers of the process count their drops together.
system::InputDropCounter unvalidatedSourceDrops("rtp-unvalidated-source");

}  // namespace

// Construction and setup are separate because Initialize calls shared_from_this, which works only
// once a shared_ptr owns the object; in the constructor it would throw.
std::shared_ptr<RtpMessageHandlerManager> RtpMessageHandlerManager::CreateRtpMessageHandlerManager(
    const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<HandshakeStatus>& handshakeStatus,
    const std::shared_ptr<IRtpMessageHandler>& rtpMessageHandler,
    const std::shared_ptr<IFirstValidPacketNotifier>& firstValidPacketNotifier,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    auto manager = std::make_shared<RtpMessageHandlerManager>(stunConnectionCollection, dtlsContextManager,
                                                              handshakeStatus, rtpMessageHandler,
                                                              firstValidPacketNotifier, eventHandlerFactory, logger);
    manager->Initialize();
    return manager;
}

RtpMessageHandlerManager::RtpMessageHandlerManager(
    const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<HandshakeStatus>& handshakeStatus,
    const std::shared_ptr<IRtpMessageHandler>& rtpMessageHandler,
    const std::shared_ptr<IFirstValidPacketNotifier>& firstValidPacketNotifier,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : stunConnectionCollection_(stunConnectionCollection),
      dtlsContextManager_(dtlsContextManager),
      handshakeStatus_(handshakeStatus),
      rtpMessageHandler_(rtpMessageHandler),
      firstValidPacketNotifier_(firstValidPacketNotifier),
      logger_(logger),
      readyToReceiveRtpPacketsEventHandler_(eventHandlerFactory->CreateEventHandler<ReadyToReceiveRtpPacketsEvent>()) {}

RtpMessageHandlerManager::~RtpMessageHandlerManager() {
    // A continuation that has not run yet is released before anything it would use goes.
    dtlsHandshakeExpectedContinuation_.reset();
}

void RtpMessageHandlerManager::Initialize() {
    // Weak, because the manager stores the continuation itself: a strong capture would make it
    // keep itself alive.
    const std::weak_ptr<RtpMessageHandlerManager> weakSelf = shared_from_this();
    const auto expected = dtlsContextManager_->GetDtlsHandshakeExpectedFuture();
    const threading::FutureFactory& factory = expected->GetFutureFactory();
    auto promise = factory.CreatePromise<void>("");
    auto result = promise->GetFuture();
    auto continuation = factory.CreateContinuation<std::vector<bool>, void>(
        [weakSelf, expected](const threading::IFuture<std::vector<bool>>& /*future*/,
                             const std::shared_ptr<threading::IPromise<void>>& done) {
            if (const auto self = weakSelf.lock()) {
                TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_,
                                              "RtpMessageHandlerManager::Initialize - dtls handshake expected promise");
                self->CompleteInitialization(expected->Get());
            }
            // Resolved even if the manager is gone, so that the result future does not stay
            // pending.
            done->Resolve();
        },
        promise, expected);
    // Has to precede the next statement, which moves the continuation away.
    expected->AddContinuation(continuation);
    dtlsHandshakeExpectedContinuation_ =
        std::make_unique<threading::UniqueFutureWithContinuation<void>>(std::move(result), std::move(continuation));
}

// Runs once the expectations are known. STUN is always expected, DTLS only if at least one flag is
// true: an empty vector or {false, false} leaves STUN alone.
void RtpMessageHandlerManager::CompleteInitialization(const std::vector<bool>& dtlsHandshakeExpected) {
    const std::weak_ptr<RtpMessageHandlerManager> weakSelf = shared_from_this();
    // Each handshake is expected before the event that signals it is subscribed.
    handshakeStatus_->AddExpectedHandshake(HandshakeType::kStun);
    disposables_.AddDisposable(stunConnectionCollection_->newStunConnectionEvent->AddListener(
        stun::StunConnectionCollection::NewStunConnectionEvent::CreateEventListener(
            &RtpMessageHandlerManager::HandleStunNewConnectionEvent, weakSelf),
        ""));
    // One true flag is enough: {false, true, true} skips the first, registers on the second and
    // breaks before the third, so there is a single DTLS expectation and a single handler, for the
    // RTP component.
    for (const bool expected : dtlsHandshakeExpected) {
        if (!expected) {
            continue;
        }
        handshakeStatus_->AddExpectedHandshake(HandshakeType::kDtls);
        disposables_.AddDisposable(dtlsContextManager_->RegisterDtlsHandshakeCompleteHandler(
            dtls::IceComponentId::kRtp,
            [weakSelf](const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                       const std::shared_ptr<dtls::DtlsContextInformation>& context) {
                // The registration may outlive the manager, so the handler reports false once the
                // manager is gone and true after passing the completion on.
                const auto self = weakSelf.lock();
                if (!self) {
                    return false;
                }
                self->HandleDtlsHandshakeCompleteHandler(addressPair, context);
                return true;
            }));
        break;
    }
    // Set last, so that HandleMessage lets nothing through before the expectations and listeners
    // are in place.
    isInitialized_.store(true);
}

// Must not be called before the expected-handshakes future has completed: that asserts in debug
// and otherwise loses the datagram.
void RtpMessageHandlerManager::HandleMessage(
    const memory::Buffer2View<uint8_t*>& view, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!isInitialized_.load()) {
        TAVRIN_DEBUG_ASSERT(false, "RtpMessageHandlerManager needs to be initialized before HandleMessage is called");
        return;
    }
    std::shared_ptr<stun::StunConnection> connection;
    // Only the existence of the connection matters here; the object found is not used. The counter
    // is read only when the lookup fails, and any value above zero lets the datagram pass.
    if (!stunConnectionCollection_->TryGetStunConnection(addressPair, &connection) &&
        acceptWithoutStunConnection_->load() == 0) {
        TAVRIN_DROP_INPUT_TO(logger_, unvalidatedSourceDrops)
            << "A Stun Connection doesn't exist for this address pair [" << *addressPair << "]";
        return;
    }
    // Shares the datagram's fragments.
    rtpMessageHandler_->HandleMessage(memory::Buffer2(memory::Buffer2View<const uint8_t*>(view)), socket, addressPair);
}

std::unique_ptr<disposable::IDisposable> RtpMessageHandlerManager::RegisterFirstValidPacket(
    const InternalDelegateType& delegate) {
    return firstValidPacketNotifier_->RegisterFirstValidPacket(delegate);
}

// Counts the requests in force. Two calls raise the counter to 2; releasing one result leaves 1
// and datagrams still pass, releasing the other brings 0 and the STUN condition applies again.
std::unique_ptr<disposable::IDisposable> RtpMessageHandlerManager::AcceptRtpWithoutStunConnection() {
    // The counter's shared pointer is captured instead of the manager, so the result can be
    // released after the manager is gone.
    const auto count = acceptWithoutStunConnection_;
    count->fetch_add(1);
    // Clones share the one switch: it goes off with the last of them.
    return disposable::DisposableFactory().CreateAllDisposable([count] { count->fetch_sub(1); });
}

void RtpMessageHandlerManager::HandleStunNewConnectionEvent(
    const std::shared_ptr<stun::StunConnection>& stunConnection,
    const std::shared_ptr<network::ISocketReaderWriter>& /*socket*/) {
    // If DTLS is expected and still open, nothing is triggered here; the DTLS completion does it
    // later.
    if (handshakeStatus_->SignalHandshakeAndCheckIfAllExpectedAreDone(HandshakeType::kStun)) {
        readyToReceiveRtpPacketsEventHandler_->Trigger(stunConnection->GetSocketId());
    }
}

// Counterpart for DTLS finishing last. Its callback brings an address pair but no socket id, so
// the id is taken from the STUN connection of that pair.
void RtpMessageHandlerManager::HandleDtlsHandshakeCompleteHandler(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
    const std::shared_ptr<dtls::DtlsContextInformation>& /*dtlsContextInformation*/) {
    if (!handshakeStatus_->SignalHandshakeAndCheckIfAllExpectedAreDone(HandshakeType::kDtls)) {
        return;
    }
    std::shared_ptr<stun::StunConnection> connection;
    if (stunConnectionCollection_->TryGetStunConnection(addressPair, &connection)) {
        readyToReceiveRtpPacketsEventHandler_->Trigger(connection->GetSocketId());
        return;
    }
    // Without a connection there is no socket id to announce, so the event is not triggered.
    TAVRIN_DEBUG_ASSERT(false, "Unable to get stun connection for address pair [" << *addressPair << "]");
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
