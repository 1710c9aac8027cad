#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketManager.h"
#include "Protocol/Stun/ActiveStunConnectionProvider.h"
#include "Rtcp/RtcpPayloadFilter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Last stage of a send pipeline that ends at the network: writes every RTCP or SRTCP payload to the
// socket of the active STUN connection, to its address pair, then passes the payload on. The stage
// that keeps the provider current stands earlier in the pipeline; other payloads pass unchanged.
class SocketSendingRtcpDestination final : public RtcpPayloadFilter,
                                           public std::enable_shared_from_this<SocketSendingRtcpDestination> {
public:
    SocketSendingRtcpDestination(std::shared_ptr<network::ISocketManager> socketManager,
                                 std::shared_ptr<stun::ActiveStunConnectionProvider> provider,
                                 std::shared_ptr<logging::Logger> logger);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) override;

private:
    const std::shared_ptr<network::ISocketManager> socketManager_;
    const std::shared_ptr<stun::ActiveStunConnectionProvider> provider_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
