/*
 * Ties the candidate, connection and server pingers of one socket to a single lifetime. The three
 * arrive ready made through the constructor, and only the connection pinger can be reached from
 * outside.
 */
#pragma once

#include "Common/Disposable/IWrappableInDisposable.h"
#include "Protocol/Stun/StunConnectionCandidatePingManager.h"
#include "Protocol/Stun/StunConnectionPingManager.h"
#include "Protocol/Stun/StunServerPingManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// All pinging of one socket: holding it keeps the three pingers alive.
class StunPingManager : public disposable::IWrappableInDisposable,
                        public std::enable_shared_from_this<StunPingManager> {
public:
    StunPingManager(const std::shared_ptr<StunConnectionCandidatePingManager>& candidatePingManager,
                    const std::shared_ptr<StunConnectionPingManager>& connectionPingManager,
                    const std::shared_ptr<StunServerPingManager>& serverPingManager)
        : candidatePingManager_(candidatePingManager),
          connectionPingManager_(connectionPingManager),
          serverPingManager_(serverPingManager) {}

    // Releases server, connection, then candidate pinger whatever the order of the fields below.
    // Each reset drops only this object's share; a pinger lives on while someone else still holds
    // it.
    ~StunPingManager() override {
        serverPingManager_.reset();
        connectionPingManager_.reset();
        candidatePingManager_.reset();
    }

    // The reference points into this object, so copy the shared_ptr if it has to outlive the
    // bundle.
    const std::shared_ptr<StunConnectionPingManager>& GetStunConnectionPingManager() const {
        return connectionPingManager_;
    }

private:
    std::shared_ptr<StunConnectionCandidatePingManager> candidatePingManager_;
    std::shared_ptr<StunConnectionPingManager> connectionPingManager_;
    std::shared_ptr<StunServerPingManager> serverPingManager_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
