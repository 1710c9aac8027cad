/*
 * Builds candidate pairs ready for checking, stamping each with the current steady-clock time and
 * giving it a new request tracker.
 */
#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Protocol/Stun/StunConnectionCandidate.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class StunConnectionCandidateFactory {
public:
    StunConnectionCandidateFactory(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                   const std::shared_ptr<const StunRequestMessageTrackerFactory>& trackerFactory)
        : timeProvider_(timeProvider), trackerFactory_(trackerFactory) {}

    // Created now, with a tracker of its own.
    std::shared_ptr<StunConnectionCandidate> CreateStunConnectionCandidate(
        const std::shared_ptr<StunCandidate>& candidate,
        const network::LocalSocketIdAndRemoteAddress& addressPair) const {
        // Two calls with the same candidate share that candidate but not a tracker, so a response
        // matched for one pair does not make the other one valid. The steady clock does not jump
        // when the wall clock is set, which keeps ages worked out from the creation time sound.
        return std::make_shared<StunConnectionCandidate>(timeProvider_->GetSteadyClockTimePoint(), candidate,
                                                         addressPair,
                                                         trackerFactory_->CreateStunRequestMessageTracker());
    }

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const StunRequestMessageTrackerFactory> trackerFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
