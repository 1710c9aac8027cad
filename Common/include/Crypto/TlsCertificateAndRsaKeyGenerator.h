#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Crypto/MessageDigestCalculator.h"
#include "Common/Crypto/OpenSslTlsCertificateAndRsaKeyUtilities.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"

#include <memory>
#include <random>

namespace tavrin {
namespace crypto {

// Makes the process's TLS identity: a fresh RSA key and a self-signed X.509 v3 certificate for it (SHA-256
// with RSA, a random 64-bit serial, an 8-character random common name, valid from a day ago for ten years),
// both as PEM values. The key is 2048 bits, which the TLS library accepts for TLS and DTLS in both roles,
// built from two primes of the library's prime generator (faster than its own RSA generation).
// Built for one generation, off the start-up path: making the key takes a while.
class TlsCertificateAndRsaKeyGenerator {
public:
    static constexpr int kRsaKeyBits = 2048;
    static constexpr unsigned long kPublicExponent = 65537;
    static constexpr int kSerialNumberBytes = 8;
    static constexpr int kSubjectNameLength = 8;
    static constexpr const char* kSubjectNameAlphabet =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static constexpr long kNotBeforeOffsetSeconds = -86400;
    static constexpr long kNotAfterOffsetSeconds = 315360000;

    // The subject name is drawn from `subjectNameEngine` (the caller seeds it); the serial number from the
    // library's secure random source.
    TlsCertificateAndRsaKeyGenerator(const std::shared_ptr<const MessageDigestCalculator>& messageDigestCalculator,
                                     const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                     const std::shared_ptr<std::minstd_rand>& subjectNameEngine,
                                     const std::shared_ptr<const OpenSslTlsCertificateAndRsaKeyUtilities>& utilities,
                                     const std::shared_ptr<logging::Logger>& logger);
    // The subject name is drawn from the library's secure random source too.
    TlsCertificateAndRsaKeyGenerator(
        const std::shared_ptr<const MessageDigestCalculator>& messageDigestCalculator,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const random::AlphaNumericRandomStringGenerator>& subjectNameGenerator,
        const std::shared_ptr<const OpenSslTlsCertificateAndRsaKeyUtilities>& utilities,
        const std::shared_ptr<logging::Logger>& logger);

    // Throws "Can't generate private key" or "Can't generate private certificate" when a step fails.
    std::shared_ptr<const ITlsCertificateAndRsaKey> GenerateTlsCertificateAndRsaKey() const;

private:
    std::string DrawSubjectName() const;

    const std::shared_ptr<const MessageDigestCalculator> messageDigestCalculator_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<std::minstd_rand> subjectNameEngine_;
    const std::shared_ptr<const random::AlphaNumericRandomStringGenerator> subjectNameGenerator_;
    const std::shared_ptr<const OpenSslTlsCertificateAndRsaKeyUtilities> utilities_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace crypto
}  // namespace tavrin
