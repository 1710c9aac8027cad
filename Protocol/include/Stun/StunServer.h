/*
 * Represents a remote STUN server as a handshake endpoint, so it can go through the same handshake
 * code as a peer. It remembers when pings and pongs last happened, while matching a response to
 * its request is left to the request tracker. The address, credentials and priority are fixed at
 * construction; only the times and the last verified round trip change afterwards.
 */
#pragma once

#include "Protocol/Stun/IStunHandshakeEndpoint.h"
#include "Protocol/Stun/StunRequestMessageTracker.h"

#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace stun {

// A STUN server as seen from one local socket, pinged to learn the socket's server-reflexive address.
// Has no local credentials, so requests to it carry no USERNAME or MESSAGE-INTEGRITY.
class StunServer : public IStunHandshakeEndpoint, public std::enable_shared_from_this<StunServer> {
public:
    // The tracker must not be null, since it is dereferenced without a check. It should serve this
    // server alone, as its round-trip and reliability figures describe one endpoint.
    StunServer(const StunMessageTime& creationTime, const boost::optional<sdp::IceCredentials>& credentials,
               const network::LocalSocketIdAndRemoteAddress& address,
               const std::shared_ptr<StunRequestMessageTracker>& requestTracker, uint32_t priority);

    void Print(std::ostream* stream) const override;
    StunMessageTime GetCreationTime() const override { return creationTime_; }
    // There is no candidate pair to give, so callers must handle none and identify a server by
    // GetLocalSocketIdAndRemoteAddress.
    boost::optional<std::shared_ptr<network::SenderReceiverSocketAddressPair>> TryGetSenderReceiverSocketAddressPair()
        const override {
        return boost::none;
    }
    const network::LocalSocketIdAndRemoteAddress& GetLocalSocketIdAndRemoteAddress() const override { return address_; }
    // False for the local side even when credentials are configured. Ask this before
    // GetCredentials: with boost::none stored, both sides give false.
    bool HasCredentials(StunLocalRemoteType type) const override {
        return type == StunLocalRemoteType::kRemote && credentials_.has_value();
    }
    // The configured credentials for kRemote; anything else is reported and gets empty credentials.
    const sdp::IceCredentials& GetCredentials(StunLocalRemoteType type) const override;
    void SetLastIncomingPingTime(const StunMessageTime& time) override { lastIncomingPingTime_ = time; }
    StunMessageTime GetLastIncomingPingTime() const override { return lastIncomingPingTime_; }
    void SetLastOutgoingPingTime(const StunMessageTime& time,
                                 const std::shared_ptr<parsing::StunMessage>& request) override;
    void SetLastIncomingPongTime(const StunMessageTime& time,
                                 const std::shared_ptr<parsing::StunMessage>& response) override;
    StunMessageTime GetLastOutgoingPingTime() const override { return lastOutgoingPingTime_; }
    StunMessageTime GetLastIncomingPongTime() const override { return lastIncomingPongTime_; }
    // Returns a copy, so a result the caller keeps does not follow later round trips. It is none
    // until a first round trip has been recorded.
    boost::optional<StunMessagePingPongTime> GetLastVerifiedLocallyInitiatedPingPongTime() const override {
        return lastVerifiedPingPong_;
    }
    // Only consults the tracker: the last pong time and last verified round trip stay as they
    // were, and are reported through SetLastIncomingPongTime. The tracker checks its thread, so
    // call this on the endpoint's thread.
    bool TryMatchResponseMessageToRequest(const StunMessageTime& time,
                                          const std::shared_ptr<parsing::StunMessage>& response,
                                          std::shared_ptr<TimeAndStunMessage>* request) override {
        return requestTracker_->TryMatchResponseMessageToRequest(time, response, request);
    }
    uint32_t GetPriority() const override { return priority_; }
    bool HasValidRequestResponse() const override { return requestTracker_->HasValidRequestResponse(); }

private:
    const StunMessageTime creationTime_;
    const boost::optional<sdp::IceCredentials> credentials_;
    const network::LocalSocketIdAndRemoteAddress address_;
    const std::shared_ptr<StunRequestMessageTracker> requestTracker_;
    // This and the next two times start at a count of 0, which IsNever reads as never, so a new
    // server does not appear to have been pinged or answered.
    StunMessageTime lastIncomingPingTime_{};
    StunMessageTime lastOutgoingPingTime_{};
    StunMessageTime lastIncomingPongTime_{};
    // Optional because StunMessagePingPongTime has no default constructor and a zero difference
    // could be mistaken for a measured round trip.
    boost::optional<StunMessagePingPongTime> lastVerifiedPingPong_;
    const uint32_t priority_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
