#include "Common/Crypto/TlsCertificateAndRsaKey.h"
#include "Crypto/TlsContextFactory.h"

#include "Common/System/TavrinException.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/ScratchDirectory.h"
#include "TlsHandshakeProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace tavrin {
namespace crypto {
namespace {

using tavrin::test::ExternalProcess;
using tavrin::test::ScratchDirectory;

// Certificate and key values made by the openssl tool, independent of our generator.
class ToolCertificate : public ITlsCertificate {
public:
    // Nothing checks that the PEM text, the DER bytes and the digest belong together, which lets
    // tests combine a known digest with meaningless contents.
    ToolCertificate(std::string pem, std::string der, MessageDigestType digest)
        : pem_(std::move(pem)), der_(std::move(der)), digest_(digest) {}
    const std::string& GetPemEncodedString() const override { return pem_; }
    const unsigned char* GetDerEncodedBuffer(size_t* length) const override {
        *length = der_.size();
        // Points into the member string, so the bytes are valid only as long as this object lives.
        return reinterpret_cast<const unsigned char*>(der_.data());
    }
    MessageDigestType GetMessageDigestType() const override { return digest_; }

private:
    std::string pem_;
    std::string der_;
    MessageDigestType digest_;
};

class ToolKey : public IRsaKey {
public:
    explicit ToolKey(std::string pem) : pem_(std::move(pem)) {}
    const std::string& GetPemEncodedString() const override { return pem_; }
    // Gives null and leaves the length unset, so this class suits only code that reads the key as
    // PEM.
    const unsigned char* GetDerEncodedBuffer(size_t*) const override { return nullptr; }

private:
    std::string pem_;
};

// A certificate and key from one run of the tool, with the fingerprint that serves as the expected
// value for the pair's digest.
struct ToolIdentity {
    std::shared_ptr<const ITlsCertificate> certificate;
    std::shared_ptr<const IRsaKey> key;
    std::string fingerprint;  // "AB:CD:..." as the tool prints it
};

// The digest name goes to the tool with a dash in front, "sha256" as "-sha256", both to sign and
// to take the fingerprint. The digest type must name the same algorithm, since the pair chooses
// its digest by that type. Everything is read into memory, so the files are not needed after the
// return.
ToolIdentity MakeToolIdentity(const ScratchDirectory& directory, const std::string& digest,
                              MessageDigestType digestType) {
    const auto made = ExternalProcess::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                            directory.File("key.pem"), "-out", directory.File("cert.pem"), "-subj",
                                            "/CN=tool", "-days", "1", "-" + digest});
    EXPECT_EQ(made.exitCode, 0) << made.errors;
    const auto der = ExternalProcess::Run({"openssl", "x509", "-in", directory.File("cert.pem"), "-outform", "DER"});
    EXPECT_EQ(der.exitCode, 0) << der.errors;
    const auto fingerprint = ExternalProcess::Run(
        {"openssl", "x509", "-in", directory.File("cert.pem"), "-noout", "-fingerprint", "-" + digest});
    EXPECT_EQ(fingerprint.exitCode, 0) << fingerprint.errors;
    ToolIdentity identity;
    identity.certificate = std::make_shared<ToolCertificate>(directory.ReadFile("cert.pem"), der.output, digestType);
    identity.key = std::make_shared<ToolKey>(directory.ReadFile("key.pem"));
    const std::string& text = fingerprint.output;
    // Keeps what follows the equals sign and drops the trailing newline, leaving just the
    // colon-separated pairs.
    identity.fingerprint = text.substr(text.find('=') + 1);
    identity.fingerprint.erase(identity.fingerprint.find_last_not_of("\n") + 1);
    return identity;
}

// Brings a digest into the form in which the tool prints fingerprints, upper-case pairs with
// colons between them.
std::string AsFingerprint(const std::vector<unsigned char>& digest) {
    std::string text;
    for (const char c : test::ToHex(digest)) {
        // With its colon each pair takes three characters, so the length leaves a remainder of 2
        // just after a full pair. For "abcd" the text grows to "AB", gets its colon at length 2
        // and ends as "AB:CD". The colon is added only when another digit follows, so none trails.
        if (!text.empty() && text.size() % 3 == 2) {
            text += ':';
        }
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

TEST(TlsCertificateAndRsaKeyTest, DigestIsTheToolsFingerprintUnderTheSignatureDigest) {
    const auto calculator = std::make_shared<const MessageDigestCalculator>();
    // Two digests are tried to show that the fingerprint follows the certificate's signature
    // digest and is not fixed to SHA-256.
    for (const auto& digest :
         {std::make_pair("sha256", MessageDigestType::sha256), std::make_pair("sha1", MessageDigestType::sha1)}) {
        ScratchDirectory directory("tavrin-crypto");
        const ToolIdentity identity = MakeToolIdentity(directory, digest.first, digest.second);
        const TlsCertificateAndRsaKey pair(identity.certificate, identity.key, calculator);
        EXPECT_EQ(AsFingerprint(pair.GetCertificateMessageDigest()), identity.fingerprint) << digest.first;
        // The pair must hand back the very objects it was given, as comparing shared pointers
        // compares addresses.
        EXPECT_EQ(pair.GetTlsCertificate(), identity.certificate);
        EXPECT_EQ(pair.GetRsaKey(), identity.key);
    }
}

TEST(TlsCertificateAndRsaKeyTest, UnknownSignatureDigestFails) {
    const auto certificate = std::make_shared<ToolCertificate>("", "der", MessageDigestType::unknown);
    try {
        // The constructor itself must throw, so no pair with an unusable digest can come into
        // being.
        TlsCertificateAndRsaKey pair(certificate, std::make_shared<ToolKey>(""),
                                     std::make_shared<const MessageDigestCalculator>());
        ADD_FAILURE();
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Unknown digest type [unknown]"), std::string::npos);
    }
}

class TlsContextFactoryTest : public ::testing::Test {
protected:
    // Runs before each test, so each works with a newly made certificate and key.
    void SetUp() override {
        const ToolIdentity identity = MakeToolIdentity(directory_, "sha256", MessageDigestType::sha256);
        pair_ = std::make_shared<TlsCertificateAndRsaKey>(identity.certificate, identity.key,
                                                          std::make_shared<const MessageDigestCalculator>());
    }

    ScratchDirectory directory_{"tavrin-crypto"};
    std::shared_ptr<const ITlsCertificateAndRsaKey> pair_;
};

TEST_F(TlsContextFactoryTest, ServesTls12Only) {
    // An empty argument list leaves the client at its defaults and the server must still settle on
    // TLS 1.2. The two oldest versions get security level 0, because at a higher level the
    // client's own library may refuse them, and the refusal would then say nothing about the
    // server.
    const struct {
        std::vector<std::string> clientArguments;
        bool succeeds;
    } cases[] = {
        {{"-tls1_2"}, true},
        {{}, true},
        {{"-tls1_3"}, false},
        {{"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"}, false},
        {{"-tls1", "-cipher", "DEFAULT@SECLEVEL=0"}, false},
    };
    for (const auto& c : cases) {
        auto context = TlsContextFactory().CreateTlsContext(pair_);
        const auto outcome = test::RunTlsServerHandshake(context, c.clientArguments);
        // Calling front on an empty list is undefined, so the case without arguments needs its own
        // label.
        const std::string arguments = c.clientArguments.empty() ? "(none)" : c.clientArguments.front();
        EXPECT_EQ(outcome.serverSucceeded, c.succeeds) << arguments << ": " << outcome.serverError << "\n"
                                                       << outcome.clientOutput;
        if (c.succeeds) {
            EXPECT_NE(outcome.clientOutput.find("Protocol  : TLSv1.2"), std::string::npos) << outcome.clientOutput;
            EXPECT_NE(outcome.clientOutput.find("CN = tool"), std::string::npos) << outcome.clientOutput;
        }
    }
}

TEST_F(TlsContextFactoryTest, BrokenPemTextsAreReportedAndTheHandshakeFails) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // The digest type is a known one, so building the pair succeeds and the bad texts come to
    // light only when the context loads them. The certificate has a begin marker but no end, and
    // the key has no marker at all.
    const auto broken = std::make_shared<TlsCertificateAndRsaKey>(
        std::make_shared<ToolCertificate>("-----BEGIN CERTIFICATE-----\nbroken\n", "der", MessageDigestType::sha256),
        std::make_shared<ToolKey>("not a key"), std::make_shared<const MessageDigestCalculator>());
    tavrin::test::CapturingLogSink sink;
    auto context = TlsContextFactory().CreateTlsContext(broken);
    EXPECT_TRUE(sink.Contains("-- message="));
    EXPECT_TRUE(sink.Contains("] occurred on [TlsContextFactory] while [Loading TLS certificate]"));
    // Both messages are required, so a certificate that fails to load must not keep the key from
    // being tried.
    EXPECT_TRUE(sink.Contains("] occurred on [TlsContextFactory] while [Loading Rsa Private Key]"));
    // The factory still returns a context after the failed loads. The handshake then shows that it
    // cannot serve a client.
    const auto outcome = test::RunTlsServerHandshake(context, {"-tls1_2"});
    EXPECT_FALSE(outcome.serverSucceeded);
}

}  // namespace
}  // namespace crypto
}  // namespace tavrin
