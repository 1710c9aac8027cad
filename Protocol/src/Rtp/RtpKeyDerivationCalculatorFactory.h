#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Rtp/RtpKeyDerivationCalculator.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Makes key derivation calculators, each with a cipher of its own.
class RtpKeyDerivationCalculatorFactory {
public:
    explicit RtpKeyDerivationCalculatorFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory);

    // Warns when the profile's cipher is not AES counter mode; the calculator derives with AES
    // counter mode all the same.
    std::shared_ptr<RtpKeyDerivationCalculator> CreateRtpKeyDerivationCalculator(
        const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile>& profile) const;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
