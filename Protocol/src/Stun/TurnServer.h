#pragma once

#include "Common/Network/IEndpoint.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Sdp/IceCredentials.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// One TURN relay: its endpoint and the account that authenticates requests to it. Immutable.
class TurnServer : public system::IPrintable, public std::enable_shared_from_this<TurnServer> {
public:
    TurnServer(const sdp::IceCredentials& credentials, const std::shared_ptr<network::IEndpoint>& endpoint)
        : remoteIceCredentials_(credentials), remoteEndpoint_(endpoint) {}

    const std::shared_ptr<network::IEndpoint>& GetRemoteEndpoint() const { return remoteEndpoint_; }
    const sdp::IceCredentials& GetRemoteIceCredentials() const { return remoteIceCredentials_; }

    // "TurnServer[RemoteEndpoint=..., RemoteUsername=..., RemotePassword=***]": never the password.
    void Print(std::ostream* stream) const override {
        *stream << "TurnServer[RemoteEndpoint=" << *remoteEndpoint_
                << ", RemoteUsername=" << remoteIceCredentials_.username << ", RemotePassword=***]";
    }

private:
    const sdp::IceCredentials remoteIceCredentials_;
    const std::shared_ptr<network::IEndpoint> remoteEndpoint_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
