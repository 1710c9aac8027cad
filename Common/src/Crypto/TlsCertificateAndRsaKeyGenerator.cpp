#include "Common/Crypto/TlsCertificateAndRsaKeyGenerator.h"

#include "Common/Crypto/TlsCertificateAndRsaKey.h"
#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <array>

namespace tavrin {
namespace crypto {
namespace {

using KeyPointer = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertificatePointer = std::unique_ptr<X509, decltype(&X509_free)>;

KeyPointer MakeKey() {
    KeyPointer key(nullptr, &EVP_PKEY_free);
    const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), &EVP_PKEY_CTX_free);
    const std::unique_ptr<BIGNUM, decltype(&BN_free)> exponent(BN_new(), &BN_free);
    if (!context || !exponent || BN_set_word(exponent.get(), TlsCertificateAndRsaKeyGenerator::kPublicExponent) != 1 ||
        EVP_PKEY_keygen_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), TlsCertificateAndRsaKeyGenerator::kRsaKeyBits) != 1 ||
        EVP_PKEY_CTX_set1_rsa_keygen_pubexp(context.get(), exponent.get()) != 1) {
        return key;
    }
    EVP_PKEY* generated = nullptr;
    if (EVP_PKEY_generate(context.get(), &generated) == 1) {
        key.reset(generated);
    }
    return key;
}

// 64 random bits with the top one set: a positive serial number of exactly 64 bits.
bool SetSerialNumber(X509* certificate) {
    std::array<unsigned char, TlsCertificateAndRsaKeyGenerator::kSerialNumberBytes> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        return false;
    }
    bytes[0] |= 0x80;
    const std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(
        BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr), &BN_free);
    return serial && BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate)) != nullptr;
}

CertificatePointer MakeCertificate(EVP_PKEY* key, const std::string& subjectName, std::time_t now) {
    CertificatePointer certificate(X509_new(), &X509_free);
    const std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)> name(X509_NAME_new(), &X509_NAME_free);
    if (!certificate || !name || X509_set_pubkey(certificate.get(), key) != 1 || !SetSerialNumber(certificate.get()) ||
        X509_set_version(certificate.get(), X509_VERSION_3) != 1 ||
        X509_NAME_add_entry_by_NID(name.get(), NID_commonName, MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(subjectName.c_str()), -1, -1, 0) != 1 ||
        X509_set_subject_name(certificate.get(), name.get()) != 1 ||
        X509_set_issuer_name(certificate.get(), name.get()) != 1 ||
        ASN1_TIME_set(X509_getm_notBefore(certificate.get()),
                      now + TlsCertificateAndRsaKeyGenerator::kNotBeforeOffsetSeconds) == nullptr ||
        ASN1_TIME_set(X509_getm_notAfter(certificate.get()),
                      now + TlsCertificateAndRsaKeyGenerator::kNotAfterOffsetSeconds) == nullptr ||
        X509_sign(certificate.get(), key, EVP_sha256()) <= 0) {
        certificate.reset();
    }
    return certificate;
}

}  // namespace

TlsCertificateAndRsaKeyGenerator::TlsCertificateAndRsaKeyGenerator(
    const std::shared_ptr<const MessageDigestCalculator>& messageDigestCalculator,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<std::minstd_rand>& subjectNameEngine,
    const std::shared_ptr<const OpenSslTlsCertificateAndRsaKeyUtilities>& utilities,
    const std::shared_ptr<logging::Logger>& logger)
    : messageDigestCalculator_(messageDigestCalculator),
      timeProvider_(timeProvider),
      subjectNameEngine_(subjectNameEngine),
      utilities_(utilities),
      logger_(logger) {}

TlsCertificateAndRsaKeyGenerator::TlsCertificateAndRsaKeyGenerator(
    const std::shared_ptr<const MessageDigestCalculator>& messageDigestCalculator,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const random::AlphaNumericRandomStringGenerator>& subjectNameGenerator,
    const std::shared_ptr<const OpenSslTlsCertificateAndRsaKeyUtilities>& utilities,
    const std::shared_ptr<logging::Logger>& logger)
    : messageDigestCalculator_(messageDigestCalculator),
      timeProvider_(timeProvider),
      subjectNameGenerator_(subjectNameGenerator),
      utilities_(utilities),
      logger_(logger) {}

std::shared_ptr<const ITlsCertificateAndRsaKey> TlsCertificateAndRsaKeyGenerator::GenerateTlsCertificateAndRsaKey()
    const {
    const auto start = timeProvider_->GetSteadyClockTimePoint();

    const KeyPointer key = MakeKey();
    std::shared_ptr<const IRsaKey> keyValue;
    TAVRIN_CHECK(key && utilities_->TryGetPrivateKeyPEM(key.get(), &keyValue), "Can't generate private key");

    const std::time_t now = timeProvider_->GetTime();
    const CertificatePointer certificate = MakeCertificate(key.get(), DrawSubjectName(), now);
    std::shared_ptr<const ITlsCertificate> certificateValue;
    TAVRIN_CHECK(certificate && utilities_->TryGetCertificatePEM(certificate.get(), &certificateValue),
                 "Can't generate private certificate");

    const auto end = timeProvider_->GetSteadyClockTimePoint();
    auto pair = std::make_shared<const TlsCertificateAndRsaKey>(certificateValue, keyValue, messageDigestCalculator_);
    TAVRIN_LOG(logger_, Info) << "Generated TLS Certificate and RSA Key in [" << (end - start).count() << "us"
                              << "]";
    return pair;
}

std::string TlsCertificateAndRsaKeyGenerator::DrawSubjectName() const {
    if (subjectNameGenerator_) {
        return subjectNameGenerator_->Generate(kSubjectNameLength);
    }
    static constexpr unsigned int kLastIndex = 61;
    std::uniform_int_distribution<unsigned int> distribution(0, kLastIndex);
    std::string name;
    for (int index = 0; index < kSubjectNameLength; ++index) {
        name += kSubjectNameAlphabet[distribution(*subjectNameEngine_)];
    }
    return name;
}

}  // namespace crypto
}  // namespace tavrin
