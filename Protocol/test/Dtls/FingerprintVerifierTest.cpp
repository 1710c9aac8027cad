/*
 * Checks how certificate fingerprints are compared with those of a session description. The
 * expected values are hashed with OpenSSL directly and only formatted by the verifier, whose
 * format the last test pins on its own. The peer check takes a list, ignores case, and looks at
 * session level only when the media has no fingerprint. The check of the local description is
 * stricter: one SHA-256 value, compared exactly. In both, a failure writes its reason and a
 * success leaves the string untouched.
 */
#include "Protocol/Dtls/FingerprintVerifier.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Dtls/MessageDigestTypeConverter.h"
#include "ProtocolTest/DtlsTestIdentities.h"
#include "ProtocolTest/FakeDtlsMediaDescription.h"

#include <boost/algorithm/string/case_conv.hpp>

#include <openssl/evp.h>

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {
namespace {

using tavrin::crypto::MessageDigestType;

// The fingerprint of a certificate under a digest, computed with the library directly.
std::string FingerprintUnder(const tavrin::crypto::ITlsCertificate& certificate, const EVP_MD* digest) {
    size_t length = 0;
    const unsigned char* der = certificate.GetDerEncodedBuffer(&length);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int outLength = 0;
    // EVP_Digest returns 1 on success and sets outLength to the digest's real size. EXPECT is used
    // because the ASSERT macros cannot return from a function that yields a value.
    EXPECT_EQ(EVP_Digest(der, length, out, &outLength, digest, nullptr), 1);
    // For SHA-256 the 32 bytes become 64 hex digits and 31 colons, 95 characters.
    return FingerprintVerifier::GenerateSdpFingerprintString(out, outLength);
}

class FingerprintVerifierTest : public ::testing::Test {
protected:
    // Builds a new remote description for each call, so no fingerprint carries over from one case
    // to the next.
    bool VerifyPeer(const std::vector<DtlsFingerprint>& media, const std::vector<DtlsFingerprint>& session,
                    std::string* reason) {
        const auto remote = std::make_shared<FakeDtlsMediaDescription>();
        remote->fingerprints = media;
        remote->sessionFingerprints = session;
        return verifier_.VerifyPeerFingerprint(remote, certificate_, calculator_, reason);
    }

    const FingerprintVerifier verifier_{};
    const std::shared_ptr<const tavrin::crypto::MessageDigestCalculator> calculator_ =
        std::make_shared<const tavrin::crypto::MessageDigestCalculator>();
    const std::shared_ptr<const tavrin::crypto::ITlsCertificate> certificate_ =
        DtlsTestIdentities::First()->GetTlsCertificate();
    // These values are computed from certificate_, which must stay declared above them.
    const std::string sha256_ = FingerprintUnder(*certificate_, EVP_sha256());
    const std::string sha384_ = FingerprintUnder(*certificate_, EVP_sha384());
    const std::string sha512_ = FingerprintUnder(*certificate_, EVP_sha512());
    const std::string sha1_ = FingerprintUnder(*certificate_, EVP_sha1());
    // The right form and hash but another certificate, so it can fail only in the comparison.
    const std::string other_ = FingerprintUnder(*DtlsTestIdentities::Second()->GetTlsCertificate(), EVP_sha256());
};

TEST_F(FingerprintVerifierTest, APeerPassesWithAnyListedFingerprintOfSha256OrStronger) {
    struct Case {
        const char* name;
        std::vector<DtlsFingerprint> media;
        std::vector<DtlsFingerprint> session;
        bool passes;
        // Compared only for cases that fail.
        std::string reason;
    };
    const std::string lower = boost::algorithm::to_lower_copy(sha256_);
    // The certificate is hashed with the function the entry names: a SHA-256 value listed as
    // sha-384 is therefore reported against sha384_. A weak or wrong entry does not spoil a list
    // that also holds a matching strong one. A wrong value at media level does, however, hide a
    // right one at session level.
    const std::vector<Case> cases = {
        {"sha-256 at media level", {{"sha-256", sha256_}}, {}, true, ""},
        {"sha-256 in lower case, token in upper case", {{"SHA-256", lower}}, {}, true, ""},
        {"sha-384", {{"sha-384", sha384_}}, {}, true, ""},
        {"sha-512", {{"sha-512", sha512_}}, {}, true, ""},
        {"session level when the media has none", {}, {{"sha-256", sha256_}}, true, ""},
        {"media level wins over session level",
         {{"sha-256", other_}},
         {{"sha-256", sha256_}},
         false,
         "Fingerprint from dtls handshake [" + sha256_ + "] does not match fingerprint in SDP [" + other_ + "]"},
        {"a second listed fingerprint matches", {{"sha-256", other_}, {"sha-256", sha256_}}, {}, true, ""},
        {"a weak one next to a strong one", {{"sha-1", sha1_}, {"sha-256", sha256_}}, {}, true, ""},
        {"sha-1 alone is refused",
         {{"sha-1", sha1_}},
         {},
         false,
         "Fingerprint has hash function [sha-1] that is not equal to the expected hash function [sha-256, sha-384 "
         "or sha-512]"},
        {"md2 as written",
         {{"md2", sha256_}},
         {},
         false,
         "Fingerprint has hash function [md2] that is not equal to the expected hash function [sha-256, sha-384 or "
         "sha-512]"},
        {"wrong hash function for the digest",
         {{"sha-384", sha256_}},
         {},
         false,
         "Fingerprint from dtls handshake [" + sha384_ + "] does not match fingerprint in SDP [" + sha256_ + "]"},
        {"none at all", {}, {}, false, "A fingerprint attribute was expected but not found"},
        {"one character short",
         {{"sha-256", sha256_.substr(1)}},
         {},
         false,
         "Fingerprint from dtls handshake [" + sha256_ + "] does not match fingerprint in SDP [" + sha256_.substr(1) +
             "]"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A marker value: if it is still there after a pass, the verifier did not write to the
        // string.
        std::string reason = "unchanged";
        EXPECT_EQ(VerifyPeer(testCase.media, testCase.session, &reason), testCase.passes);
        EXPECT_EQ(reason, testCase.passes ? "unchanged" : testCase.reason);
    }
}

TEST_F(FingerprintVerifierTest, APeerWithoutCertificateOrWithoutRemoteMediaFails) {
    std::string reason;
    // A null description is treated like one without fingerprints and gives the same reason.
    EXPECT_FALSE(verifier_.VerifyPeerFingerprint(nullptr, certificate_, calculator_, &reason));
    EXPECT_EQ(reason, "A fingerprint attribute was expected but not found");
    const auto remote = std::make_shared<FakeDtlsMediaDescription>();
    // A matching fingerprint is listed, so the missing certificate is the only thing left to fail
    // on.
    remote->fingerprints = {{"sha-256", sha256_}};
    EXPECT_FALSE(verifier_.VerifyPeerFingerprint(remote, nullptr, calculator_, &reason));
    EXPECT_EQ(reason, "The peer presented no certificate");
}

TEST_F(FingerprintVerifierTest, TheLocalFingerprintOfADescriptionIsComparedExactly) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const auto manager = std::make_shared<tavrin::crypto::TlsCertificateManager>();
    FakeDtlsSessionDescription description;
    // The deleter does nothing because the description lives on the stack. The test can then
    // change it between calls while the verifier sees the same object through this pointer.
    const auto shared =
        std::shared_ptr<const IDtlsSessionDescription>(&description, [](const IDtlsSessionDescription*) {});
    std::string reason;

    // Both the fingerprint and the certificate are missing here, and the reason names the
    // fingerprint: it is looked for first. Once it is listed, the missing certificate is reported.
    EXPECT_FALSE(verifier_.VerifyFingerprint(shared, manager, &reason));
    EXPECT_EQ(reason, "A fingerprint attribute was expected but not found");
    description.sessionFingerprints = {{"sha-256", sha256_}};
    EXPECT_FALSE(verifier_.VerifyFingerprint(shared, manager, &reason));
    EXPECT_EQ(reason, "A dtls certificate and key are not available");

    manager->SetTlsCertificateAndRsaKey(DtlsTestIdentities::First());
    // Still holds the text of the failure before; cleared so that an empty string proves the
    // success wrote nothing.
    reason.clear();
    EXPECT_TRUE(verifier_.VerifyFingerprint(shared, manager, &reason));
    EXPECT_TRUE(reason.empty());

    // The peer check accepts this lower-case value, the local check does not.
    const std::string lower = boost::algorithm::to_lower_copy(sha256_);
    description.sessionFingerprints = {{"sha-256", lower}};
    EXPECT_FALSE(verifier_.VerifyFingerprint(shared, manager, &reason));
    EXPECT_EQ(reason,
              "Fingerprint from dtls handshake [" + sha256_ + "] does not match fingerprint in SDP [" + lower + "]");
    description.sessionFingerprints = {{"sha-1", sha1_}};
    EXPECT_FALSE(verifier_.VerifyFingerprint(shared, manager, &reason));
    // The expected function is written [sha256] here, without the hyphen of the SDP token; the
    // comparison depends on that exact text.
    EXPECT_EQ(reason, "Fingerprint has hash function [sha-1] that is not equal to the expected hash function [sha256]");

    tavrin::test::CapturedWarnings warnings;
    // Both entries would match, but more than one is refused. The caller gets the same reason as
    // for none at all, and only the warning tells the two apart.
    description.sessionFingerprints = {{"sha-256", sha256_}, {"sha-256", sha256_}};
    EXPECT_FALSE(verifier_.VerifyFingerprint(shared, manager, &reason));
    EXPECT_EQ(reason, "A fingerprint attribute was expected but not found");
    EXPECT_TRUE(warnings.Contains("Cannot have more than 1 attribute line value of type [fingerprint]"));
}

TEST(MessageDigestTypeConverterTest, HashFunctionTokensInAnyCase) {
    // Case does not matter but spelling does: sha256 without its hyphen is unknown. An unsupported
    // name such as md2 yields the value unknown rather than an error.
    const std::pair<const char*, MessageDigestType> cases[] = {
        {"md5", MessageDigestType::md5},        {"SHA-1", MessageDigestType::sha1},
        {"sha-224", MessageDigestType::sha224}, {"Sha-256", MessageDigestType::sha256},
        {"sha-384", MessageDigestType::sha384}, {"sha-512", MessageDigestType::sha512},
        {"md2", MessageDigestType::unknown},    {"sha256", MessageDigestType::unknown},
        {"", MessageDigestType::unknown},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MessageDigestTypeConverter::HashFunctionToMessageDigestType(testCase.first), testCase.second)
            << testCase.first;
    }
    // A length of zero gives an empty text, and the null pointer is not read.
    EXPECT_EQ(FingerprintVerifier::GenerateSdpFingerprintString(nullptr, 0), "");
    // 0x0A shows the padding to two digits, 0xFF the upper case, and three bytes give two colons
    // with none at the end.
    const unsigned char bytes[] = {0x0A, 0xFF, 0x00};
    EXPECT_EQ(FingerprintVerifier::GenerateSdpFingerprintString(bytes, 3), "0A:FF:00");
}

}  // namespace
}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
