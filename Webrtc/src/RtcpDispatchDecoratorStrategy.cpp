#include "Webrtc/RtcpDispatchDecoratorStrategy.h"

#include "Common/Memory/Buffer2.h"
#include "Common/Network/IDispatchablePacket.h"
#include "Webrtc/PacketIdentifier.h"

#include <ostream>

namespace tavrin {
namespace webrtc {

RtcpDispatchDecoratorStrategy::RtcpDispatchDecoratorStrategy(
    const std::shared_ptr<network::IDispatchingStrategy>& strategy)
    : strategy_(strategy) {}

void RtcpDispatchDecoratorStrategy::Print(std::ostream* stream) const {
    *stream << "RtcpDispatchDecoratorStrategy[";
    strategy_->Print(stream);
    *stream << "]";
}

bool RtcpDispatchDecoratorStrategy::ShouldDispatchPacket(const std::shared_ptr<network::IDispatchablePacket>& packet,
                                                         std::chrono::microseconds* delay) {
    if (PacketIdentifier::GetProtocolType(packet->GetFirstBuffer()) != ProtocolType::Rtcp) {
        return true;
    }
    return strategy_->ShouldDispatchPacket(packet, delay);
}

}  // namespace webrtc
}  // namespace tavrin
