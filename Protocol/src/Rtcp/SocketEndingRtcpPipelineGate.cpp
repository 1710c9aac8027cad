#include "Rtcp/SocketEndingRtcpPipelineGate.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/UniqueFutureWithContinuation.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Stun/StunConnection.h"
#include "Rtcp/DispatchingRtcpPayloadFilter.h"
#include "Rtcp/SocketSendingRtcpDestination.h"

#include <chrono>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

SocketEndingRtcpPipelineGate::SocketEndingRtcpPipelineGate(
    const std::shared_ptr<threading::IDispatcher>& dispatcher, const std::shared_ptr<sdp::SdpMedia>& sdpMedia,
    std::shared_ptr<const IDtlsContextRetrieverFactory> dtlsContextRetrieverFactory,
    std::shared_ptr<const RtcpDestinationFactory> rtcpDestinationFactory,
    std::shared_ptr<network::ISocketManager> socketManager,
    std::shared_ptr<stun::StunConnectionCollection> stunConnectionCollection,
    std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy> selectionStrategy,
    std::shared_ptr<dtls::IDtlsContextManager> dtlsContextManager, std::shared_ptr<IHandshakeStatus> handshakeStatus,
    std::shared_ptr<logging::Logger> logger, Completion completion)
    : dispatcher_(dispatcher),
      sdpMedia_(sdpMedia),
      dtlsContextRetrieverFactory_(std::move(dtlsContextRetrieverFactory)),
      rtcpDestinationFactory_(std::move(rtcpDestinationFactory)),
      socketManager_(std::move(socketManager)),
      stunConnectionCollection_(std::move(stunConnectionCollection)),
      selectionStrategy_(std::move(selectionStrategy)),
      dtlsContextManager_(std::move(dtlsContextManager)),
      handshakeStatus_(std::move(handshakeStatus)),
      logger_(std::move(logger)),
      completion_(completion) {}

SocketEndingRtcpPipelineGate::~SocketEndingRtcpPipelineGate() {
    // A continuation that has not run yet never runs; then the listeners go.
    pendingContinuation_.reset();
    delivery_ = nullptr;
    completedAddressPair_.reset();
    registrations_.Dispose();
}

void SocketEndingRtcpPipelineGate::Initialize(size_t mediaIndex) {
    const std::weak_ptr<SocketEndingRtcpPipelineGate> weakSelf = shared_from_this();
    const std::shared_ptr<threading::IDispatcher> dispatcher = dispatcher_.lock();
    TAVRIN_CHECK(dispatcher != nullptr, "threadsafeDispatcher needs to be valid");
    const auto expected = dtlsContextManager_->GetDtlsHandshakeExpectedFuture();
    const threading::FutureFactory& factory = expected->GetFutureFactory();
    auto promise = factory.CreatePromise<void>("");
    auto result = promise->GetFuture();
    auto continuation = factory.CreateContinuation<std::vector<bool>, void>(
        [weakSelf, weakDispatcher = dispatcher_, expected, mediaIndex](
            const threading::IFuture<std::vector<bool>>& /*future*/,
            const std::shared_ptr<threading::IPromise<void>>& done) {
            const auto dispatcher = weakDispatcher.lock();
            if (weakSelf.expired() || !dispatcher) {
                return;
            }
            std::vector<bool> list = expected->Get();
            dispatcher->Dispatch(
                [weakSelf, mediaIndex, list = std::move(list), done] {
                    if (const auto self = weakSelf.lock()) {
                        self->RegisterHandshakes(list, mediaIndex);
                    }
                    done->Resolve();
                },
                "SocketEndingRtcpPipelineGate::Initialize - dtls handshake expected continuation");
        },
        promise, expected);
    expected->AddContinuation(continuation);
    std::lock_guard<std::mutex> guard(lock_);
    pendingContinuation_ =
        std::make_unique<threading::UniqueFutureWithContinuation<void>>(std::move(result), std::move(continuation));
}

void SocketEndingRtcpPipelineGate::RegisterHandshakes(const std::vector<bool>& dtlsHandshakeExpected,
                                                      size_t mediaIndex) {
    if (mediaIndex >= dtlsHandshakeExpected.size()) {
        TAVRIN_DEBUG_ASSERT(false, "Media index [" << mediaIndex << "] is outside the [" << dtlsHandshakeExpected.size()
                                                   << "] expected DTLS handshakes of the description");
        return;
    }
    // The list comes from the local description as it was set; an offer that carried crypto lines
    // next to its fingerprint and was answered without them is keyed by the handshake all the same.
    // The retriever handed to the head is made from this section, so its keys decide.
    const std::shared_ptr<sdp::SdpMedia> media = sdpMedia_.lock();
    const bool dtlsExpected =
        dtlsHandshakeExpected[mediaIndex] || (media != nullptr && sdp::SdpAccessHelper::IsDtlsHandshakeExpected(media));
    {
        std::lock_guard<std::mutex> guard(lock_);
        handshakeStatus_->AddExpectedHandshake(rtp::HandshakeType::kStun);
        if (dtlsExpected) {
            handshakeStatus_->AddExpectedHandshake(rtp::HandshakeType::kDtls);
        }
    }
    const std::weak_ptr<SocketEndingRtcpPipelineGate> weakSelf = shared_from_this();
    registrations_.AddDisposable(stunConnectionCollection_->newStunConnectionEvent->AddListener(
        stun::StunConnectionCollection::NewStunConnectionEvent::CreateEventListener(
            &SocketEndingRtcpPipelineGate::HandleStunNewConnectionEvent, weakSelf),
        ""));
    if (dtlsExpected) {
        registrations_.AddDisposable(dtlsContextManager_->RegisterDtlsHandshakeCompleteHandler(
            dtls::IceComponentId::kRtcp,
            [weakSelf](const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                       const std::shared_ptr<dtls::DtlsContextInformation>& /*context*/) {
                const auto self = weakSelf.lock();
                if (!self) {
                    return false;
                }
                self->HandleDtlsHandshakeComplete(addressPair);
                return true;
            }));
    }

    // Handshakes that completed before the listeners existed. This step runs on the connection's
    // thread, which owns the collection and the contexts.
    const auto& connections = stunConnectionCollection_->GetAddressPairToStunConnection();
    if (!connections.empty()) {
        HandleStunNewConnectionEvent(connections.begin()->second, nullptr);
    }
    std::vector<std::shared_ptr<dtls::DtlsContextInformation>> contexts;
    if (dtlsExpected && dtlsContextManager_->TryGetDtlsContextInformations(&contexts)) {
        HandleDtlsHandshakeComplete(contexts.back()->GetAddressPair());
    }
}

void SocketEndingRtcpPipelineGate::HandleStunNewConnectionEvent(
    const std::shared_ptr<stun::StunConnection>& connection,
    const std::shared_ptr<network::ISocketReaderWriter>& /*socket*/) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!handshakeStatus_->SignalHandshakeAndCheckIfAllExpectedAreDone(rtp::HandshakeType::kStun)) {
            return;
        }
    }
    const auto pair = connection->TryGetSenderReceiverSocketAddressPair();
    if (!pair || *pair == nullptr) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(2))
            << "A completed stun connection has no address pair: " << *connection;
        return;
    }
    HandleAllHandshakesComplete(*pair);
}

void SocketEndingRtcpPipelineGate::HandleDtlsHandshakeComplete(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!handshakeStatus_->SignalHandshakeAndCheckIfAllExpectedAreDone(rtp::HandshakeType::kDtls)) {
            return;
        }
    }
    HandleAllHandshakesComplete(addressPair);
}

void SocketEndingRtcpPipelineGate::HandleAllHandshakesComplete(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    if (completion_ == Completion::kOnEventThread) {
        CompletePipeline(addressPair);
        return;
    }
    const std::shared_ptr<threading::IDispatcher> dispatcher = dispatcher_.lock();
    if (!dispatcher) {
        TAVRIN_DEBUG_ASSERT(false, "Threadsafe dispatcher is expired");
        return;
    }
    const std::weak_ptr<SocketEndingRtcpPipelineGate> weakSelf = shared_from_this();
    dispatcher->Dispatch(
        [weakSelf, addressPair] {
            if (const auto self = weakSelf.lock()) {
                self->CompletePipeline(addressPair);
            }
        },
        "SocketEndingRtcpPipelineGate::HandleAllHandshakesComplete");
}

void SocketEndingRtcpPipelineGate::CompletePipeline(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (completedAddressPair_) {
            return;
        }
        completedAddressPair_ = addressPair;
    }
    TryDeliver();
}

void SocketEndingRtcpPipelineGate::SetDelivery(Delivery delivery) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        delivery_ = std::move(delivery);
        delivered_ = false;
    }
    TryDeliver();
}

void SocketEndingRtcpPipelineGate::TryDeliver() {
    Delivery delivery;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!completedAddressPair_ || !delivery_ || delivered_) {
            return;
        }
        delivered_ = true;
        delivery = delivery_;
    }
    Pieces pieces;
    if (!TryMakePieces(&pieces)) {
        std::lock_guard<std::mutex> guard(lock_);
        delivered_ = false;
        return;
    }
    // Outside the lock: the head may call back into its initialization.
    delivery(pieces);
}

bool SocketEndingRtcpPipelineGate::TryMakePieces(Pieces* pieces) const {
    const std::shared_ptr<sdp::SdpMedia> media = sdpMedia_.lock();
    if (!media) {
        TAVRIN_DEBUG_ASSERT(false, "InitializePipeline shouldn't be called without a valid local sdpMedia");
        return false;
    }
    const std::shared_ptr<threading::IDispatcher> dispatcher = dispatcher_.lock();
    if (!dispatcher) {
        TAVRIN_DEBUG_ASSERT(false, "Threadsafe dispatcher is expired");
        return false;
    }
    pieces->dispatcher = dispatcher;
    pieces->dispatchingFilter = std::make_shared<DispatchingRtcpPayloadFilter>(dispatcher, true);
    std::shared_ptr<SocketSendingRtcpDestination> destination;
    rtcpDestinationFactory_->CreateSocketSendingRtcpDestinations(socketManager_, selectionStrategy_, logger_,
                                                                 &pieces->droppingFilter, &destination);
    pieces->destination = destination;
    pieces->dtlsContextRetriever = dtlsContextRetrieverFactory_->CreateDtlsContextRetriever(dtlsContextManager_, media);
    return true;
}

void SocketEndingRtcpPipelineGate::PrintDispatcher(std::ostream* stream) const {
    if (const auto dispatcher = dispatcher_.lock()) {
        dispatcher->Print(stream);
    } else {
        *stream << "[Expired]";
    }
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
