/*
 * Checks the OpenSSL helper class against the openssl command-line tool, which makes the
 * certificates and keys and gives the expected encodings. The fixture runs the tool in a scratch
 * directory, parses the PEM files it leaves there into X509 and EVP_PKEY objects, and hands those
 * to the helper under test. The helper's answers are then compared with the tool's files or with a
 * second run of the tool. Two further tests need no tool: one passes null objects and looks at the
 * outputs and the log, the other checks that the value classes hand out shared DER bytes instead
 * of copies.
 */
#include "Common/Crypto/OpenSslTlsCertificateAndRsaKeyUtilities.h"
#include "Common/Memory/Buffer.h"
#include "Crypto/DerEncodedRsaKey.h"
#include "Crypto/DerEncodedTlsCertificate.h"
#include "Crypto/PemEncodedTlsCertificate.h"

#include "Common/System/TavrinException.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"

#include <gtest/gtest.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>

namespace tavrin {
namespace crypto {
namespace {

using tavrin::test::ExternalProcess;
using tavrin::test::ScratchDirectory;

using CertificatePointer = std::unique_ptr<X509, decltype(&X509_free)>;
using KeyPointer = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Pins the numeric values of these identifiers at compile time. A build against OpenSSL headers
// that number them differently stops here, so code that relies on the numbers cannot drift
// unnoticed.
static_assert(NID_md5WithRSAEncryption == 8 && NID_md5WithRSA == 104 && NID_sha1WithRSAEncryption == 65 &&
                  NID_dsaWithSHA1_2 == 70 && NID_dsaWithSHA1 == 113 && NID_sha1WithRSA == 115 &&
                  NID_ecdsa_with_SHA1 == 416 && NID_sha224WithRSAEncryption == 671 && NID_ecdsa_with_SHA224 == 793 &&
                  NID_dsa_with_SHA224 == 802 && NID_sha256WithRSAEncryption == 668 && NID_ecdsa_with_SHA256 == 794 &&
                  NID_dsa_with_SHA256 == 803 && NID_sha384WithRSAEncryption == 669 && NID_ecdsa_with_SHA384 == 795 &&
                  NID_sha512WithRSAEncryption == 670 && NID_ecdsa_with_SHA512 == 796,
              "the library's identifiers of the signature algorithms");

// Each test gets its own scratch directory and helper instance. MakeWithTool writes the same two
// file names on each call, so k.pem and c.pem hold the result of the latest call in the test.
class OpenSslTlsCertificateAndRsaKeyUtilitiesTest : public ::testing::Test {
protected:
    // A certificate and key made by the openssl tool with the given key and digest options.
    std::pair<CertificatePointer, KeyPointer> MakeWithTool(const std::vector<std::string>& keyOptions) {
        // With -x509 the tool writes a self-signed certificate instead of a request, and -nodes
        // leaves the key unencrypted, so ReadKey can parse it without a password.
        std::vector<std::string> command = {"openssl", "req",
                                            "-x509",   "-nodes",
                                            "-keyout", directory_.File("k.pem"),
                                            "-out",    directory_.File("c.pem"),
                                            "-subj",   "/CN=tool",
                                            "-days",   "1"};
        // The caller's options must include -newkey, since the fixed part of the command names no
        // key to use.
        command.insert(command.end(), keyOptions.begin(), keyOptions.end());
        const auto result = ExternalProcess::Run(command);
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        // The exit code check above does not stop the test. After a failed run the pointers may be
        // null, so callers that use them need to check.
        return {ReadCertificate(directory_.ReadFile("c.pem")), ReadKey(directory_.ReadFile("k.pem"))};
    }

    // Gives a null pointer if the text holds no readable certificate. The memory BIO reads
    // straight from the string without copying it, so the string has to outlive the BIO, which it
    // does as both end with this call.
    static CertificatePointer ReadCertificate(const std::string& pem) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                      &BIO_free);
        return CertificatePointer(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), &X509_free);
    }

    // Works like ReadCertificate and gives null for an unreadable key. No password callback is
    // passed, so an encrypted key would make OpenSSL fall back to its default prompt.
    static KeyPointer ReadKey(const std::string& pem) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                      &BIO_free);
        return KeyPointer(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    }

    // Feeds the input to the command and returns what it printed. A non-zero exit code marks the
    // test as failed, but the output is still returned.
    std::string Tool(const std::vector<std::string>& command, const std::string& input) {
        const auto result = ExternalProcess::Run(command, input);
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        return result.output;
    }

    // Builds the string from pointer and length because DER is binary and can contain zero bytes,
    // at which a plain C string conversion would stop.
    static std::string Der(const IRsaKey& key) {
        size_t length = 0;
        const unsigned char* bytes = key.GetDerEncodedBuffer(&length);
        return std::string(reinterpret_cast<const char*>(bytes), length);
    }

    ScratchDirectory directory_{"tavrin-crypto"};
    OpenSslTlsCertificateAndRsaKeyUtilities utilities_{std::make_shared<const memory::BufferFactory>()};
};

TEST_F(OpenSslTlsCertificateAndRsaKeyUtilitiesTest, SignatureDigestsOfToolCertificates) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // The flag known says whether the helper is expected to name the digest. Ed25519 signatures
    // have no separately chosen digest, and an RSA-PSS signature keeps its digest in the algorithm
    // parameters, so its identifier alone does not tell it, even though that case passes -sha256.
    const struct {
        std::vector<std::string> options;
        bool known;
        MessageDigestType digest;
    } cases[] = {
        {{"-newkey", "rsa:2048", "-sha256"}, true, MessageDigestType::sha256},
        {{"-newkey", "rsa:2048", "-sha1"}, true, MessageDigestType::sha1},
        {{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-sha384"}, true, MessageDigestType::sha384},
        {{"-newkey", "ed25519"}, false, MessageDigestType::unknown},
        {{"-newkey", "rsa:2048", "-sha256", "-sigopt", "rsa_padding_mode:pss"}, false, MessageDigestType::unknown},
    };
    for (const auto& c : cases) {
        auto made = MakeWithTool(c.options);
        ASSERT_TRUE(made.first);
        // Starts at md5, a value that no case expects, so both a missed write on success and a
        // stray write on failure show up.
        MessageDigestType digest = MessageDigestType::md5;
        std::shared_ptr<const ITlsCertificate> der;
        std::shared_ptr<const ITlsCertificate> pem;
        // The failure message prints options[1], the kind of key, for example "rsa:2048" or
        // "ed25519".
        EXPECT_EQ(utilities_.TryGetSignatureDigestAlgorithm(made.first.get(), &digest), c.known) << c.options[1];
        // A certificate whose digest is unknown must be refused by both conversions too, since the
        // values they produce carry a digest type.
        EXPECT_EQ(utilities_.TryGetCertificate(made.first.get(), &der), c.known);
        EXPECT_EQ(utilities_.TryGetCertificatePEM(made.first.get(), &pem), c.known);
        // On refusal the outputs keep what they held before the call: md5 and two null pointers.
        if (!c.known) {
            EXPECT_EQ(digest, MessageDigestType::md5) << "untouched";
            EXPECT_FALSE(der);
            EXPECT_FALSE(pem);
            continue;
        }
        EXPECT_EQ(digest, c.digest);
        // c.pem still belongs to the current case here, because MakeWithTool overwrites it only in
        // the next round.
        const std::string toolDer = Tool({"openssl", "x509", "-outform", "DER"}, directory_.ReadFile("c.pem"));
        size_t length = 0;
        const unsigned char* bytes = der->GetDerEncodedBuffer(&length);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), toolDer);
        EXPECT_EQ(der->GetMessageDigestType(), c.digest);
        // Compared byte for byte, so line breaks and the end of the PEM text must match the tool's
        // as well.
        EXPECT_EQ(pem->GetPemEncodedString(), directory_.ReadFile("c.pem"));
        // A value made by TryGetCertificate holds DER bytes only, and asking it for PEM throws
        // instead of returning an empty text.
        EXPECT_THROW(der->GetPemEncodedString(), system::TavrinException);
    }
}

TEST_F(OpenSslTlsCertificateAndRsaKeyUtilitiesTest, KeysGiveTheirPublicPartAsDerAndPrivatePartAsPem) {
    auto made = MakeWithTool({"-newkey", "rsa:2048"});
    std::shared_ptr<const IRsaKey> publicPart;
    ASSERT_TRUE(utilities_.TryGetPrivateKey(made.second.get(), &publicPart));
    // Although the call is named for the private key, the DER bytes it yields are the public key,
    // in the same structure that "pkey -pubout" writes.
    EXPECT_EQ(Der(*publicPart), Tool({"openssl", "pkey", "-pubout", "-outform", "DER"}, directory_.ReadFile("k.pem")));
    EXPECT_THROW(publicPart->GetPemEncodedString(), system::TavrinException);

    // The same key read again has the same public part.
    KeyPointer again = ReadKey(directory_.ReadFile("k.pem"));
    std::shared_ptr<const IRsaKey> againPublicPart;
    ASSERT_TRUE(utilities_.TryGetPrivateKey(again.get(), &againPublicPart));
    EXPECT_EQ(Der(*againPublicPart), Der(*publicPart));

    std::string pem;
    ASSERT_TRUE(utilities_.TryPrivateKeyToPEMString(made.second.get(), &pem));
    // Both private key texts are reduced to their public half before the comparison, so the test
    // holds even if the helper and the tool write the private key differently.
    EXPECT_EQ(Tool({"openssl", "pkey", "-pubout"}, pem),
              Tool({"openssl", "pkey", "-pubout"}, directory_.ReadFile("k.pem")));
}

TEST_F(OpenSslTlsCertificateAndRsaKeyUtilitiesTest, NullObjectsAreReportedAndLeaveOutputsUntouched) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::CapturingLogSink sink;
    // A non-null starting value lets the test tell an untouched output from one that was cleared.
    // With a null start the two would look the same.
    const auto sentinelCertificate = std::make_shared<const DerEncodedTlsCertificate>(
        std::make_shared<const memory::DirectPointer>(), MessageDigestType::sha1);
    std::shared_ptr<const ITlsCertificate> certificate = sentinelCertificate;
    std::shared_ptr<const IRsaKey> key;
    std::shared_ptr<const memory::DirectPointer> der;
    std::string pem = "untouched";
    MessageDigestType digest = MessageDigestType::sha512;
    EXPECT_FALSE(utilities_.TryGetDerEncodedCertificateData(nullptr, &der));
    EXPECT_FALSE(utilities_.TryGetSignatureDigestAlgorithm(nullptr, &digest));
    EXPECT_FALSE(utilities_.TryGetCertificate(nullptr, &certificate));
    // The same variable goes through both certificate calls, so the one comparison with the
    // sentinel further down covers both.
    EXPECT_FALSE(utilities_.TryGetCertificatePEM(nullptr, &certificate));
    EXPECT_FALSE(utilities_.TryPrivateKeyToPEMString(nullptr, &pem));
    EXPECT_FALSE(utilities_.TryGetPrivateKeyPEM(nullptr, &key));
    EXPECT_FALSE(utilities_.TryGetPrivateKey(nullptr, &key));
    // Compares the pointers themselves, so even an equal certificate in a new object would fail.
    EXPECT_EQ(certificate, sentinelCertificate);
    EXPECT_FALSE(key);
    EXPECT_FALSE(der);
    EXPECT_EQ(pem, "untouched");
    EXPECT_EQ(digest, MessageDigestType::sha512);
    EXPECT_TRUE(sink.Contains("OpenSsl Error: get certificate returned NULL"));
    EXPECT_TRUE(sink.Contains("OpenSsl Error: get key returned NULL"));
}

TEST_F(OpenSslTlsCertificateAndRsaKeyUtilitiesTest, ValuesShareTheirDerBytes) {
    const auto factory = std::make_shared<const memory::BufferFactory>();
    // The buffer's contents are never set or read here. Only addresses and lengths matter to this
    // test.
    const auto buffer = factory->CreateBuffer(4, 4);
    const auto pointer = buffer->GetDirectPointer(0, 4);
    const DerEncodedTlsCertificate derOnly(pointer, MessageDigestType::sha256);
    const PemEncodedTlsCertificate both("pem text", pointer, MessageDigestType::sha256);
    const DerEncodedRsaKey key(pointer);
    size_t first = 0;
    size_t second = 0;
    size_t third = 0;
    // Comparing pointers to unsigned char compares addresses, so equality proves that both values
    // refer to the same memory. The calls also fill in the lengths, which is why those are checked
    // afterwards.
    EXPECT_EQ(derOnly.GetDerEncodedBuffer(&first), both.GetDerEncodedBuffer(&second));
    EXPECT_EQ(key.GetDerEncodedBuffer(&third), pointer->GetPointer());
    EXPECT_EQ(first, 4u);
    EXPECT_EQ(second, 4u);
    EXPECT_EQ(third, 4u);
    EXPECT_EQ(both.GetPemEncodedString(), "pem text");
    try {
        derOnly.GetPemEncodedString();
        // Reached only if the call above did not throw.
        ADD_FAILURE();
    } catch (const system::TavrinException& exception) {
        // The exception text must carry both the source path of the throwing class and the reason.
        EXPECT_NE(std::string(exception.what()).find("Common/src/Crypto/DerEncodedTlsCertificate"), std::string::npos);
        EXPECT_NE(std::string(exception.what()).find("Not currently supported"), std::string::npos);
    }
}

}  // namespace
}  // namespace crypto
}  // namespace tavrin
