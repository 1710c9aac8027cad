/*
 * Keeps the state of one connectivity check while no connection exists for it yet. Credentials and
 * priority are read through to the remote candidate. The ping and pong times are kept here, and
 * the outcome of the requests sent is asked of the request tracker. That tracker is shared rather
 * than copied, which lets a connection made from the pair carry on with requests already under
 * way.
 */
#pragma once

#include "Protocol/Stun/IStunHandshakeEndpoint.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunRequestMessageTracker.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// A candidate pair under check: a remote candidate and the local socket that checks it. A connection
// made from it takes over its candidate, tracker, times and verified ping-pong. Used on the ICE thread
// of its socket.
class StunConnectionCandidate : public IStunHandshakeEndpoint,
                                public std::enable_shared_from_this<StunConnectionCandidate> {
public:
    StunConnectionCandidate(const StunMessageTime& creationTime, const std::shared_ptr<StunCandidate>& candidate,
                            const network::LocalSocketIdAndRemoteAddress& addressPair,
                            const std::shared_ptr<StunRequestMessageTracker>& requestTracker);

    StunMessageTime GetCreationTime() const override { return creationTime_; }
    boost::optional<std::shared_ptr<network::SenderReceiverSocketAddressPair>> TryGetSenderReceiverSocketAddressPair()
        const override {
        // At this stage only the local socket id and the remote address are held, so there is no
        // pair to give. StunConnection returns its pair from the method of this name, so code
        // handling both must test the optional first.
        return boost::none;
    }
    const network::LocalSocketIdAndRemoteAddress& GetLocalSocketIdAndRemoteAddress() const override {
        return addressPair_;
    }
    bool HasCredentials(StunLocalRemoteType) const override { return true; }
    // The candidate is dereferenced without a check here and in GetPriority, so it must not be
    // null.
    const sdp::IceCredentials& GetCredentials(StunLocalRemoteType type) const override {
        return candidate_->GetCredentials(type);
    }
    // A plain store: the last call wins, even if its time is earlier than the one held.
    void SetLastIncomingPingTime(const StunMessageTime& time) override { lastIncomingPingTime_ = time; }
    StunMessageTime GetLastIncomingPingTime() const override { return lastIncomingPingTime_; }
    void SetLastOutgoingPingTime(const StunMessageTime& time,
                                 const std::shared_ptr<parsing::StunMessage>& request) override;
    void SetLastIncomingPongTime(const StunMessageTime& time,
                                 const std::shared_ptr<parsing::StunMessage>& response) override;
    StunMessageTime GetLastOutgoingPingTime() const override { return lastOutgoingPingTime_; }
    StunMessageTime GetLastIncomingPongTime() const override { return lastIncomingPongTime_; }
    // Empty until a first ping-pong has been stored.
    boost::optional<StunMessagePingPongTime> GetLastVerifiedLocallyInitiatedPingPongTime() const override {
        return lastVerifiedPingPong_;
    }
    bool TryMatchResponseMessageToRequest(const StunMessageTime& time,
                                          const std::shared_ptr<parsing::StunMessage>& response,
                                          std::shared_ptr<TimeAndStunMessage>* request) override;
    uint32_t GetPriority() const override { return candidate_->priority; }
    // Asked of the tracker each time instead of being kept as a flag, so a match made through a
    // connection sharing the tracker shows here too.
    bool HasValidRequestResponse() const override { return requestTracker_->HasValidRequestResponse(); }

    // "StunConnectionCandidate[" common form ", Origin=...]"
    void Print(std::ostream* stream) const override;

    const std::shared_ptr<StunCandidate>& GetCandidate() const { return candidate_; }
    // StunConnectionFactory passes this same tracker to the connection it makes from the pair.
    const std::shared_ptr<StunRequestMessageTracker>& GetRequestTracker() const { return requestTracker_; }

private:
    const StunMessageTime creationTime_;
    const std::shared_ptr<StunCandidate> candidate_;
    const network::LocalSocketIdAndRemoteAddress addressPair_;
    const std::shared_ptr<StunRequestMessageTracker> requestTracker_;
    StunMessageTime lastIncomingPingTime_{};
    StunMessageTime lastOutgoingPingTime_{};
    StunMessageTime lastIncomingPongTime_{};
    boost::optional<StunMessagePingPongTime> lastVerifiedPingPong_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
