/*
 * Builds a certificate generator with its helpers at the first call, makes one TLS certificate
 * with its RSA key, and gives later callers the same shared object.
 */
#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Crypto/MessageDigestCalculator.h"
#include "Common/Crypto/OpenSslTlsCertificateAndRsaKeyUtilities.h"
#include "Common/Crypto/TlsCertificateAndRsaKeyGenerator.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"

#include <memory>

namespace tavrin {
namespace test {

// One certificate and key for the whole test process, so that common object factories start without
// generating their own.
inline std::shared_ptr<const crypto::ITlsCertificateAndRsaKey> TestIdentity() {
    // The language runs this initialiser once, even when several threads make the first call
    // together. As the function is inline, all sources of one program that include it share the
    // static. If generation throws, the static stays uninitialised and the next call tries again.
    static const auto identity = [] {
        const auto utilities = std::make_shared<const crypto::OpenSslTlsCertificateAndRsaKeyUtilities>(
            std::make_shared<const memory::BufferFactory>());
        const crypto::TlsCertificateAndRsaKeyGenerator generator(
            std::make_shared<const crypto::MessageDigestCalculator>(), std::make_shared<environment::TimeProvider>(),
            std::make_shared<const random::AlphaNumericRandomStringGenerator>(), utilities,
            std::make_shared<logging::Logger>("Test", boost::none, false));
        return generator.GenerateTlsCertificateAndRsaKey();
    }();
    return identity;
}

}  // namespace test
}  // namespace tavrin
