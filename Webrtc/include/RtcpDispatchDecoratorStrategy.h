#pragma once

#include "Common/Network/IDispatchingStrategy.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace webrtc {

// Applies the decorated strategy to RTCP packets only; every other packet is dispatched at once.
class RtcpDispatchDecoratorStrategy final : public network::IDispatchingStrategy {
public:
    explicit RtcpDispatchDecoratorStrategy(const std::shared_ptr<network::IDispatchingStrategy>& strategy);

    void Print(std::ostream* stream) const override;
    bool ShouldDispatchPacket(const std::shared_ptr<network::IDispatchablePacket>& packet,
                              std::chrono::microseconds* delay) override;

private:
    const std::shared_ptr<network::IDispatchingStrategy> strategy_;
};

}  // namespace webrtc
}  // namespace tavrin
