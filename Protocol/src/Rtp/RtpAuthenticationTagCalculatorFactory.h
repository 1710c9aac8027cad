#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Rtp/RtpAuthenticationTagCalculator.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Makes tag calculators, each with an HMAC-SHA1 calculator of its own.
class RtpAuthenticationTagCalculatorFactory {
public:
    explicit RtpAuthenticationTagCalculatorFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory);

    std::shared_ptr<RtpAuthenticationTagCalculator> CreateRtpAuthenticationTagCalculator() const;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
