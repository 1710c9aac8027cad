/*
 * Makes tag calculators ready for use, hiding from callers which HMAC implementation stands behind
 * them.
 */
#include "Rtcp/RtcpAuthenticationTagCalculatorFactory.h"

#include "Common/Crypto/HmacSha1Calculator.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

RtcpAuthenticationTagCalculatorFactory::RtcpAuthenticationTagCalculatorFactory(
    std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : bufferFactory_(std::move(bufferFactory)) {}

std::shared_ptr<RtcpAuthenticationTagCalculator>
RtcpAuthenticationTagCalculatorFactory::CreateRtcpAuthenticationTagCalculator() const {
    // The HMAC object is new on each call because it carries running state; only the buffer
    // factory is shared between calculators.
    return std::make_shared<RtcpAuthenticationTagCalculator>(std::make_shared<tavrin::crypto::HmacSha1Calculator>(),
                                                             bufferFactory_);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
