#pragma once

#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/BinaryLogger.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketMessageHandler.h"
#include "Protocol/Stun/ITurnMessageHandler.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// The read handler of a socket relayed through a TURN server: everything on it is STUN/TURN (relayed
// media arrives inside data indications). A plain data indication is taken in place by the TURN message
// handler; every other datagram goes to the STUN manager unclassified.
class WebrtcTurnSocketMessageHandler : public disposable::IWrappableInDisposable,
                                       public network::ISocketMessageHandler {
public:
    WebrtcTurnSocketMessageHandler(const std::shared_ptr<network::ISocketMessageHandler>& stunMessageHandlerManager,
                                   const std::shared_ptr<protocol::stun::ITurnMessageHandler>& turnMessageHandler,
                                   const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                   const std::shared_ptr<logging::Logger>& logger);

    // The STUN manager's answer; false as well when it threw.
    bool TryHandleRead(const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& packet,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses) override;

    const logging::BinaryLogger& GetStunLog() const { return stunLog_; }

private:
    const std::shared_ptr<network::ISocketMessageHandler> stunManager_;
    const std::shared_ptr<protocol::stun::ITurnMessageHandler> turnMessageHandler_;
    const std::shared_ptr<logging::Logger> logger_;
    logging::BinaryLogger stunLog_;
};

}  // namespace webrtc
}  // namespace tavrin
