/*
 * Creates a new TurnServer on each call, even for equal arguments; the endpoint must not be null,
 * because printing the server, as the log statements do, dereferences it.
 */
#pragma once

#include "Common/Network/IEndpoint.h"
#include "Protocol/Sdp/IceCredentials.h"
#include "Stun/TurnServer.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// Stateless.
class TurnServerFactory {
public:
    std::shared_ptr<TurnServer> CreateTurnServer(const sdp::IceCredentials& credentials,
                                                 const std::shared_ptr<network::IEndpoint>& endpoint) const {
        return std::make_shared<TurnServer>(credentials, endpoint);
    }
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
