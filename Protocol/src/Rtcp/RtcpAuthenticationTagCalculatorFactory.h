#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Rtcp/RtcpAuthenticationTagCalculator.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Every stage gets a calculator of its own.
class RtcpAuthenticationTagCalculatorFactory {
public:
    explicit RtcpAuthenticationTagCalculatorFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory);

    std::shared_ptr<RtcpAuthenticationTagCalculator> CreateRtcpAuthenticationTagCalculator() const;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
