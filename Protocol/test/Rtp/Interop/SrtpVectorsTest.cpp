// The SRTP vectors of the interoperability corpus: RFC 3711 Appendix B and libsrtp's own protect
// vectors, for the profiles offered here (AES-128 counter mode with HMAC-SHA1). The AES-GCM and
// AES-256 vectors name profiles no DTLS or SDP path of ours selects.
#include "Common/Crypto/HmacSha1Calculator.h"
#include "Common/Memory/Buffer2View.h"
#include "Rtp/RtpKeychain.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"

#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/InteropCorpus.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "ProtocolTest/SrtpTestReceiver.h"
#include "ProtocolTest/SrtpTestSender.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavrin {
namespace protocol {
namespace test {
namespace {

using ConstView = memory::Buffer2View<const uint8_t*>;
using Label = rtp::RtpKeychain::Label;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;

// Compares the SRTP building blocks with known answers kept in JSON files. Load parses a file, Hex
// turns one of its fields into bytes, and Keychain derives session keys from the master key and
// salt found there. The keystream test skips derivation and hands a session key straight to the
// cryptographer, while the SRTP packet test goes through the complete test sender and receiver.
// The SRTCP test assembles its packet step by step from keychain, cryptographer and HMAC, so there
// the order of the steps is part of what is tested.
constexpr char kOfferedProfile[] = "AES_CM_128_HMAC_SHA1_80";

// The checks are non-fatal because googletest's fatal ones need a function that returns void. A
// file that cannot be opened leaves the text empty, which the parser reports as an error, and the
// path in the message tells which file it was.
rapidjson::Document Load(const std::string& name) {
    const std::filesystem::path path = tavrin::test::InteropCorpus("srtp") / name;
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    rapidjson::Document document;
    document.Parse(text.str().c_str());
    EXPECT_FALSE(document.HasParseError()) << path;
    EXPECT_TRUE(document.IsObject()) << path;
    return document;
}

// The field must hold a string of hex digits; a missing one is reported by name.
std::vector<uint8_t> Hex(const rapidjson::Document& document, const char* field) {
    EXPECT_TRUE(document.HasMember(field)) << field;
    return FromHex(document[field].GetString());
}

// The labels choose which session keys the keychain holds, so callers pass the RTP set or the RTCP
// set. The profile is fixed here, which is why tests on files that name a profile check it first.
std::shared_ptr<rtp::RtpKeychain> Keychain(const rapidjson::Document& vector, const std::vector<Label>& labels) {
    const auto factory = std::make_shared<memory::BufferFactory>();
    return std::make_shared<rtp::RtpKeychain>(
        rtp::RtpKeyDerivationCalculatorFactory(factory).CreateRtpKeyDerivationCalculator(
            protocol::crypto::kSrtpAes128CmSha1_80),
        protocol::crypto::kSrtpAes128CmSha1_80, MakeCryptoKey(Hex(vector, "master_key"), Hex(vector, "master_salt")),
        labels, 0, std::make_shared<logging::Logger>("SrtpVectorsTest", boost::none, false));
}

TEST(SrtpVectorsTest, KeystreamOfRfc3711AppendixB2) {
    const rapidjson::Document vector = Load("rfc3711_b2_aes_cm_128_keystream.json");
    const std::vector<uint8_t> iv = Hex(vector, "session_salt_iv");
    const std::vector<uint8_t> keystream = Hex(vector, "keystream_first_bytes");
    const memory::Buffer2 key = BufferOf(Hex(vector, "session_key"));
    // The counter block is the 14-byte salt followed by two bytes of block counter, with SSRC and
    // index XORed in. Taking the salt from its front therefore holds just for a vector whose SSRC
    // and index are both zero.
    const memory::Buffer2 salt = BufferOf(std::vector<uint8_t>(iv.begin(), iv.begin() + 14));
    // Counter mode XORs the keystream onto the input, so encrypting zeros yields the keystream
    // itself.
    const memory::Buffer2 zeros = BufferOf(std::vector<uint8_t>(keystream.size(), 0));
    const auto cryptographer = rtp::RtpPayloadCryptographerFactory(std::make_shared<memory::BufferFactory>())
                                   .CreateRtpPayloadCryptographer(protocol::crypto::kSrtpAes128CmSha1_80);
    const rtp::parsing::RtpSsrc ssrc(vector["ssrc"].GetUint());
    const uint64_t index = vector["index"].GetUint64();

    const memory::Buffer2 counterBlock = BufferOf(std::vector<uint8_t>(16, 0));
    // Checked apart from the encryption, so a failure shows whether the counter block or the
    // cipher is wrong.
    cryptographer->CalculateIv(ConstView(salt), ssrc, index, memory::Buffer2View<uint8_t*>(counterBlock));
    EXPECT_EQ(iv, BytesOf(counterBlock));
    // Takes the salt, not the block calculated above, so the cryptographer has to arrive at the
    // same counter block on its own.
    EXPECT_EQ(keystream,
              BytesOf(cryptographer->EncryptPacket(ConstView(zeros), ssrc, index, ConstView(key), ConstView(salt))));
}

TEST(SrtpVectorsTest, KeyDerivationOfRfc3711AppendixB3) {
    const rapidjson::Document vector = Load("rfc3711_b3_key_derivation_aes_128.json");
    // With a derivation rate of 0 the packet index has no influence on the keys. Keychain takes no
    // rate from the file, so a vector with another rate would not fit.
    ASSERT_EQ(0, vector["kdr"].GetInt());
    const auto keychain = Keychain(vector, rtp::RtpKeychain::kSupportedRtpKeyLabels);
    const uint64_t index = vector["index"].GetUint64();
    EXPECT_EQ(Hex(vector, "srtp_session_key"),
              BytesOf(keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpEncryption, index)));
    EXPECT_EQ(Hex(vector, "srtp_session_salt"),
              BytesOf(keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpSalting, index)));
    EXPECT_EQ(Hex(vector, "srtp_session_auth_key"),
              BytesOf(keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpMessageAuthentication, index)));
}

TEST(SrtpVectorsTest, SrtpPacketOfLibsrtpBothWays) {
    const rapidjson::Document vector = Load("libsrtp_aes_cm_128_hmac_sha1_80_srtp.json");
    // The code below names the profile itself, so the file must be for that same one.
    ASSERT_STREQ(kOfferedProfile, vector["profile"].GetString());
    ASSERT_EQ(10, vector["auth_tag_len"].GetInt());
    const auto key = MakeCryptoKey(Hex(vector, "master_key"), Hex(vector, "master_salt"));
    // The roll-over count is not carried in the packet; both ends have to be given it.
    const uint32_t rolloverCount = vector["roc"].GetUint();
    const std::vector<uint8_t> plain = Hex(vector, "plaintext");
    const std::vector<uint8_t> protectedPacket = Hex(vector, "ciphertext");

    SrtpTestSender sender(protocol::crypto::kSrtpAes128CmSha1_80, key, rolloverCount);
    EXPECT_EQ(protectedPacket, sender.Protect(plain));
    // The receiver gets the vector's bytes, not the sender's output, so an error shared by both
    // sides cannot cancel out.
    SrtpTestReceiver receiver(protocol::crypto::kSrtpAes128CmSha1_80, key, rolloverCount);
    std::vector<uint8_t> unprotected;
    ASSERT_TRUE(receiver.Unprotect(protectedPacket, &unprotected));
    EXPECT_EQ(plain, unprotected);
}

// SRTCP (RFC 3711 section 3.4): the first 8 bytes stay clear, the rest is encrypted at the SRTCP
// index with the SRTCP keys; E || index follows, then a 10-byte tag over all of it.
TEST(SrtpVectorsTest, SrtcpPacketOfLibsrtp) {
    const rapidjson::Document vector = Load("libsrtp_aes_cm_128_hmac_sha1_80_srtcp.json");
    ASSERT_STREQ(kOfferedProfile, vector["profile"].GetString());
    // SRTCP derives its keys under labels of its own, so they differ from the SRTP keys of the
    // same master key.
    const auto keychain = Keychain(vector, rtp::RtpKeychain::kSupportedRtcpKeyLabels);
    const uint32_t index = vector["srtcp_index"].GetUint();
    const std::vector<uint8_t> plain = Hex(vector, "plaintext");
    constexpr size_t kClearLength = 8;

    const memory::Buffer2 input = BufferOf(plain);
    const auto cryptographer = rtp::RtpPayloadCryptographerFactory(std::make_shared<memory::BufferFactory>())
                                   .CreateRtpPayloadCryptographer(protocol::crypto::kSrtpAes128CmSha1_80);
    // The sender's SSRC is in bytes 4 to 7, most significant first: 12 34 56 78 gives 0x12345678.
    // The casts come before the shifts because a byte would be promoted to a signed int.
    const rtp::parsing::RtpSsrc ssrc(static_cast<uint32_t>(plain[4]) << 24 | static_cast<uint32_t>(plain[5]) << 16 |
                                     static_cast<uint32_t>(plain[6]) << 8 | plain[7]);
    const memory::Buffer2 encrypted =
        cryptographer->EncryptPacket(ConstView(input, kClearLength, plain.size() - kClearLength), ssrc, index,
                                     ConstView(keychain->GetCryptoKeyWithSequenceNumber(Label::SrtcpEncryption, index)),
                                     ConstView(keychain->GetCryptoKeyWithSequenceNumber(Label::SrtcpSalting, index)));

    std::vector<uint8_t> packet(plain.begin(), plain.begin() + kClearLength);
    const std::vector<uint8_t> ciphertext = BytesOf(encrypted);
    packet.insert(packet.end(), ciphertext.begin(), ciphertext.end());
    // The top bit is the E flag, which marks the packet as encrypted, and the index has the 31
    // bits below it: index 1 becomes 0x80000001.
    const uint32_t eAndIndex = 0x80000000u | index;
    // Writes the word most significant byte first. The shift is signed so that it can reach -8 and
    // end the loop.
    for (int shift = 24; shift >= 0; shift -= 8) {
        packet.push_back(static_cast<uint8_t>(eAndIndex >> shift));
    }
    const std::vector<uint8_t> authenticationKey =
        BytesOf(keychain->GetCryptoKeyWithSequenceNumber(Label::SrtcpMessageAuthentication, index));
    uint8_t tag[20];
    // Must run after E and index are appended, since the tag covers them, and before the tag
    // itself goes in.
    tavrin::crypto::HmacSha1Calculator().CalculateHmac(reinterpret_cast<const char*>(authenticationKey.data()),
                                                       authenticationKey.size(), packet.data(), packet.size(), tag);
    // HMAC-SHA1 yields 20 bytes, of which the packet carries the leading ones, as many as the file
    // says.
    packet.insert(packet.end(), tag, tag + vector["auth_tag_len"].GetInt());
    // Despite its name, the field holds the whole protected packet: clear header, encrypted part,
    // index and tag.
    EXPECT_EQ(Hex(vector, "ciphertext"), packet);
}

}  // namespace
}  // namespace test
}  // namespace protocol
}  // namespace tavrin
