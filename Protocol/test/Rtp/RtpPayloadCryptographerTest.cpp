/*
 * Checks the SRTP AES counter-mode payload encryption against the example vectors of RFC 3711. The
 * tests first pin the 16-byte counter block built from salt, SSRC and packet index, then the
 * keystream that follows from it, and then round trips through encryption and decryption. Key and
 * salt go into each packet call as buffers, so one cryptographer per test serves many packets. The
 * last test asks the factory for profiles with other ciphers and expects a warning together with
 * unchanged counter-mode output.
 */
#include "Rtp/RtpPayloadCryptographerFactory.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "ProtocolTest/SrtpTestKeys.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using memory::Buffer2;
using ConstView = memory::Buffer2View<const uint8_t*>;
using View = memory::Buffer2View<uint8_t*>;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;

// RFC 3711 Appendix B.2.
const char kSessionKey[] = "2B7E151628AED2A6ABF7158809CF4F3C";
// 14 bytes: the salt fills bytes 0 to 13 of the counter block and leaves the last two for the
// block counter, which starts at zero.
const char kSessionSalt[] = "F0F1F2F3F4F5F6F7F8F9FAFBFCFD";
// 48 bytes, so three AES blocks: a block counter that failed to advance would already show in the
// second one.
const char kKeystream[] =
    "E03EAD0935C95E80E166B16DD92B4EB4D23513162B02D0F72A43A2FE4A5F97AB41E95B3BB0A2E8DD477901E4FCA894C0";

class RtpPayloadCryptographerTest : public testing::Test {
protected:
    // Returns the counter block for one packet. The buffer is prefilled with 0xee so that a byte
    // CalculateIv fails to write shows up, above all the two trailing counter bytes and the zeros
    // in front of a short salt.
    std::vector<uint8_t> Iv(const std::vector<uint8_t>& salt, uint32_t ssrc, uint64_t index) {
        const Buffer2 saltBuffer = tavrin::protocol::test::BufferOf(salt);
        const Buffer2 iv = tavrin::protocol::test::BufferOf(std::vector<uint8_t>(16, 0xee));
        cryptographer_->CalculateIv(ConstView(saltBuffer), parsing::RtpSsrc(ssrc), index, View(iv));
        return BytesOf(iv);
    }

    const std::shared_ptr<RtpPayloadCryptographer> cryptographer_ =
        RtpPayloadCryptographerFactory(std::make_shared<memory::BufferFactory>())
            .CreateRtpPayloadCryptographer(protocol::crypto::kSrtpAes128CmSha1_80);
    const Buffer2 key_ = tavrin::protocol::test::BufferOf(FromHex(kSessionKey));
    const Buffer2 salt_ = tavrin::protocol::test::BufferOf(FromHex(kSessionSalt));
};

TEST_F(RtpPayloadCryptographerTest, CounterBlockIsSaltSsrcAndIndexCombined) {
    // With SSRC and index both 0 the XOR changes nothing, so the block is the salt followed by two
    // zero bytes.
    EXPECT_EQ(FromHex("F0F1F2F3F4F5F6F7F8F9FAFBFCFD0000"), Iv(FromHex(kSessionSalt), 0, 0));
    // The SSRC is XORed into bytes 4 to 7: F4F5F6F7 with AEBCA22C gives 5A4954DB.
    EXPECT_EQ(FromHex("F0F1F2F35A4954DBF8F9FAFBFCFD0000"), Iv(FromHex(kSessionSalt), 0xaebca22c, 0));
    // ROC 1, sequence number 2: bytes 11 and 13 change.
    EXPECT_EQ(FromHex("F0F1F2F3F4F5F6F7F8F9FAFAFCFF0000"), Iv(FromHex(kSessionSalt), 0, (uint64_t{1} << 16) + 2));
    // The highest 48-bit index reaches byte 8; a shorter salt is right-aligned at byte 13.
    EXPECT_EQ(FromHex("0000000000000000FFFFFFFFFFFF0000"), Iv(std::vector<uint8_t>(14, 0), 0, (uint64_t{1} << 48) - 1));
    EXPECT_EQ(FromHex("0000000000000000000000ABCDEF0000"), Iv(FromHex("ABCDEF"), 0, 0));
}

TEST_F(RtpPayloadCryptographerTest, KeystreamOfRfc3711) {
    // Encryption XORs the keystream onto the payload, so a payload of zeros comes out as the
    // keystream itself.
    const Buffer2 zeros = tavrin::protocol::test::BufferOf(std::vector<uint8_t>(48, 0));
    const Buffer2 encrypted =
        cryptographer_->EncryptPacket(ConstView(zeros), parsing::RtpSsrc(0), 0, ConstView(key_), ConstView(salt_));
    EXPECT_EQ(FromHex(kKeystream), BytesOf(encrypted));
}

TEST_F(RtpPayloadCryptographerTest, DecryptionUndoesEncryptionAtTheSameIndexOnly) {
    std::vector<uint8_t> plain(1200);
    for (size_t index = 0; index < plain.size(); ++index) {
        plain[index] = static_cast<uint8_t>(index * 7);
    }
    const Buffer2 input = tavrin::protocol::test::BufferOf(plain);
    const parsing::RtpSsrc ssrc(0x12345678);
    // Rollover count 70000 puts the index above 32 bits, so a truncated index would be noticed.
    // Sequence number 65535 makes the later index + 1 carry into the rollover count, giving 70001
    // and 0.
    const uint64_t index = (uint64_t{70000} << 16) + 65535;
    const Buffer2 encrypted =
        cryptographer_->EncryptPacket(ConstView(input), ssrc, index, ConstView(key_), ConstView(salt_));
    EXPECT_NE(plain, BytesOf(encrypted));
    EXPECT_EQ(plain, BytesOf(cryptographer_->DecryptPacket(ConstView(encrypted), ssrc, index, ConstView(key_),
                                                           ConstView(salt_))));
    EXPECT_NE(BytesOf(encrypted), BytesOf(cryptographer_->EncryptPacket(ConstView(input), ssrc, index + 1,
                                                                        ConstView(key_), ConstView(salt_))));
    EXPECT_NE(BytesOf(encrypted), BytesOf(cryptographer_->EncryptPacket(ConstView(input), parsing::RtpSsrc(1), index,
                                                                        ConstView(key_), ConstView(salt_))));
}

TEST_F(RtpPayloadCryptographerTest, CallerBuffersGetTheSameBytesAsTheAllocatingForm) {
    const std::vector<uint8_t> plain = FromHex("00112233445566778899aabbccddeeff0102030405");
    // The 21 bytes end in a partial AES block, and the fragment edges do not fall on 16-byte
    // blocks, so the keystream position has to carry over from one fragment to the next.
    const Buffer2 fragmented = tavrin::crypto::test::MakeFragmented(tavrin::crypto::test::Split(plain, {3, 17}));
    const Buffer2 fragmentedSalt =
        tavrin::crypto::test::MakeFragmented(tavrin::crypto::test::Split(FromHex(kSessionSalt), {6}));
    const Buffer2 whole = tavrin::protocol::test::BufferOf(plain);
    const Buffer2 expected =
        cryptographer_->EncryptPacket(ConstView(whole), parsing::RtpSsrc(9), 77, ConstView(key_), ConstView(salt_));

    // The caller supplies both the scratch space for the counter block and the output. The output
    // is as long as the input, since counter mode adds no padding.
    const Buffer2 iv = tavrin::protocol::test::BufferOf(std::vector<uint8_t>(16, 0));
    const Buffer2 output = tavrin::protocol::test::BufferOf(std::vector<uint8_t>(plain.size(), 0));
    EXPECT_EQ(plain.size(),
              cryptographer_->EncryptPacket(ConstView(fragmented), parsing::RtpSsrc(9), 77, ConstView(key_),
                                            ConstView(fragmentedSalt), View(iv), View(output)));
    EXPECT_EQ(BytesOf(expected), BytesOf(output));
    // After the call the caller's buffer still holds the starting counter block, with its block
    // counter at zero.
    EXPECT_EQ(Iv(FromHex(kSessionSalt), 9, 77), BytesOf(iv));
}

TEST_F(RtpPayloadCryptographerTest, WarnsForACipherOtherThanCounterModeAndUsesCounterModeAllTheSame) {
    const std::pair<std::shared_ptr<const protocol::crypto::SrtpProtectionProfile>, std::string> cases[] = {
        {protocol::crypto::kSrtpAes128F8Sha1_80, "AES F8 Mode"},
        {protocol::crypto::kSrtpNullSha1_80, "null cipher"},
    };
    for (const auto& c : cases) {
        tavrin::test::ExpectedDebugAssertions expected;
        // Made anew for each case, so the warning of the first profile cannot satisfy the check
        // for the second.
        tavrin::test::CapturedWarnings warnings;
        const auto cryptographer = RtpPayloadCryptographerFactory(std::make_shared<memory::BufferFactory>())
                                       .CreateRtpPayloadCryptographer(c.first);
        EXPECT_TRUE(warnings.Contains(
            "We currently only support AesCounterMode, but an RtpPayloadCryptographer was created with [" + c.second +
            "]"));
        const Buffer2 zeros = tavrin::protocol::test::BufferOf(std::vector<uint8_t>(48, 0));
        // The same keystream as under the counter-mode profile shows that the requested cipher
        // changes the warning but not the encryption.
        EXPECT_EQ(FromHex(kKeystream), BytesOf(cryptographer->EncryptPacket(ConstView(zeros), parsing::RtpSsrc(0), 0,
                                                                            ConstView(key_), ConstView(salt_))));
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
