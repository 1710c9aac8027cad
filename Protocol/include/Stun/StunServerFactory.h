/*
 * Creates STUN server endpoints stamped with the current steady-clock time and supplied with a
 * tracker requested for each one. The two overloads differ only in whether the server gets remote
 * credentials.
 */
#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "Protocol/Stun/StunServer.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class StunServerFactory {
public:
    // The largest uint32_t, 4294967295, so no other priority of that type can rank numerically
    // above a server.
    static constexpr uint32_t kServerPriority = 0xFFFFFFFF;

    StunServerFactory(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                      const std::shared_ptr<const StunRequestMessageTrackerFactory>& trackerFactory)
        : timeProvider_(timeProvider), trackerFactory_(trackerFactory) {}

    // The credentials become an engaged optional even if their strings are empty, so
    // HasCredentials(kRemote) is true for this server.
    std::shared_ptr<StunServer> CreateStunServer(const sdp::IceCredentials& credentials,
                                                 const network::LocalSocketIdAndRemoteAddress& address) const {
        return std::make_shared<StunServer>(timeProvider_->GetSteadyClockTimePoint(), credentials, address,
                                            trackerFactory_->CreateStunRequestMessageTracker(), kServerPriority);
    }
    // Passes boost::none, so HasCredentials is false for both sides.
    std::shared_ptr<StunServer> CreateStunServer(const network::LocalSocketIdAndRemoteAddress& address) const {
        return std::make_shared<StunServer>(timeProvider_->GetSteadyClockTimePoint(), boost::none, address,
                                            trackerFactory_->CreateStunRequestMessageTracker(), kServerPriority);
    }

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const StunRequestMessageTrackerFactory> trackerFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
