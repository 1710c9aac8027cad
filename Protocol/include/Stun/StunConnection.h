#pragma once

#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/SocketId.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Stun/IStunConnection.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunConnectionCandidate.h"
#include "Protocol/Stun/StunRequestMessageTracker.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// A checked path: keeps its own times and selection state, and leaves the statistics to its request
// tracker. Bound to the thread of its first checked call (reported, not refused, from another one).
class StunConnection : public IStunConnection, public std::enable_shared_from_this<StunConnection> {
public:
    using RoundTripTimeEvent = event::EventHandler<const std::shared_ptr<StunConnection>&, const StunMessageDuration&>;

    static constexpr StunMessageDuration kNewDuration{5000000};

    // From a peer-reflexive candidate: everything at 0.
    StunConnection(const StunMessageTime& creationTime, const std::shared_ptr<StunCandidate>& candidate,
                   const network::SocketId& socketId,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& socketAddressPair,
                   const std::shared_ptr<StunRequestMessageTracker>& requestTracker,
                   const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);
    // From a candidate pair: its candidate, times and verified ping-pong.
    StunConnection(const StunMessageTime& creationTime,
                   const std::shared_ptr<StunConnectionCandidate>& connectionCandidate,
                   const network::SocketId& socketId,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& socketAddressPair,
                   const std::shared_ptr<StunRequestMessageTracker>& requestTracker,
                   const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    StunMessageTime GetCreationTime() const override { return creationTime_; }
    boost::optional<std::shared_ptr<network::SenderReceiverSocketAddressPair>> TryGetSenderReceiverSocketAddressPair()
        const final {
        return socketAddressPair_;
    }
    // The same pair, for a caller per packet: read where it lies, no reference counted.
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& GetSenderReceiverSocketAddressPair() const {
        return socketAddressPair_;
    }
    const network::LocalSocketIdAndRemoteAddress& GetLocalSocketIdAndRemoteAddress() const override {
        return addressPair_;
    }
    bool HasCredentials(StunLocalRemoteType) const override { return true; }
    const sdp::IceCredentials& GetCredentials(StunLocalRemoteType type) const override {
        return candidate_->GetCredentials(type);
    }
    void SetLastIncomingPingTime(const StunMessageTime& time) override;
    StunMessageTime GetLastIncomingPingTime() const override;
    void SetLastOutgoingPingTime(const StunMessageTime& time,
                                 const std::shared_ptr<parsing::StunMessage>& request) override;
    void SetLastIncomingPongTime(const StunMessageTime& time,
                                 const std::shared_ptr<parsing::StunMessage>& response) override;
    StunMessageTime GetLastOutgoingPingTime() const override;
    StunMessageTime GetLastIncomingPongTime() const override;
    boost::optional<StunMessagePingPongTime> GetLastVerifiedLocallyInitiatedPingPongTime() const override;
    bool TryMatchResponseMessageToRequest(const StunMessageTime& time,
                                          const std::shared_ptr<parsing::StunMessage>& response,
                                          std::shared_ptr<TimeAndStunMessage>* request) override;
    uint32_t GetPriority() const override;
    bool HasValidRequestResponse() const override;

    bool IsNew(const StunMessageTime& now) const override;
    bool TryGetWeightedRtt(StunMessageDuration* rtt) const override;
    StunMessageDuration GetOverdueStunPacketDuration(const StunMessageTime& now) const override;
    double GetReliability() const override;
    void SetSelected(bool selected, const StunMessageTime& now) override;
    bool IsSelected(StunMessageTime* since) const override;

    // A binding request from the peer was received here (or on the pair it came from).
    bool IsReadable() const;
    // A response to one of our own requests was received.
    bool IsWriteable() const;

    // Bumped by every change of what the cost and the pong age are drawn from: this connection's
    // times and selection, and its request tracker's statistics.
    uint64_t GetStateVersion() const {
        TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
        return stateVersion_ + requestTracker_->GetStateVersion();
    }
    // The first time from which IsNew or the overdue duration may differ from theirs at now with no
    // state change in between; now itself while the overdue duration is growing.
    StunMessageTime GetStateStableUntil(const StunMessageTime& now) const;

    const network::SocketId& GetSocketId() const { return socketId_; }
    const std::shared_ptr<StunCandidate>& GetCandidate() const { return candidate_; }

    // "StunConnection[SocketId=[udp]:5000, AddressPair=..., " common form "]"
    void Print(std::ostream* stream) const override;

    // Raised with the connection and the round trip of each matched response, on the owner thread.
    const std::shared_ptr<RoundTripTimeEvent> roundTripTimeEvent;

private:
    // While a request is unanswered: the time by which its answer was due.
    bool TryGetPongDueTime(StunMessageTime* due) const;

    const StunMessageTime creationTime_;
    const std::shared_ptr<StunCandidate> candidate_;
    const network::SocketId socketId_;
    const std::shared_ptr<network::SenderReceiverSocketAddressPair> socketAddressPair_;
    const network::LocalSocketIdAndRemoteAddress addressPair_;
    const std::shared_ptr<StunRequestMessageTracker> requestTracker_;
    tavrin::threading::ThreadAsserter threadAsserter_;
    StunMessageTime lastIncomingPingTime_{};
    StunMessageTime lastOutgoingPingTime_{};
    StunMessageTime lastIncomingPongTime_{};
    boost::optional<StunMessagePingPongTime> lastVerifiedPingPong_;
    boost::optional<StunMessagePingPongTime> firstVerifiedPingPong_;
    boost::optional<StunMessageTime> selectedSince_;
    uint64_t stateVersion_ = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
