#pragma once

#include "Protocol/Stun/IRoundTripTimeRetriever.h"
#include "Protocol/Stun/IStunConnectionManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// The round trip of the last own request the pair's connection saw answered (not the average).
class StunRoundTripTimeRetriever final : public IRoundTripTimeRetriever {
public:
    explicit StunRoundTripTimeRetriever(const std::shared_ptr<IStunConnectionManager>& stunConnectionManager)
        : stunConnectionManager_(stunConnectionManager) {}

    boost::optional<StunMessageDuration> TryGetRoundTripTime(
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) const override {
        std::shared_ptr<StunConnection> connection;
        if (!stunConnectionManager_->TryGetStunConnection(pair, &connection)) {
            return boost::none;
        }
        const auto pingPong = connection->GetLastVerifiedLocallyInitiatedPingPongTime();
        if (!pingPong) {
            return boost::none;
        }
        return pingPong->difference;
    }

private:
    const std::shared_ptr<IStunConnectionManager> stunConnectionManager_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
