/*
 * Creates connections by two routes: from a bare candidate, when the peer was first seen through
 * its own traffic, or from a candidate pair that was already under check. The routes differ in
 * where the request tracker comes from; the creation time is the current steady-clock time in
 * both.
 */
#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class StunConnectionFactory {
public:
    StunConnectionFactory(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                          const std::shared_ptr<const StunRequestMessageTrackerFactory>& trackerFactory,
                          const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
        : timeProvider_(timeProvider), trackerFactory_(trackerFactory), eventHandlerFactory_(eventHandlerFactory) {}

    // A peer-reflexive connection with a tracker of its own.
    std::shared_ptr<StunConnection> CreateStunConnection(
        const std::shared_ptr<StunCandidate>& candidate, const network::SocketId& socketId,
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& socketAddressPair) const {
        // With no earlier check to take over, the connection starts with a new tracker and thus
        // without any request that a response could match.
        return std::make_shared<StunConnection>(timeProvider_->GetSteadyClockTimePoint(), candidate, socketId,
                                                socketAddressPair, trackerFactory_->CreateStunRequestMessageTracker(),
                                                eventHandlerFactory_);
    }
    // A connection sharing the pair's tracker, so its outstanding requests are still answered.
    std::shared_ptr<StunConnection> CreateStunConnection(
        const std::shared_ptr<StunConnectionCandidate>& connectionCandidate, const network::SocketId& socketId,
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& socketAddressPair) const {
        // The creation time is that of the connection, not of the pair: a pair created at 10 s
        // that becomes a connection at 12 s gives a connection created at 12 s. The pair is
        // dereferenced for its tracker, so it must not be null.
        return std::make_shared<StunConnection>(timeProvider_->GetSteadyClockTimePoint(), connectionCandidate, socketId,
                                                socketAddressPair, connectionCandidate->GetRequestTracker(),
                                                eventHandlerFactory_);
    }

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    // Used only for connections made from a bare candidate; the other route takes the pair's
    // tracker.
    const std::shared_ptr<const StunRequestMessageTrackerFactory> trackerFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
