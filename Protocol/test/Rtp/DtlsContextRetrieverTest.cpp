/*
 * Checks two sources of SRTP key candidates, one reading finished DTLS contexts through a manager
 * and one holding a single key from SDP. The DTLS tests fill a fake manager with contexts whose
 * key bytes are counted runs, so the first byte of a returned key or salt tells which part of the
 * keying material it came from. They fetch candidates, set one as verified for a direction and
 * read it back. The SDP tests decode through a codec built on OpenSSL and expect the same key for
 * both directions, with unusable keys and profiles refused by the constructor.
 */
#include "Protocol/Rtp/DtlsContextRetrieverFromManagers.h"
#include "Protocol/Rtp/DtlsContextRetrieverFromSdp.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/FragmentedBytes.h"
#include "ProtocolTest/InMemoryNetwork.h"
#include "ProtocolTest/SrtpTestKeys.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using protocol::crypto::CryptoType;
using protocol::crypto::ProtectionProfileAndCryptoKey;
using protocol::test::BufferOf;

std::vector<uint8_t> Bytes(const memory::Buffer2& buffer) {
    return tavrin::crypto::test::BytesOf(buffer);
}

// Counts up from `first`, so Sequence(116, 16) is 116 to 131. Values past 255 would wrap to 0, but
// the largest run used here ends at 159, so each byte stays unique within its context.
std::vector<uint8_t> Sequence(uint8_t first, size_t count) {
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Only the finished contexts are read.
class FakeDtlsContextManager final : public dtls::IDtlsContextManager {
public:
    void Initialize(const std::shared_ptr<dtls::IDtlsSessionDescription>&) override {}
    std::unique_ptr<disposable::IDisposable> AddContext(
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
        const std::shared_ptr<const dtls::DtlsSrtpKeyingMaterial>&,
        const std::shared_ptr<const tavrin::crypto::TlsCertificateManager>&, std::vector<std::string>&&,
        std::string&&) override {
        return nullptr;
    }
    void RemoveContext(const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {}
    void ReportHandshakeFailure(const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                                const std::string&) override {}
    // Appends to what the caller passed, and the result tells whether `out` holds anything
    // afterwards. For a caller that passes an empty vector this is the same as whether a context
    // exists.
    bool TryGetDtlsContextInformations(std::vector<std::shared_ptr<dtls::DtlsContextInformation>>* out) const override {
        out->insert(out->end(), contexts.begin(), contexts.end());
        return !out->empty();
    }
    std::unique_ptr<disposable::IDisposable> RegisterDtlsHandshakeCompleteHandler(
        dtls::IceComponentId, const HandshakeCompleteListenerType&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterDtlsHandshakeFailedHandler(
        const HandshakeFailedListenerType&) override {
        return nullptr;
    }
    std::shared_ptr<threading::ISharedFuture<std::vector<bool>>> GetDtlsHandshakeExpectedFuture() const override {
        return nullptr;
    }
    std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> GetTlsCertificateAndRsaKey() const override {
        return nullptr;
    }

    // Filled directly by the fixture. The order matters, because the tests expect candidate i to
    // come from context i.
    std::vector<std::shared_ptr<dtls::DtlsContextInformation>> contexts;
};

class DtlsContextRetrieverFromManagersTest : public ::testing::Test {
protected:
    // A context whose keying material is client key, server key, client salt, server salt, each a
    // run of bytes starting at `first`, `first + 16`, `first + 32` and `first + 46`.
    std::shared_ptr<network::SenderReceiverSocketAddressPair> AddContext(uint16_t remotePort, uint8_t first,
                                                                         bool isServer, const char* profile) {
        // EXPECT is used because ASSERT needs a function returning void, and this one returns the
        // pair.
        dtls::DtlsSrtpKeyingMaterial::Profile known{};
        EXPECT_TRUE(dtls::DtlsSrtpKeyingMaterial::TryGetProfile(profile, &known));
        // The 60 bytes are two 16-byte keys and two 14-byte salts. With `first` at 100 the client
        // key starts at 100, the server key at 116, the client salt at 132 and the server salt at
        // 146.
        auto material =
            std::make_shared<const dtls::DtlsSrtpKeyingMaterial>(known, isServer, BufferOf(Sequence(first, 60)));
        // The remote endpoint comes first and the local one second. All contexts share the local
        // socket, so the remote port is what tells their pairs apart.
        auto pair = std::make_shared<network::SenderReceiverSocketAddressPair>(
            network_->CreateSocket(remotePort)->GetLocalEndpoint(), local_->GetLocalEndpoint());
        manager_->contexts.push_back(std::make_shared<dtls::DtlsContextInformation>(
            material, std::make_shared<const tavrin::crypto::TlsCertificateManager>(), pair,
            std::vector<std::string>{profile}, std::string(profile)));
        // The caller keeps this pointer to check that a candidate carries the very pair of its
        // context.
        return pair;
    }

    std::string Printed() const {
        std::ostringstream stream;
        stream << retriever_;
        return stream.str();
    }

    // The declaration order is needed: `local_` is created from `network_`, and `retriever_` is
    // built from `manager_`. The retriever gets the manager while it is still empty, so contexts
    // added later must be read at the time of the call.
    std::shared_ptr<dtls::test::InMemoryNetwork> network_ = std::make_shared<dtls::test::InMemoryNetwork>();
    std::shared_ptr<dtls::test::InMemoryDatagramSocket> local_ = network_->CreateSocket(5000);
    std::shared_ptr<FakeDtlsContextManager> manager_ = std::make_shared<FakeDtlsContextManager>();
    DtlsContextRetrieverFromManagers retriever_{manager_};
};

TEST_F(DtlsContextRetrieverFromManagersTest, NoFinishedContextGivesFalseAndKeepsTheCandidates) {
    // Two default candidates are put in first, so a retriever that cleared or appended to the
    // vector before failing would show up as a size other than 2.
    std::vector<ProtectionProfileAndCryptoKey> candidates(2);
    EXPECT_FALSE(retriever_.TryGetProtectionProfilesAndCryptoKeys(CryptoType::Remote, &candidates));
    EXPECT_EQ(candidates.size(), 2u);
    EXPECT_TRUE(retriever_.IsEnabled());
}

TEST_F(DtlsContextRetrieverFromManagersTest, OneCandidatePerContextWithTheKeyOfTheDirection) {
    const auto clientPair = AddContext(6000, 0, false, "SRTP_AES128_CM_SHA1_80");
    const auto serverPair = AddContext(6001, 100, true, "SRTP_AES128_CM_SHA1_32");
    struct Case {
        CryptoType type;
        // First key byte and first salt byte of each context's candidate.
        std::vector<std::pair<uint8_t, uint8_t>> expected;
    };
    // Client: local = client write key and salt; server: local = server write key and salt.
    const std::vector<Case> cases = {
        {CryptoType::Local, {{0, 32}, {116, 146}}},
        {CryptoType::Remote, {{16, 46}, {100, 132}}},
    };
    for (const Case& c : cases) {
        std::vector<ProtectionProfileAndCryptoKey> candidates;
        ASSERT_TRUE(retriever_.TryGetProtectionProfilesAndCryptoKeys(c.type, &candidates));
        ASSERT_EQ(candidates.size(), 2u);
        EXPECT_EQ(candidates[0].protectionProfile, protocol::crypto::kSrtpAes128CmSha1_80);
        EXPECT_EQ(candidates[1].protectionProfile, protocol::crypto::kSrtpAes128CmSha1_32);
        // Compares pointers, so an equal but separate address pair would not pass.
        EXPECT_EQ(*candidates[0].addressPair, clientPair);
        EXPECT_EQ(*candidates[1].addressPair, serverPair);
        for (size_t i = 0; i < 2; ++i) {
            // The whole run is compared, not just its first byte, so a key cut at the wrong length
            // or running into its neighbour fails too.
            EXPECT_EQ(Bytes(candidates[i].cryptoKey->GetMasterKey()), Sequence(c.expected[i].first, 16))
                << c.type << " " << i;
            EXPECT_EQ(Bytes(candidates[i].cryptoKey->GetMasterSalt()), Sequence(c.expected[i].second, 14))
                << c.type << " " << i;
        }
    }
}

TEST_F(DtlsContextRetrieverFromManagersTest, VerifiedCandidatesPerDirection) {
    AddContext(6000, 0, false, "SRTP_AES128_CM_SHA1_80");
    AddContext(6001, 100, false, "SRTP_AES128_CM_SHA1_80");
    std::vector<ProtectionProfileAndCryptoKey> candidates;
    ASSERT_TRUE(retriever_.TryGetProtectionProfilesAndCryptoKeys(CryptoType::Remote, &candidates));
    // Fetching candidates verifies none of them, so the printed list is still empty.
    EXPECT_EQ(Printed(), "DtlsContextRetrieverFromManagers[verifiedProfilesAndCryptoKeys=]");

    ProtectionProfileAndCryptoKey verified;
    EXPECT_FALSE(retriever_.TryGetVerifiedProtectionProfileAndCryptoKey(CryptoType::Remote, &verified));
    // Two candidates are set for the same direction to show that the later one replaces the
    // earlier. The Local direction must stay unset, as each direction is kept separately.
    retriever_.SetVerifiedProtectionProfileAndCryptoKey(CryptoType::Remote, candidates[0]);
    retriever_.SetVerifiedProtectionProfileAndCryptoKey(CryptoType::Remote, candidates[1]);
    EXPECT_FALSE(retriever_.TryGetVerifiedProtectionProfileAndCryptoKey(CryptoType::Local, &verified));
    ASSERT_TRUE(retriever_.TryGetVerifiedProtectionProfileAndCryptoKey(CryptoType::Remote, &verified));
    EXPECT_EQ(verified.cryptoKey, candidates[1].cryptoKey);
    EXPECT_EQ(*verified.addressPair, *candidates[1].addressPair);
    EXPECT_EQ(Printed(), "DtlsContextRetrieverFromManagers[verifiedProfilesAndCryptoKeys=remote]");

    // Remote was set first, yet local is printed first, so the printed order does not depend on
    // the order of the calls.
    retriever_.SetVerifiedProtectionProfileAndCryptoKey(CryptoType::Local, candidates[0]);
    EXPECT_EQ(Printed(), "DtlsContextRetrieverFromManagers[verifiedProfilesAndCryptoKeys=local, remote]");
}

// What the reader of every packet asks: the verified profile's tag length, per direction.
TEST_F(DtlsContextRetrieverFromManagersTest, VerifiedTagLengthPerDirection) {
    AddContext(6000, 0, false, "SRTP_AES128_CM_SHA1_80");
    AddContext(6001, 100, false, "SRTP_AES128_CM_SHA1_32");
    std::vector<ProtectionProfileAndCryptoKey> candidates;
    ASSERT_TRUE(retriever_.TryGetProtectionProfilesAndCryptoKeys(CryptoType::Remote, &candidates));
    ASSERT_EQ(candidates.size(), 2u);

    // 99 is no real tag length. If it is still there after a failed call, the output was left
    // alone.
    size_t length = 99;
    EXPECT_FALSE(retriever_.TryGetVerifiedAuthenticationTagLength(CryptoType::Remote, &length));
    EXPECT_EQ(length, 99u);
    // The second candidate has the SHA1_32 profile, whose 32-bit tag is 4 bytes. The first, set
    // for Local below, has an 80-bit tag of 10 bytes, so a mix-up of directions would give the
    // wrong number.
    retriever_.SetVerifiedProtectionProfileAndCryptoKey(CryptoType::Remote, candidates[1]);
    ASSERT_TRUE(retriever_.TryGetVerifiedAuthenticationTagLength(CryptoType::Remote, &length));
    EXPECT_EQ(length, 4u);
    length = 99;
    EXPECT_FALSE(retriever_.TryGetVerifiedAuthenticationTagLength(CryptoType::Local, &length));
    EXPECT_EQ(length, 99u);
    retriever_.SetVerifiedProtectionProfileAndCryptoKey(CryptoType::Local, candidates[0]);
    ASSERT_TRUE(retriever_.TryGetVerifiedAuthenticationTagLength(CryptoType::Local, &length));
    EXPECT_EQ(length, 10u);

    // A verified candidate without a profile gives none.
    retriever_.SetVerifiedProtectionProfileAndCryptoKey(CryptoType::Local, ProtectionProfileAndCryptoKey{});
    // The Local direction gave 10 just before. The empty candidate must replace that, not leave
    // the old length in force.
    length = 99;
    EXPECT_FALSE(retriever_.TryGetVerifiedAuthenticationTagLength(CryptoType::Local, &length));
    EXPECT_EQ(length, 99u);
}

// Independent of the SDK's codec: OpenSSL's block decoder, padding removed.
class OpensslBase64Codec final : public tavrin::crypto::IBase64Codec {
public:
    // Encoding plays no part in these tests, so this leaves the output string as it is.
    int32_t Base64Encode(const memory::Buffer2View<const uint8_t*>&, std::string*) const override { return 0; }
    int32_t Base64Decode(const std::string& text, memory::Buffer2* output) const override {
        // Four characters decode to three bytes. The 3 extra bytes keep the vector from being
        // empty, and so its data pointer valid, when the text has no characters.
        std::vector<uint8_t> bytes(text.size() / 4 * 3 + 3);
        const int decoded =
            EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
        // OpenSSL returns a negative number for text it cannot decode, for example when the length
        // is not a multiple of 4.
        if (decoded < 0) {
            throw system::TavrinException("not base64", __FILE__, __LINE__);
        }
        size_t size = static_cast<size_t>(decoded);
        // EVP_DecodeBlock counts each padding character as a zero byte, so one byte is taken off
        // for each trailing '='. For 44 characters ending in one '=' it reports 33, and 32 remain.
        for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) {
            --size;
        }
        bytes.resize(size);
        *output = BufferOf(bytes);
        return 0;
    }
};

// RFC 4568 section 6.1's a=crypto example: 30 bytes of key and salt.
constexpr const char* kRfcInlineKey = "PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR";

TEST(DtlsContextRetrieverFromSdpTest, GivesTheLinesKeyForBothDirections) {
    const OpensslBase64Codec codec;
    DtlsContextRetrieverFromSdp retriever(protocol::crypto::kSrtpAes128CmSha1_80, kRfcInlineKey, codec);
    // Written out by hand so the expectation does not pass through the codec. The first 16 bytes
    // are the master key and the other 14 the salt.
    const std::vector<uint8_t> keyAndSalt = {0x3d, 0x2d, 0x6e, 0x40, 0x25, 0x5e, 0x78, 0x21, 0x42, 0x6a,
                                             0x75, 0x66, 0x72, 0x39, 0x29, 0x3f, 0x2c, 0x23, 0x35, 0x68,
                                             0x5c, 0x60, 0x3d, 0x26, 0x5d, 0x7b, 0x71, 0x69, 0x50, 0x51};
    for (const CryptoType type : {CryptoType::Local, CryptoType::Remote}) {
        std::vector<ProtectionProfileAndCryptoKey> candidates;
        ASSERT_TRUE(retriever.TryGetProtectionProfilesAndCryptoKeys(type, &candidates));
        ASSERT_EQ(candidates.size(), 1u);
        EXPECT_EQ(candidates[0].protectionProfile, protocol::crypto::kSrtpAes128CmSha1_80);
        EXPECT_FALSE(candidates[0].addressPair);
        EXPECT_EQ(Bytes(candidates[0].cryptoKey->GetMasterKey()),
                  std::vector<uint8_t>(keyAndSalt.begin(), keyAndSalt.begin() + 16));
        EXPECT_EQ(Bytes(candidates[0].cryptoKey->GetMasterSalt()),
                  std::vector<uint8_t>(keyAndSalt.begin() + 16, keyAndSalt.end()));

        ProtectionProfileAndCryptoKey verified;
        // The optional is filled, though with a null pointer, before the call. The check below
        // that it is empty therefore proves that the retriever reset it.
        verified.addressPair = std::shared_ptr<const system::IPrintable>();
        // Setting an empty candidate must change nothing here: the key read back next is still the
        // one from the line, unlike in the DTLS retriever, where the set candidate replaces the
        // old one.
        retriever.SetVerifiedProtectionProfileAndCryptoKey(type, ProtectionProfileAndCryptoKey{});
        ASSERT_TRUE(retriever.TryGetVerifiedProtectionProfileAndCryptoKey(type, &verified));
        EXPECT_EQ(verified.cryptoKey, candidates[0].cryptoKey);
        EXPECT_FALSE(verified.addressPair);
    }
    std::ostringstream printed;
    printed << retriever;
    EXPECT_EQ(printed.str(), "DtlsContextRetrieverFromSdp[]");
}

TEST(DtlsContextRetrieverFromSdpTest, RefusesKeysOfAnotherLengthAndTheF8Cipher) {
    const OpensslBase64Codec codec;
    struct Case {
        const char* name;
        std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> profile;
        std::string inlineKey;
        const char* message;
    };
    // The first case has 40 characters with one '=', giving 30 - 1 = 29 bytes, and the second 44
    // with one '=', giving 33 - 1 = 32. The F8 case uses a key of the right length, so only the
    // profile can be the cause of its refusal.
    const std::vector<Case> cases = {
        {"29 bytes", protocol::crypto::kSrtpAes128CmSha1_80,
         "PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVA=", "must decode to [30] bytes, not [29]"},
        {"32 bytes", protocol::crypto::kSrtpAes128CmSha1_32,
         "PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBRAAA=", "must decode to [30] bytes, not [32]"},
        {"empty", protocol::crypto::kSrtpAes128CmSha1_80, "", "must decode to [30] bytes, not [0]"},
        {"F8", protocol::crypto::kSrtpAes128F8Sha1_80, kRfcInlineKey, "is not supported"},
    };
    for (const Case& c : cases) {
        try {
            DtlsContextRetrieverFromSdp retriever(c.profile, c.inlineKey, codec);
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << c.name;
        } catch (const system::TavrinException& exception) {
            const std::string what = exception.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
            // Looks for the first 8 characters of the key in the message. Searching for an empty
            // string would succeed at position 0, so an empty key is replaced by a character the
            // message does not contain.
            EXPECT_EQ(what.find(c.inlineKey.empty() ? "\x01" : c.inlineKey.substr(0, 8)), std::string::npos)
                << "the key is never printed: " << c.name;
        }
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
