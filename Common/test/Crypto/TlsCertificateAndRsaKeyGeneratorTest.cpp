/*
 * Generates TLS identities with a fixed clock and a chosen random seed, then has the openssl tool
 * judge them. Generate wires the generator to its collaborators and returns a certificate with its
 * key. One such identity is shared by the fixture's tests, which check its fields, dates,
 * fingerprint and encodings and use it in real TLS and DTLS handshakes. Further identities are
 * made where several keys are compared, to show that their primes do not repeat, and where two
 * runs with one seed show which parts follow the seed.
 */
#include "Common/Crypto/TlsCertificateAndRsaKeyGenerator.h"
#include "Crypto/TlsContextFactory.h"

#include "Common/System/TavrinException.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "TlsHandshakeProbe.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cctype>
#include <ctime>
#include <memory>
#include <set>

#include <boost/regex.hpp>

namespace tavrin {
namespace crypto {
namespace {

using tavrin::test::ExternalProcess;
using tavrin::test::ScratchDirectory;

// The moment the fake clock shows, in seconds since the epoch: 13 September 2020, 12:26:40 UTC.
// The validity dates are computed from it, so they are the same on every run.
constexpr int64_t kNowSeconds = 1600000000;

// The clock is given the wall time in microseconds, hence the factor of 1000000: 1600000000
// seconds become 1600000000000000, which needs the 64-bit type. The default seed serves the shared
// identity.
std::shared_ptr<const ITlsCertificateAndRsaKey> Generate(uint32_t seed = 1234) {
    const auto factory = std::make_shared<const memory::BufferFactory>();
    TlsCertificateAndRsaKeyGenerator generator(
        std::make_shared<const MessageDigestCalculator>(),
        std::make_shared<tavrin::test::SettableTimeProvider>(5000000, kNowSeconds * 1000000),
        std::make_shared<std::minstd_rand>(seed),
        std::make_shared<const OpenSslTlsCertificateAndRsaKeyUtilities>(factory),
        std::make_shared<logging::Logger>("TlsCertificateAndRsaKeyGenerator", boost::none, false));
    return generator.GenerateTlsCertificateAndRsaKey();
}

// Formats a time as the openssl tool prints validity dates. The %e pads a one-digit day with a
// space, as the tool does, and gmtime_r keeps the result independent of the machine's time zone.
// For 1600000000 the text is "Sep 13 12:26:40 2020 GMT".
std::string OpensslDate(int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[64];
    std::strftime(text, sizeof(text), "%b %e %H:%M:%S %Y GMT", &parts);
    return text;
}

class TlsCertificateAndRsaKeyGeneratorTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the key is generated a single time. The
    // tests may share it because they only read it.
    static void SetUpTestSuite() { identity_ = Generate(); }
    static void TearDownTestSuite() { identity_.reset(); }

    // Takes the arguments without the program name and passes the input to the tool, which reads
    // it when no -in option is given. A non-zero exit code fails the test but does not end it.
    std::string Openssl(const std::vector<std::string>& arguments, const std::string& input = "") {
        std::vector<std::string> command = {"openssl"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto result = ExternalProcess::Run(command, input);
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        return result.output;
    }

    const std::string& CertificatePem() const { return identity_->GetTlsCertificate()->GetPemEncodedString(); }
    const std::string& KeyPem() const { return identity_->GetRsaKey()->GetPemEncodedString(); }

    static std::shared_ptr<const ITlsCertificateAndRsaKey> identity_;
    ScratchDirectory directory_{"tavrin-crypto"};
};

// Null until SetUpTestSuite has run, so nothing may read it during static initialisation.
std::shared_ptr<const ITlsCertificateAndRsaKey> TlsCertificateAndRsaKeyGeneratorTest::identity_;

TEST_F(TlsCertificateAndRsaKeyGeneratorTest, CertificateIsAsTheOpensslToolReadsIt) {
    const std::string text = Openssl({"x509", "-noout", "-text"}, CertificatePem());
    EXPECT_NE(text.find("Version: 3 (0x2)"), std::string::npos) << text;
    EXPECT_NE(text.find("Signature Algorithm: sha256WithRSAEncryption"), std::string::npos) << text;
    EXPECT_NE(text.find("Public-Key: (2048 bit)"), std::string::npos) << text;
    EXPECT_NE(text.find("Exponent: 65537 (0x10001)"), std::string::npos) << text;
    // The tool prints this word in front of extension names, so its absence shows that the
    // certificate has none.
    EXPECT_EQ(text.find("X509v3"), std::string::npos) << "no extensions: " << text;

    const std::string subject = Openssl({"x509", "-noout", "-subject", "-nameopt", "RFC2253"}, CertificatePem());
    const std::string issuer = Openssl({"x509", "-noout", "-issuer", "-nameopt", "RFC2253"}, CertificatePem());
    boost::smatch match;
    // The RFC2253 option fixes the name format, without spaces around the equals sign. regex_match
    // must cover the whole text, so "subject=CN=Ab3dE9xZ" and its newline pass, while a ninth
    // character or a second name part fails. The match refers into subject, which therefore has to
    // stay alive for the next check.
    ASSERT_TRUE(boost::regex_match(subject, match, boost::regex("subject=CN=([0-9A-Za-z]{8})\n"))) << subject;
    // Issuer and subject must be the same name, as befits a self-signed certificate.
    EXPECT_EQ(issuer, "issuer=CN=" + match[1].str() + "\n");

    const std::string serial = Openssl({"x509", "-noout", "-serial"}, CertificatePem());
    // Sixteen hex digits are eight bytes, and a first digit from 8 to F means that the top bit is
    // set. The serial therefore always prints at full length, with no leading zeros lost.
    ASSERT_TRUE(boost::regex_match(serial, boost::regex("serial=[89A-F][0-9A-F]{15}\n"))) << serial;

    // Validity starts one day (86400 seconds) before the clock and ends 3650 days (315360000
    // seconds) after it. With the fixed clock that is from 12 September 2020 to 11 September 2030,
    // both at 12:26:40.
    EXPECT_EQ(
        Openssl({"x509", "-noout", "-startdate", "-enddate"}, CertificatePem()),
        "notBefore=" + OpensslDate(kNowSeconds - 86400) + "\nnotAfter=" + OpensslDate(kNowSeconds + 315360000) + "\n");

    // The signature verifies with the certificate's own key.
    directory_.WriteFile("cert.pem", CertificatePem());
    // The file serves as both the trusted root and the certificate to verify. The tool skips the
    // signature of a self-signed root unless -check_ss_sig is given, and -attime makes it judge
    // the dates by the fake clock instead of today's.
    const auto verified =
        ExternalProcess::Run({"openssl", "verify", "-check_ss_sig", "-attime", std::to_string(kNowSeconds), "-CAfile",
                              directory_.File("cert.pem"), directory_.File("cert.pem")});
    EXPECT_EQ(verified.exitCode, 0) << verified.output << verified.errors;
    EXPECT_EQ(identity_->GetTlsCertificate()->GetMessageDigestType(), MessageDigestType::sha256);
}

TEST_F(TlsCertificateAndRsaKeyGeneratorTest, FingerprintAndFormsMatchTheTool) {
    // The tool prints a label, an equals sign and colon-separated upper-case pairs. The next steps
    // cut the label, the colons and the final newline and lower the case, so "...=AB:CD" becomes
    // "abcd", the form ToHex gives.
    std::string fingerprint = Openssl({"x509", "-noout", "-fingerprint", "-sha256"}, CertificatePem());
    fingerprint = fingerprint.substr(fingerprint.find('=') + 1);
    fingerprint.erase(std::remove(fingerprint.begin(), fingerprint.end(), ':'), fingerprint.end());
    fingerprint.erase(fingerprint.find_last_not_of('\n') + 1);
    std::transform(fingerprint.begin(), fingerprint.end(), fingerprint.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(test::ToHex(identity_->GetCertificateMessageDigest()), fingerprint);
    EXPECT_EQ(identity_->GetCertificateMessageDigest().size(), 32u);

    size_t length = 0;
    const unsigned char* der = identity_->GetTlsCertificate()->GetDerEncodedBuffer(&length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(der), length),
              Openssl({"x509", "-outform", "DER"}, CertificatePem()));

    // PEM texts end with their marker line, with no zero byte after it.
    EXPECT_EQ(CertificatePem().rfind("-----END CERTIFICATE-----\n"), CertificatePem().size() - 26);
    // The marker line with its newline is 26 characters long, so it must start 26 before the end.
    // The heading "PRIVATE KEY" without "RSA" is that of the PKCS#8 form.
    EXPECT_EQ(KeyPem().rfind("-----END PRIVATE KEY-----\n"), KeyPem().size() - 26);
    EXPECT_EQ(CertificatePem().find('\0'), std::string::npos);
    // Ties the two halves together: the public key in the certificate must equal the one derived
    // from the private key.
    EXPECT_EQ(Openssl({"x509", "-noout", "-pubkey"}, CertificatePem()), Openssl({"pkey", "-pubout"}, KeyPem()));

    // The generated key value offers PEM only, in contrast to the certificate, which offers both
    // forms.
    EXPECT_THROW(identity_->GetRsaKey()->GetDerEncodedBuffer(&length), system::TavrinException);
}

TEST_F(TlsCertificateAndRsaKeyGeneratorTest, ServesTlsInTheServerRole) {
    auto context = TlsContextFactory().CreateTlsContext(identity_);
    // The client is limited to TLS 1.2, so success shows that the context can present this
    // certificate and sign with its key.
    const auto outcome = test::RunTlsServerHandshake(context, {"-tls1_2"});
    EXPECT_TRUE(outcome.serverSucceeded) << outcome.serverError << "\n" << outcome.clientOutput;
    EXPECT_NE(outcome.clientOutput.find("Protocol  : TLSv1.2"), std::string::npos) << outcome.clientOutput;
}

TEST_F(TlsCertificateAndRsaKeyGeneratorTest, ServesDtlsInTheServerRole) {
    // Passes the PEM texts straight to the probe, which builds its own DTLS context, so
    // TlsContextFactory plays no part here.
    const auto outcome = test::RunDtlsServerHandshake(CertificatePem(), KeyPem(), {"-dtls1_2"});
    EXPECT_TRUE(outcome.serverSucceeded) << outcome.serverError << "\n" << outcome.clientOutput;
    EXPECT_NE(outcome.clientOutput.find("Protocol  : DTLSv1.2"), std::string::npos) << outcome.clientOutput;
}

// The parts of a private key as the TLS library reads them back from its PEM text.
struct RsaKeyParts {
    // All four start as null and stay so if a part cannot be read, which lets the caller test for
    // completeness. They are the modulus, the private exponent and the two prime factors.
    std::unique_ptr<BIGNUM, decltype(&BN_free)> n{nullptr, &BN_free};
    std::unique_ptr<BIGNUM, decltype(&BN_free)> d{nullptr, &BN_free};
    std::unique_ptr<BIGNUM, decltype(&BN_free)> p{nullptr, &BN_free};
    std::unique_ptr<BIGNUM, decltype(&BN_free)> q{nullptr, &BN_free};
};

// An unreadable key records a test failure and returns the parts still null instead of throwing.
RsaKeyParts ReadRsaKeyParts(const std::string& pem) {
    RsaKeyParts parts;
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                        &BIO_free);
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    if (!key) {
        ADD_FAILURE() << "unreadable key: " << pem;
        return parts;
    }
    const std::pair<const char*, std::unique_ptr<BIGNUM, decltype(&BN_free)>*> fields[] = {
        {OSSL_PKEY_PARAM_RSA_N, &parts.n},
        {OSSL_PKEY_PARAM_RSA_D, &parts.d},
        {OSSL_PKEY_PARAM_RSA_FACTOR1, &parts.p},
        {OSSL_PKEY_PARAM_RSA_FACTOR2, &parts.q}};
    for (const auto& [name, field] : fields) {
        // Starting from null makes the library allocate the number. The caller then owns it, and
        // the reset hands it to the field's deleter.
        BIGNUM* value = nullptr;
        EXPECT_EQ(EVP_PKEY_get_bn_param(key.get(), name, &value), 1) << name;
        field->reset(value);
    }
    return parts;
}

// Each key passes the tool's full check (primes, exponents and CRT values consistent), is made of two
// primes of 1024 bits, far apart, with a private exponent above half the modulus, and shares no prime with
// any other key.
TEST_F(TlsCertificateAndRsaKeyGeneratorTest, EveryKeyIsASoundPairOfFreshPrimes) {
    constexpr int kKeys = 6;
    // Lives across all rounds, so a prime is compared with those of every earlier key and not just
    // with its partner.
    std::set<std::string> primes;
    for (int index = 0; index < kKeys; ++index) {
        SCOPED_TRACE("key " + std::to_string(index));
        // The engine turns seed 0 into the state that seed 1 gives, so the first two keys start
        // from the same sequence. Their primes must differ all the same.
        const auto identity = Generate(static_cast<uint32_t>(index));
        const std::string& pem = identity->GetRsaKey()->GetPemEncodedString();
        const auto checked = ExternalProcess::Run({"openssl", "rsa", "-check", "-noout"}, pem);
        EXPECT_EQ(checked.exitCode, 0) << checked.output << checked.errors;
        EXPECT_NE(checked.output.find("RSA key ok"), std::string::npos) << checked.output << checked.errors;

        const RsaKeyParts parts = ReadRsaKeyParts(pem);
        // Stops the test before the null parts of an unreadable key are used below.
        ASSERT_TRUE(parts.n && parts.d && parts.p && parts.q);
        EXPECT_EQ(BN_num_bits(parts.n.get()), 2048);
        EXPECT_EQ(BN_num_bits(parts.p.get()), 1024);
        EXPECT_EQ(BN_num_bits(parts.q.get()), 1024);
        EXPECT_GT(BN_num_bits(parts.d.get()), 1024);
        const std::unique_ptr<BIGNUM, decltype(&BN_free)> distance(BN_new(), &BN_free);
        // The difference may be negative, but BN_num_bits counts the bits of its magnitude, so it
        // does not matter which prime is larger.
        ASSERT_EQ(BN_sub(distance.get(), parts.p.get(), parts.q.get()), 1);
        // More than 924 bits means that the primes lie at least 2^924 apart. Close primes would
        // make the modulus easy to factor.
        EXPECT_GT(BN_num_bits(distance.get()), 1024 - 100);
        for (const BIGNUM* prime : {parts.p.get(), parts.q.get()}) {
            // The hex text is allocated by the library and must be released by it. OPENSSL_free is
            // a macro, so it needs a lambda to act as the deleter.
            const std::unique_ptr<char, void (*)(char*)> hex(BN_bn2hex(prime), [](char* text) { OPENSSL_free(text); });
            // The insert reports false when the text is already in the set, which also catches a
            // key whose two primes are equal.
            EXPECT_TRUE(primes.insert(hex.get()).second) << "a prime came back: " << hex.get();
        }
        // The certificate carries this key's public half.
        EXPECT_EQ(Openssl({"x509", "-noout", "-modulus"}, identity->GetTlsCertificate()->GetPemEncodedString()),
                  Openssl({"rsa", "-noout", "-modulus"}, pem));
    }
}

TEST(TlsCertificateAndRsaKeyGeneratorSeedTest, SubjectFollowsTheSeedAndSerialDoesNot) {
    // Has to exist before Generate runs to capture the log line checked at the end.
    tavrin::test::CapturingLogSink sink;
    const auto first = Generate(42);
    const auto second = Generate(42);
    // The tool prints the subject on the first line and the serial on the second. Splitting at the
    // first newline gives the pair, with the serial keeping its own newline.
    const auto subjectAndSerial = [](const ITlsCertificateAndRsaKey& identity) {
        const auto result = ExternalProcess::Run({"openssl", "x509", "-noout", "-subject", "-serial"},
                                                 identity.GetTlsCertificate()->GetPemEncodedString());
        const std::string& text = result.output;
        return std::make_pair(text.substr(0, text.find('\n')), text.substr(text.find('\n') + 1));
    };
    EXPECT_EQ(subjectAndSerial(*first).first, subjectAndSerial(*second).first);
    // Equal seeds must still give different serials, so the serial cannot come from the seeded
    // engine alone.
    EXPECT_NE(subjectAndSerial(*first).second, subjectAndSerial(*second).second);
    // The fake clock does not move: the generation reports 0 microseconds.
    EXPECT_TRUE(sink.Contains("Generated TLS Certificate and RSA Key in [0us]"));
}

}  // namespace
}  // namespace crypto
}  // namespace tavrin
