/*
 * Builds a keychain that derives its keys during construction, with a calculator requested for it,
 * so a failed derivation leaves CreateRtpKeychain by exception and no keychain is returned.
 */
#include "Rtp/RtpKeychainFactory.h"

namespace tavrin {
namespace protocol {
namespace rtp {

RtpKeychainFactory::RtpKeychainFactory(
    std::shared_ptr<const RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory)
    : keyDerivationCalculatorFactory_(std::move(keyDerivationCalculatorFactory)) {}

std::shared_ptr<RtpKeychain> RtpKeychainFactory::CreateRtpKeychain(
    const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile>& protectionProfile,
    const std::shared_ptr<const protocol::crypto::SrtpCryptoKey>& cryptoKey,
    const std::shared_ptr<logging::Logger>& logger) const {
    // Starting at index 0 puts the keychain in batch 0, the one batch RequestNewKeys accepts.
    return std::make_shared<RtpKeychain>(
        keyDerivationCalculatorFactory_->CreateRtpKeyDerivationCalculator(protectionProfile), protectionProfile,
        cryptoKey, RtpKeychain::kSupportedRtpKeyLabels, 0, logger);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
