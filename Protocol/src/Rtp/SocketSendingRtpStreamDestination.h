#pragma once

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketManager.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Stun/ActiveStunConnectionProvider.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// The last stage of a socket-ending send pipeline: writes each finished RTP packet, its bytes shared,
// to the socket of the last active STUN connection, counts it when a socket took it and logs the
// traffic once per 2 seconds. Without an active connection the packet is dropped. The write's
// completion holds this stage weakly.
class SocketSendingRtpStreamDestination final : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    SocketSendingRtpStreamDestination(std::shared_ptr<network::ISocketManager> socketManager,
                                      std::shared_ptr<stun::ActiveStunConnectionProvider> stunConnectionProvider,
                                      const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;

    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;

    uint64_t GetSentPacketCount() const { return sentPacketCount_; }

private:
    const std::shared_ptr<network::ISocketManager> socketManager_;
    const std::shared_ptr<stun::ActiveStunConnectionProvider> stunConnectionProvider_;
    // Its own, so that the traffic line's throttle is this stage's.
    const std::shared_ptr<logging::Logger> logger_;
    logging::ConfinedThrottle throttle_{std::chrono::seconds(2)};
    uint64_t sentPacketCount_ = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
