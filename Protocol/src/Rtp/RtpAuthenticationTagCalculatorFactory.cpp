/*
 * Builds tag calculators that share one buffer factory but each get a fresh HMAC-SHA1 calculator,
 * so tags computed on different instances do not mix their running state; a single instance still
 * computes one tag at a time.
 */
#include "Rtp/RtpAuthenticationTagCalculatorFactory.h"

#include "Common/Crypto/HmacSha1Calculator.h"

namespace tavrin {
namespace protocol {
namespace rtp {

RtpAuthenticationTagCalculatorFactory::RtpAuthenticationTagCalculatorFactory(
    std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : bufferFactory_(std::move(bufferFactory)) {}

std::shared_ptr<RtpAuthenticationTagCalculator>
RtpAuthenticationTagCalculatorFactory::CreateRtpAuthenticationTagCalculator() const {
    return std::make_shared<RtpAuthenticationTagCalculator>(std::make_shared<tavrin::crypto::HmacSha1Calculator>(),
                                                            bufferFactory_);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
