/*
 * Connects a destination origin to two independent event sources: the pipeline gate, which
 * delivers the finished pipeline pieces, and the first-valid-packet notifier, which announces new
 * SSRCs. SSRCs that arrive before a handler is set wait in a bounded list and are replayed when
 * ProvideNewSsrcHandler is called. The handler and that list are shared between threads under one
 * lock, which is released before a handler is called.
 */
#include "Rtcp/SocketEndingRtcpDestinationOriginPipelineHeadInitialization.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <chrono>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The only step that makes the object ready for use: construction alone neither registers for
// packets nor starts the gate.
std::shared_ptr<SocketEndingRtcpDestinationOriginPipelineHeadInitialization>
SocketEndingRtcpDestinationOriginPipelineHeadInitialization::
    CreateSocketEndingRtcpDestinationOriginPipelineHeadInitialization(
        const std::shared_ptr<threading::IDispatcher>& dispatcher, const std::shared_ptr<sdp::SdpMedia>& sdpMedia,
        const std::shared_ptr<const IDtlsContextRetrieverFactory>& dtlsContextRetrieverFactory,
        const std::shared_ptr<const RtcpDestinationFactory>& rtcpDestinationFactory,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& activeStunConnectionSelectionStrategy,
        const std::shared_ptr<rtp::IFirstValidPacketNotifier>& firstValidPacketNotifier,
        const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<IHandshakeStatus>& handshakeStatus, const std::shared_ptr<logging::Logger>& logger) {
    // The gate is told to complete on the dispatcher, so delivery is tied to that dispatcher and
    // not to whichever thread supplies the last piece.
    auto initialization = std::make_shared<SocketEndingRtcpDestinationOriginPipelineHeadInitialization>(
        std::make_shared<SocketEndingRtcpPipelineGate>(
            dispatcher, sdpMedia, dtlsContextRetrieverFactory, rtcpDestinationFactory, socketManager,
            stunConnectionCollection, activeStunConnectionSelectionStrategy, dtlsContextManager, handshakeStatus,
            logger, SocketEndingRtcpPipelineGate::Completion::kOnDispatcher),
        logger);
    initialization->Initialize(firstValidPacketNotifier, sdpMedia->GetIndexInParentSdp());
    return initialization;
}

SocketEndingRtcpDestinationOriginPipelineHeadInitialization::
    SocketEndingRtcpDestinationOriginPipelineHeadInitialization(std::shared_ptr<SocketEndingRtcpPipelineGate> gate,
                                                                std::shared_ptr<logging::Logger> logger)
    : gate_(std::move(gate)), logger_(std::move(logger)) {}

void SocketEndingRtcpDestinationOriginPipelineHeadInitialization::Initialize(
    const std::shared_ptr<rtp::IFirstValidPacketNotifier>& firstValidPacketNotifier, size_t mediaIndex) {
    // shared_from_this needs an existing shared pointer, so this cannot move into the constructor.
    // The callback gets a weak pointer because this object owns the registration; a strong one
    // could keep it alive through its own callback.
    const std::weak_ptr<SocketEndingRtcpDestinationOriginPipelineHeadInitialization> weakSelf = shared_from_this();
    registrations_.AddDisposable(firstValidPacketNotifier->RegisterFirstValidPacket(
        [weakSelf](const rtp::StreamIdentifier& /*stream*/, const rtp::RtpMessageHandlerSourceKey& key,
                   const std::shared_ptr<network::ISocketReaderWriter>& /*socket*/,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& /*addressPair*/,
                   const size_t& packetMediaIndex, const std::shared_ptr<pipeline::Payload>& /*payload*/) {
            // The locked pointer keeps the object alive until the event has been handled, even if
            // the last outside owner lets go meanwhile.
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->HandleFirstValidRtpPacketEvent(key, packetMediaIndex);
            return true;
        }));
    // Started after the packet registration is in place, so SSRCs seen while the gate is at work
    // are already collected.
    gate_->Initialize(mediaIndex);
}

void SocketEndingRtcpDestinationOriginPipelineHeadInitialization::Print(std::ostream* stream) const {
    *stream << "SocketEndingRtcpDestinationOriginPipelineHeadInitialization[ThreadSafeDispatcher=";
    gate_->PrintDispatcher(stream);
    *stream << "]";
}

void SocketEndingRtcpDestinationOriginPipelineHeadInitialization::InitializeOriginPipelineHead(
    const std::shared_ptr<IRtcpDestinationOrigin>& origin, const PipelineInitializationCallback& callback) {
    // The lambda copies the callback and the origin, so the origin stays alive for as long as the
    // gate keeps the delivery. The dropping filter and the destination are passed as one-element
    // lists.
    gate_->SetDelivery([callback, origin](const SocketEndingRtcpPipelineGate::Pieces& pieces) {
        callback(origin, pieces.dtlsContextRetriever, pieces.dispatcher, pieces.dispatchingFilter,
                 {pieces.droppingFilter}, {pieces.destination});
    });
}

// Sets or replaces the handler. The stored function holds the origin, which therefore lives at
// least until the handler is replaced or this object is destroyed.
void SocketEndingRtcpDestinationOriginPipelineHeadInitialization::ProvideNewSsrcHandler(
    const std::shared_ptr<IRtcpDestinationOrigin>& origin, const NewSsrcHandler& handler) {
    std::function<void(rtp::parsing::RtpSsrc, uint64_t)> wrapped =
        [handler, origin](rtp::parsing::RtpSsrc ssrc, uint64_t mediaIndex) { handler(origin, ssrc, mediaIndex); };
    std::vector<PendingSsrc> pending;
    {
        // Storing the handler and emptying the list under one lock means each SSRC is either in
        // the swapped list or sees the new handler; done separately, one could slip in between and
        // wait forever.
        std::lock_guard<std::mutex> guard(lock_);
        newSsrcHandler_ = wrapped;
        pending.swap(pendingSsrcs_);
    }
    // Runs outside the lock because std::mutex is not recursive: a handler that came back into
    // this class would otherwise block. Events on other threads may call the handler during this
    // loop, so it has to cope with that.
    for (const auto& entry : pending) {
        wrapped(entry.ssrc, entry.mediaIndex);
    }
}

// Hands the SSRC to the handler or stores it until there is one. The media index is the packet's
// own and is passed on without being compared with the index the gate was given.
void SocketEndingRtcpDestinationOriginPipelineHeadInitialization::HandleFirstValidRtpPacketEvent(
    const rtp::RtpMessageHandlerSourceKey& key, size_t mediaIndex) {
    if (!key.Ssrc) {
        TAVRIN_DEBUG_ASSERT(false, "Ssrc must be initialized for source key [" << key << "]");
        return;
    }
    const rtp::parsing::RtpSsrc ssrc(*key.Ssrc);
    std::function<void(rtp::parsing::RtpSsrc, uint64_t)> handler;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!newSsrcHandler_) {
            // The limit bounds memory while no handler is set. Entries are not compared, so an
            // SSRC announced twice takes two places.
            if (pendingSsrcs_.size() < kMaximumPendingSsrcs) {
                pendingSsrcs_.push_back(PendingSsrc{ssrc, mediaIndex});
                return;
            }
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(2))
                << "No new ssrc handler yet and [" << kMaximumPendingSsrcs << "] ssrcs waiting: dropping ["
                << ssrc.GetValue() << "]";
            return;
        }
        // Copied under the lock, so the call below uses a valid function even if the handler is
        // replaced at that moment.
        handler = newSsrcHandler_;
    }
    handler(ssrc, mediaIndex);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
