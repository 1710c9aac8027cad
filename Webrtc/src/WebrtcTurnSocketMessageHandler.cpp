/*
 * Logs a datagram from a relayed socket, offers it to the TURN message handler when there is one,
 * and otherwise moves it on to the STUN manager. That order matters, because the packet must not
 * be read here once it has been moved.
 */
#include "WebrtcTurnSocketMessageHandler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Memory/Buffer2View.h"

#include <chrono>
#include <exception>
#include <utility>

namespace tavrin {
namespace webrtc {

using namespace std::chrono_literals;

WebrtcTurnSocketMessageHandler::WebrtcTurnSocketMessageHandler(
    const std::shared_ptr<network::ISocketMessageHandler>& stunMessageHandlerManager,
    const std::shared_ptr<protocol::stun::ITurnMessageHandler>& turnMessageHandler,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider, const std::shared_ptr<logging::Logger>& logger)
    : stunManager_(stunMessageHandlerManager),
      turnMessageHandler_(turnMessageHandler),
      logger_(logger),
      stunLog_("BinaryLogs/stunMessage.bin", timeProvider, false) {}

bool WebrtcTurnSocketMessageHandler::TryHandleRead(
    const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& packet,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses) {
    stunLog_.Log(memory::Buffer2View<const uint8_t*>(packet));
    try {
        // A null TURN handler is allowed and skips this step. The packet is passed without a move,
        // so it can still go to the STUN manager if the handler declines.
        if (turnMessageHandler_ && turnMessageHandler_->TryHandleDataIndication(packet, socket, addresses)) {
            return true;
        }
        return stunManager_->TryHandleRead(socket, std::move(packet), addresses);
    } catch (const std::exception& e) {
        // The line names the addresses and not the packet, which may already have been moved when
        // the exception arrives.
        TAVRIN_LOG_THROTTLED(logger_, Error, 2s)
            << "Handling a packet over [" << *addresses << "] failed [" << e.what() << "]";
        return false;
    }
}

}  // namespace webrtc
}  // namespace tavrin
