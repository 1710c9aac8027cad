#include "Common/Crypto/TlsCertificateAndRsaKeyGenerator.h"

#include "Common/Crypto/TlsCertificateAndRsaKey.h"
#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <array>
#include <utility>

namespace tavrin {
namespace crypto {
namespace {

using KeyPointer = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertificatePointer = std::unique_ptr<X509, decltype(&X509_free)>;

using RsaBignumPointer = std::unique_ptr<BIGNUM, decltype(&BN_clear_free)>;

// Each prime has half the modulus's bits, its top two set, so that their product has exactly all of them.
constexpr int kRsaPrimeBits = TlsCertificateAndRsaKeyGenerator::kRsaKeyBits / 2;
// The primes must differ within their top 100 bits, and the private exponent must have more bits than a prime.
constexpr int kRsaPrimeDistanceBits = kRsaPrimeBits - 100;
// The conditions fail rarely (p - 1 a multiple of the exponent: one draw in 65537; the others far less
// often); the bound only keeps a broken random source from looping for ever.
constexpr int kRsaDrawAttempts = 64;

RsaBignumPointer NewRsaSecret() {
    RsaBignumPointer number(BN_secure_new(), &BN_clear_free);
    if (number) {
        BN_set_flags(number.get(), BN_FLG_CONSTTIME);
    }
    return number;
}

// A prime from the library's sieved generator, confirmed by its full Miller-Rabin rounds, with p - 1 prime
// to the public exponent.
bool TryDrawRsaPrime(BIGNUM* prime, const BIGNUM* exponent, BIGNUM* scratch, BN_CTX* context) {
    for (int attempt = 0; attempt < kRsaDrawAttempts; ++attempt) {
        if (BN_generate_prime_ex2(prime, kRsaPrimeBits, 0, nullptr, nullptr, nullptr, context) != 1 ||
            BN_sub(scratch, prime, BN_value_one()) != 1 || BN_gcd(scratch, scratch, exponent, context) != 1) {
            return false;
        }
        if (BN_is_one(scratch)) {
            return true;
        }
    }
    return false;
}

// The key pair as the library takes it: modulus, exponents, primes and the CRT values.
KeyPointer ImportRsaKey(const BIGNUM* n, const BIGNUM* e, const BIGNUM* d, const BIGNUM* p, const BIGNUM* q,
                        const BIGNUM* dp, const BIGNUM* dq, const BIGNUM* qInverse) {
    KeyPointer key(nullptr, &EVP_PKEY_free);
    const std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> builder(OSSL_PARAM_BLD_new(),
                                                                                  &OSSL_PARAM_BLD_free);
    if (!builder || OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_D, d) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, p) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, q) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, dp) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, dq) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qInverse) != 1) {
        return key;
    }
    // The secret values sit in the library's secure part of the block, cleared when it is freed.
    const std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> parameters(OSSL_PARAM_BLD_to_param(builder.get()),
                                                                             &OSSL_PARAM_free);
    const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* imported = nullptr;
    if (parameters && context && EVP_PKEY_fromdata_init(context.get()) == 1 &&
        EVP_PKEY_fromdata(context.get(), &imported, EVP_PKEY_KEYPAIR, parameters.get()) == 1) {
        key.reset(imported);
    }
    return key;
}

// The library's own RSA generation follows the auxiliary-prime method, which tests its candidates one by one
// instead of sieving them: at 2048 bits it takes two to three times as long, and the first peer connection
// waits for the key. The pair is built here from two primes of the library's prime generator instead, under
// the conditions that method enforces (size, distance of the primes, size of the private exponent).
KeyPointer MakeKey() {
    const std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> context(BN_CTX_secure_new(), &BN_CTX_free);
    const RsaBignumPointer e(BN_new(), &BN_clear_free);
    const RsaBignumPointer n(BN_new(), &BN_clear_free);
    RsaBignumPointer p = NewRsaSecret();
    RsaBignumPointer q = NewRsaSecret();
    const RsaBignumPointer pMinusOne = NewRsaSecret();
    const RsaBignumPointer qMinusOne = NewRsaSecret();
    const RsaBignumPointer lambda = NewRsaSecret();
    const RsaBignumPointer d = NewRsaSecret();
    const RsaBignumPointer dp = NewRsaSecret();
    const RsaBignumPointer dq = NewRsaSecret();
    const RsaBignumPointer qInverse = NewRsaSecret();
    const RsaBignumPointer scratch = NewRsaSecret();
    if (!context || !e || !n || !p || !q || !pMinusOne || !qMinusOne || !lambda || !d || !dp || !dq || !qInverse ||
        !scratch || BN_set_word(e.get(), TlsCertificateAndRsaKeyGenerator::kPublicExponent) != 1) {
        return KeyPointer(nullptr, &EVP_PKEY_free);
    }
    for (int attempt = 0; attempt < kRsaDrawAttempts; ++attempt) {
        if (!TryDrawRsaPrime(p.get(), e.get(), scratch.get(), context.get()) ||
            !TryDrawRsaPrime(q.get(), e.get(), scratch.get(), context.get())) {
            break;
        }
        if (BN_cmp(p.get(), q.get()) < 0) {
            std::swap(p, q);
        }
        if (BN_sub(scratch.get(), p.get(), q.get()) != 1) {
            break;
        }
        if (BN_num_bits(scratch.get()) <= kRsaPrimeDistanceBits) {
            continue;
        }
        // d is the inverse of e modulo lcm(p - 1, q - 1).
        if (BN_mul(n.get(), p.get(), q.get(), context.get()) != 1 ||
            BN_sub(pMinusOne.get(), p.get(), BN_value_one()) != 1 ||
            BN_sub(qMinusOne.get(), q.get(), BN_value_one()) != 1 ||
            BN_gcd(scratch.get(), pMinusOne.get(), qMinusOne.get(), context.get()) != 1 ||
            BN_mul(dp.get(), pMinusOne.get(), qMinusOne.get(), context.get()) != 1 ||
            BN_div(lambda.get(), nullptr, dp.get(), scratch.get(), context.get()) != 1 ||
            BN_mod_inverse(d.get(), e.get(), lambda.get(), context.get()) == nullptr) {
            break;
        }
        if (BN_num_bits(n.get()) != TlsCertificateAndRsaKeyGenerator::kRsaKeyBits ||
            BN_num_bits(d.get()) <= kRsaPrimeBits) {
            continue;
        }
        if (BN_mod(dp.get(), d.get(), pMinusOne.get(), context.get()) != 1 ||
            BN_mod(dq.get(), d.get(), qMinusOne.get(), context.get()) != 1 ||
            BN_mod_inverse(qInverse.get(), q.get(), p.get(), context.get()) == nullptr) {
            break;
        }
        return ImportRsaKey(n.get(), e.get(), d.get(), p.get(), q.get(), dp.get(), dq.get(), qInverse.get());
    }
    return KeyPointer(nullptr, &EVP_PKEY_free);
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
        X509_sign(certificate.get(), key, EVP_sha256()) <= 0 ||
        // The signature checked with the public half: the key pair is consistent.
        X509_verify(certificate.get(), key) != 1) {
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
