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
#include <openssl/pem.h>

#include <cctype>
#include <ctime>

#include <boost/regex.hpp>

namespace tavrin {
namespace crypto {
namespace {

using tavrin::test::ExternalProcess;
using tavrin::test::ScratchDirectory;

constexpr int64_t kNowSeconds = 1600000000;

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
    static void SetUpTestSuite() { identity_ = Generate(); }
    static void TearDownTestSuite() { identity_.reset(); }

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

std::shared_ptr<const ITlsCertificateAndRsaKey> TlsCertificateAndRsaKeyGeneratorTest::identity_;

TEST_F(TlsCertificateAndRsaKeyGeneratorTest, CertificateIsAsTheOpensslToolReadsIt) {
    const std::string text = Openssl({"x509", "-noout", "-text"}, CertificatePem());
    EXPECT_NE(text.find("Version: 3 (0x2)"), std::string::npos) << text;
    EXPECT_NE(text.find("Signature Algorithm: sha256WithRSAEncryption"), std::string::npos) << text;
    EXPECT_NE(text.find("Public-Key: (2048 bit)"), std::string::npos) << text;
    EXPECT_NE(text.find("Exponent: 65537 (0x10001)"), std::string::npos) << text;
    EXPECT_EQ(text.find("X509v3"), std::string::npos) << "no extensions: " << text;

    const std::string subject = Openssl({"x509", "-noout", "-subject", "-nameopt", "RFC2253"}, CertificatePem());
    const std::string issuer = Openssl({"x509", "-noout", "-issuer", "-nameopt", "RFC2253"}, CertificatePem());
    boost::smatch match;
    ASSERT_TRUE(boost::regex_match(subject, match, boost::regex("subject=CN=([0-9A-Za-z]{8})\n"))) << subject;
    EXPECT_EQ(issuer, "issuer=CN=" + match[1].str() + "\n");

    const std::string serial = Openssl({"x509", "-noout", "-serial"}, CertificatePem());
    ASSERT_TRUE(boost::regex_match(serial, boost::regex("serial=[89A-F][0-9A-F]{15}\n"))) << serial;

    EXPECT_EQ(
        Openssl({"x509", "-noout", "-startdate", "-enddate"}, CertificatePem()),
        "notBefore=" + OpensslDate(kNowSeconds - 86400) + "\nnotAfter=" + OpensslDate(kNowSeconds + 315360000) + "\n");

    // The signature verifies with the certificate's own key.
    directory_.WriteFile("cert.pem", CertificatePem());
    const auto verified =
        ExternalProcess::Run({"openssl", "verify", "-check_ss_sig", "-attime", std::to_string(kNowSeconds), "-CAfile",
                              directory_.File("cert.pem"), directory_.File("cert.pem")});
    EXPECT_EQ(verified.exitCode, 0) << verified.output << verified.errors;
    EXPECT_EQ(identity_->GetTlsCertificate()->GetMessageDigestType(), MessageDigestType::sha256);
}

TEST_F(TlsCertificateAndRsaKeyGeneratorTest, FingerprintAndFormsMatchTheTool) {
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
    EXPECT_EQ(KeyPem().rfind("-----END PRIVATE KEY-----\n"), KeyPem().size() - 26);
    EXPECT_EQ(CertificatePem().find('\0'), std::string::npos);
    EXPECT_EQ(Openssl({"x509", "-noout", "-pubkey"}, CertificatePem()), Openssl({"pkey", "-pubout"}, KeyPem()));

    EXPECT_THROW(identity_->GetRsaKey()->GetDerEncodedBuffer(&length), system::TavrinException);
}

TEST_F(TlsCertificateAndRsaKeyGeneratorTest, ServesTlsInTheServerRole) {
    auto context = TlsContextFactory().CreateTlsContext(identity_);
    const auto outcome = test::RunTlsServerHandshake(context, {"-tls1_2"});
    EXPECT_TRUE(outcome.serverSucceeded) << outcome.serverError << "\n" << outcome.clientOutput;
    EXPECT_NE(outcome.clientOutput.find("Protocol  : TLSv1.2"), std::string::npos) << outcome.clientOutput;
}

TEST_F(TlsCertificateAndRsaKeyGeneratorTest, ServesDtlsInTheServerRole) {
    const auto outcome = test::RunDtlsServerHandshake(CertificatePem(), KeyPem(), {"-dtls1_2"});
    EXPECT_TRUE(outcome.serverSucceeded) << outcome.serverError << "\n" << outcome.clientOutput;
    EXPECT_NE(outcome.clientOutput.find("Protocol  : DTLSv1.2"), std::string::npos) << outcome.clientOutput;
}

TEST(TlsCertificateAndRsaKeyGeneratorSeedTest, SubjectFollowsTheSeedAndSerialDoesNot) {
    tavrin::test::CapturingLogSink sink;
    const auto first = Generate(42);
    const auto second = Generate(42);
    const auto subjectAndSerial = [](const ITlsCertificateAndRsaKey& identity) {
        const auto result = ExternalProcess::Run({"openssl", "x509", "-noout", "-subject", "-serial"},
                                                 identity.GetTlsCertificate()->GetPemEncodedString());
        const std::string& text = result.output;
        return std::make_pair(text.substr(0, text.find('\n')), text.substr(text.find('\n') + 1));
    };
    EXPECT_EQ(subjectAndSerial(*first).first, subjectAndSerial(*second).first);
    EXPECT_NE(subjectAndSerial(*first).second, subjectAndSerial(*second).second);
    // The fake clock does not move: the generation reports 0 microseconds.
    EXPECT_TRUE(sink.Contains("Generated TLS Certificate and RSA Key in [0us]"));
}

}  // namespace
}  // namespace crypto
}  // namespace tavrin
