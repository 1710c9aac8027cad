#pragma once

#include "Common/Network/LocalSocketIdAndRemoteAddress.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Sdp/IceCredentials.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/StunLocalRemoteType.h"
#include "Protocol/Stun/StunMessageTime.h"
#include "Protocol/Stun/TimeAndStunMessage.h"

#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace stun {

// Anything ICE sends binding requests to or receives them from: a candidate pair under check, a
// connection, a STUN server. Records ping and pong times and matches responses to its own requests.
class IStunHandshakeEndpoint : public system::IPrintable {
public:
    ~IStunHandshakeEndpoint() override = default;

    virtual StunMessageTime GetCreationTime() const = 0;
    virtual boost::optional<std::shared_ptr<network::SenderReceiverSocketAddressPair>>
    TryGetSenderReceiverSocketAddressPair() const = 0;
    virtual const network::LocalSocketIdAndRemoteAddress& GetLocalSocketIdAndRemoteAddress() const = 0;
    virtual bool HasCredentials(StunLocalRemoteType type) const = 0;
    // Only where HasCredentials(type) is true.
    virtual const sdp::IceCredentials& GetCredentials(StunLocalRemoteType type) const = 0;
    virtual void SetLastIncomingPingTime(const StunMessageTime& time) = 0;
    virtual StunMessageTime GetLastIncomingPingTime() const = 0;
    // The request is tracked for matching its response.
    virtual void SetLastOutgoingPingTime(const StunMessageTime& time,
                                         const std::shared_ptr<parsing::StunMessage>& request) = 0;
    // A verified response arrived; it counts (pong time, round trip) only when it answers a tracked request.
    virtual void SetLastIncomingPongTime(const StunMessageTime& time,
                                         const std::shared_ptr<parsing::StunMessage>& response) = 0;
    virtual StunMessageTime GetLastOutgoingPingTime() const = 0;
    virtual StunMessageTime GetLastIncomingPongTime() const = 0;
    virtual boost::optional<StunMessagePingPongTime> GetLastVerifiedLocallyInitiatedPingPongTime() const = 0;
    virtual bool TryMatchResponseMessageToRequest(const StunMessageTime& time,
                                                  const std::shared_ptr<parsing::StunMessage>& response,
                                                  std::shared_ptr<TimeAndStunMessage>* request) = 0;
    // ICE priority of the remote candidate.
    virtual uint32_t GetPriority() const = 0;
    virtual bool HasValidRequestResponse() const = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
