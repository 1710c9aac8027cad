/*
 * Checks how exported DTLS keying material becomes a pair of SRTP keys. A fake handshake source
 * supplies a profile name and predictable bytes, so a wrong offset or a swapped role shows up as a
 * wrong number. The retriever tests go through creation, which resolves the profile and asks for
 * the export, and then read back the profile and key pair; the refusal cases stop at creation. The
 * reader tests call the splitting step directly with buffers that are too short, too long or
 * fragmented.
 */
#include "Crypto/DtlsKeyRingReader.h"
#include "Crypto/SrtpKeyMaterialRetriever.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "ProtocolTest/SrtpTestKeys.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace crypto {
namespace {

using memory::Buffer2;
using tavrin::crypto::test::BytesOf;

// A finished handshake: its selected profile and an exporter whose byte n is n.
class FakeDtlsHandler : public IDtlsSrtpKeyingMaterialSource {
public:
    std::string GetSelectedSrtpProfile() const override { return profileName; }
    // Fills the first fragment to its full capacity, so the amount exported is decided by the
    // caller's buffer and not by this fake. A 60-byte buffer receives the values 0 to 59.
    bool TryCalculateSrtpKeyingMaterial(Buffer2* keyingMaterial) const override {
        ++exports;
        // Recorded, like the call count, before the failure exit, so a refused export still shows
        // that it was attempted.
        offeredCapacity = keyingMaterial->GetFragment(0).capacity;
        if (!exportSucceeds) {
            return false;
        }
        // The size has to be set before filling, because the end of the filled range is taken from
        // GetTotalSize.
        keyingMaterial->SetSize(static_cast<size_t>(offeredCapacity));
        uint8_t* bytes = keyingMaterial->GetFragment(0).GetBytes();
        std::iota(bytes, bytes + keyingMaterial->GetTotalSize(), uint8_t{0});
        return true;
    }
    bool IsServer() const override { return isServer; }

    std::string profileName = "SRTP_AES128_CM_SHA1_80";
    bool exportSucceeds = true;
    bool isServer = false;
    // Mutable because the export method is const in the interface, yet the tests need to see how
    // often it ran.
    mutable int exports = 0;
    mutable uint64_t offeredCapacity = 0;
};

// Builds count consecutive values starting at first, which equals the slice the fake exporter
// places at that offset: Range(46, 14) is 46 to 59. The values would wrap past 255, but the tests
// here stay below 64.
std::vector<uint8_t> Range(uint8_t first, uint8_t count) {
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

struct Retrieved {
    bool created = false;
    std::shared_ptr<const SrtpProtectionProfile> profile;
    std::shared_ptr<const SrtpCryptoKeyPair> keyPair;
};

// Runs creation and then retrieval. When creation fails there is no retriever to call, so profile
// and keyPair stay null and callers must check created first.
Retrieved Retrieve(const std::shared_ptr<FakeDtlsHandler>& handler) {
    Retrieved result;
    std::shared_ptr<SrtpKeyMaterialRetriever> retriever;
    result.created = SrtpKeyMaterialRetriever::TryCreateSrtpKeyMaterialRetriever(
        std::make_shared<memory::BufferFactory>(), handler, &retriever);
    if (result.created) {
        retriever->RetrieveSrtpKeyMaterial(&result.profile, &result.keyPair);
    }
    return result;
}

TEST(SrtpKeyMaterialRetrieverTest, SplitsTheExportedMaterialByRole) {
    // RFC 5764 section 4.2: client key, server key, client salt, server salt.
    struct Case {
        std::string profileName;
        bool isServer;
        std::shared_ptr<const SrtpProtectionProfile> profile;
    };
    const Case cases[] = {
        {"SRTP_AES128_CM_SHA1_80", false, kSrtpAes128CmSha1_80},
        {"SRTP_AES128_CM_SHA1_80", true, kSrtpAes128CmSha1_80},
        {"SRTP_AES128_CM_SHA1_32", false, kSrtpAes128CmSha1_32},
        {"SRTP_AES128_CM_SHA1_32", true, kSrtpAes128CmSha1_32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profileName + (c.isServer ? " server" : " client"));
        auto handler = std::make_shared<FakeDtlsHandler>();
        handler->profileName = c.profileName;
        handler->isServer = c.isServer;
        const Retrieved retrieved = Retrieve(handler);
        ASSERT_TRUE(retrieved.created);
        // Compares pointers, so the retriever has to return the predefined profile object itself
        // and not an equal copy.
        EXPECT_EQ(c.profile, retrieved.profile);
        // Exactly the 60 bytes of RFC 5764 are asked for: no room for more.
        EXPECT_EQ(60u, handler->offeredCapacity);
        // The bytes are laid out by client and server, while the key pair speaks of local and
        // remote. On a server the client's key is therefore the remote one.
        const auto& client = c.isServer ? retrieved.keyPair->GetRemoteKey() : retrieved.keyPair->GetLocalKey();
        const auto& server = c.isServer ? retrieved.keyPair->GetLocalKey() : retrieved.keyPair->GetRemoteKey();
        // With 16-byte keys and 14-byte salts the slices start at 0, 16, 32 and 46, and the last
        // one ends at 60.
        EXPECT_EQ(Range(0, 16), BytesOf(client->GetMasterKey()));
        EXPECT_EQ(Range(16, 16), BytesOf(server->GetMasterKey()));
        EXPECT_EQ(Range(32, 14), BytesOf(client->GetMasterSalt()));
        EXPECT_EQ(Range(46, 14), BytesOf(server->GetMasterSalt()));
        // The keys are cut from the exported block, not copied out of it.
        EXPECT_EQ(client->GetMasterKey().GetFragment(0).data, server->GetMasterSalt().GetFragment(0).data);
    }
}

TEST(SrtpKeyMaterialRetrieverTest, RefusesWithoutThrowing) {
    struct Case {
        std::string name;
        std::string profileName;
        bool exportSucceeds;
        std::string warning;
        int exports;
    };
    // The export count shows where a refusal happened: 0 means the profile was rejected before
    // keying material was requested, 1 means the export was tried and failed.
    const Case cases[] = {
        {"profile the library names but SRTP does not know", "SRTP_AEAD_AES_128_GCM", true,
         "Unable to get string from profile [SRTP_AEAD_AES_128_GCM]", 0},
        {"no profile negotiated", "", true, "Unable to get string from profile []", 0},
        {"null cipher profile", "SRTP_NULL_SHA1_80", true,
         "Don't know how to handle a srtp profile type [SRTP_NULL_SHA1_80]", 0},
        {"f8 profile", "SRTP_AES128_F8_SHA1_32", true,
         "Don't know how to handle a srtp profile type [SRTP_AES128_F8_SHA1_32]", 0},
        {"export failed", "SRTP_AES128_CM_SHA1_80", false, "and/or cryptoKeyPair was not calculated successfully.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturedWarnings warnings;
        auto handler = std::make_shared<FakeDtlsHandler>();
        handler->profileName = c.profileName;
        handler->exportSucceeds = c.exportSucceeds;
        std::shared_ptr<SrtpKeyMaterialRetriever> retriever;
        EXPECT_FALSE(SrtpKeyMaterialRetriever::TryCreateSrtpKeyMaterialRetriever(
            std::make_shared<memory::BufferFactory>(), handler, &retriever));
        EXPECT_EQ(nullptr, retriever);
        EXPECT_EQ(c.exports, handler->exports);
        EXPECT_TRUE(warnings.Contains(c.warning)) << c.warning;
    }
}

TEST(DtlsKeyRingReaderTest, NeedsTwiceTheKeyAndSaltAndIgnoresTheRest) {
    tavrin::test::ExpectedDebugAssertions expected;
    tavrin::test::CapturedWarnings warnings;
    std::shared_ptr<const SrtpCryptoKeyPair> keyPair;
    // Two keys of 16 and two salts of 14 need 60 bytes, so 59 is the largest size that must be
    // refused.
    const Buffer2 short59 = tavrin::protocol::test::BufferOf(Range(0, 59));
    EXPECT_FALSE(DtlsKeyRingReader::TryRead(memory::Buffer2View<const uint8_t*>(short59), 16, 14, false, &keyPair));
    EXPECT_EQ(nullptr, keyPair);
    EXPECT_TRUE(warnings.Contains(
        "The size of data read [60] cannot be greater than the size of the buffer [59] for reading the DTLS key ring"));

    const Buffer2 long64 = tavrin::protocol::test::BufferOf(Range(0, 64));
    // The four surplus bytes are ignored. Reading as the server makes the server's slices local:
    // key at 16 to 31, salt at 46 to 59.
    ASSERT_TRUE(DtlsKeyRingReader::TryRead(memory::Buffer2View<const uint8_t*>(long64), 16, 14, true, &keyPair));
    EXPECT_EQ(Range(16, 16), BytesOf(keyPair->GetLocalKey()->GetMasterKey()));
    EXPECT_EQ(Range(46, 14), BytesOf(keyPair->GetLocalKey()->GetMasterSalt()));
}

TEST(DtlsKeyRingReaderTest, ReadsMaterialSpreadOverFragments) {
    const std::vector<uint8_t> material = Range(0, 60);
    // Taken as offsets, 7, 20 and 41 fall inside the client key (0 to 15), the server key (16 to
    // 31) and the client salt (32 to 45), so these slices cross a fragment boundary.
    const Buffer2 fragmented = tavrin::crypto::test::MakeFragmented(tavrin::crypto::test::Split(material, {7, 20, 41}));
    std::shared_ptr<const SrtpCryptoKeyPair> keyPair;
    ASSERT_TRUE(DtlsKeyRingReader::TryRead(memory::Buffer2View<const uint8_t*>(fragmented), 16, 14, false, &keyPair));
    // The expected slices are those of one contiguous buffer; fragmentation must not shift an
    // offset.
    EXPECT_EQ(Range(0, 16), BytesOf(keyPair->GetLocalKey()->GetMasterKey()));
    EXPECT_EQ(Range(16, 16), BytesOf(keyPair->GetRemoteKey()->GetMasterKey()));
    EXPECT_EQ(Range(32, 14), BytesOf(keyPair->GetLocalKey()->GetMasterSalt()));
    EXPECT_EQ(Range(46, 14), BytesOf(keyPair->GetRemoteKey()->GetMasterSalt()));
}

}  // namespace
}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
