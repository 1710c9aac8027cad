#include "Webrtc/RtpDispatchDecoratorStrategy.h"

#include "Common/Memory/Buffer2.h"
#include "Common/Network/IDispatchablePacket.h"
#include "Webrtc/PacketIdentifier.h"

#include <ostream>

namespace tavrin {
namespace webrtc {

RtpDispatchDecoratorStrategy::RtpDispatchDecoratorStrategy(
    const std::shared_ptr<network::IDispatchingStrategy>& strategy)
    : strategy_(strategy) {}

void RtpDispatchDecoratorStrategy::Print(std::ostream* stream) const {
    *stream << "RtpDispatchDecoratorStrategy[";
    strategy_->Print(stream);
    *stream << "]";
}

bool RtpDispatchDecoratorStrategy::ShouldDispatchPacket(const std::shared_ptr<network::IDispatchablePacket>& packet,
                                                        std::chrono::microseconds* delay) {
    if (PacketIdentifier::GetProtocolType(packet->GetFirstBuffer()) != ProtocolType::Rtp) {
        return true;
    }
    return strategy_->ShouldDispatchPacket(packet, delay);
}

}  // namespace webrtc
}  // namespace tavrin
