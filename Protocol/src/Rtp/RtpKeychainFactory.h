#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Crypto/SrtpCryptoKey.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpKeychain.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Builds the keychains of received RTP streams, one per candidate master key.
class RtpKeychainFactory {
public:
    explicit RtpKeychainFactory(
        std::shared_ptr<const RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory);

    // An immediate-form keychain with the SRTP labels from packet index 0.
    std::shared_ptr<RtpKeychain> CreateRtpKeychain(
        const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile>& protectionProfile,
        const std::shared_ptr<const protocol::crypto::SrtpCryptoKey>& cryptoKey,
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    const std::shared_ptr<const RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
