/*
 * Supplies the certificates, keys and TLS environment that tests share, each built on first use
 * and kept in a function-local static. C++ runs such an initializer once even when threads race to
 * it, so later calls merely hand out another owner of the same object. Making an identity calls
 * Utilities(), which therefore exists before the first identity does.
 */
#include "ProtocolTest/DtlsTestIdentities.h"

#include "Common/Crypto/MessageDigestCalculator.h"
#include "Common/Crypto/TlsCertificateAndRsaKeyGenerator.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Dtls/FingerprintVerifier.h"

#include <random>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {
namespace {

std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> Generate() {
    const tavrin::crypto::TlsCertificateAndRsaKeyGenerator generator(
        std::make_shared<const tavrin::crypto::MessageDigestCalculator>(),
        std::make_shared<environment::TimeProvider>(), std::make_shared<std::minstd_rand>(std::random_device()()),
        DtlsTestIdentities::Utilities(), std::make_shared<logging::Logger>("DtlsTest", boost::none, false));
    return generator.GenerateTlsCertificateAndRsaKey();
}

}  // namespace

std::shared_ptr<const tavrin::crypto::OpenSslTlsCertificateAndRsaKeyUtilities> DtlsTestIdentities::Utilities() {
    static const auto utilities = std::make_shared<const tavrin::crypto::OpenSslTlsCertificateAndRsaKeyUtilities>(
        std::make_shared<const memory::BufferFactory>());
    return utilities;
}

std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> DtlsTestIdentities::First() {
    static const auto identity = Generate();
    return identity;
}

std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> DtlsTestIdentities::Second() {
    // This static is separate from the one in First, so Generate runs again and two peers can hold
    // different identities.
    static const auto identity = Generate();
    return identity;
}

std::shared_ptr<tavrin::crypto::OpenSslSystemContext> DtlsTestIdentities::SystemContext() {
    // The lambda ties creation and InitializeSslEnvironment into one static initializer, so no
    // caller receives a context that has not been through initialization.
    static const auto context = [] {
        auto created = std::make_shared<tavrin::crypto::OpenSslSystemContext>();
        created->InitializeSslEnvironment();
        return created;
    }();
    return context;
}

DtlsFingerprint DtlsTestIdentities::FingerprintOf(const tavrin::crypto::ITlsCertificateAndRsaKey& identity) {
    const auto& digest = identity.GetCertificateMessageDigest();
    // The label is a constant, so the two parts agree only while the identity's certificate digest
    // is a SHA-256 one.
    return DtlsFingerprint{"sha-256", FingerprintVerifier::GenerateSdpFingerprintString(digest.data(), digest.size())};
}

}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
