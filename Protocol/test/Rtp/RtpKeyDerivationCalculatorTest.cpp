/*
 * Checks SRTP session key derivation against published vectors and then against its limits: packet
 * index, label, fragmented input and an unsupported cipher. Each test makes a calculator for a
 * protection profile through the factory, then calls DeriveKey with a label, an index, the master
 * key and the same profile, and compares the bytes that come back. The master key and the expected
 * keys are shared constants, so tests that vary something else can still expect the published
 * result.
 */
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"

#include "Common/System/TavrinException.h"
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

using protocol::crypto::RtpKeyDerivationLabelType;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;

// RFC 3711 Appendix B.3.
const char kMasterKey[] = "E1D1A04BBDFB00F95C07463AF37BB78B";
// The salt is 14 bytes, two short of an AES block; the 16-byte master key above is a full AES-128
// key.
const char kMasterSalt[] = "0EC675AD498AFEEBB6960B3AABE6";
// The three keys below are the expected results for the encryption, salting and authentication
// labels, derived from the master key and salt above.
const char kCipherKey[] = "C61E7A93744F39EE10734AFE3FF7A087";
const char kCipherSalt[] = "30CBBC08863D8C85D49DB34A9AE1";
const char kAuthenticationKey[] = "CEBE321F6FF7716B6FD4AB49AF256A156D38BAA4";

class RtpKeyDerivationCalculatorTest : public testing::Test {
protected:
    // Builds a new factory for each call, so no state is shared between the calculators of
    // different tests.
    std::shared_ptr<RtpKeyDerivationCalculator> Create(
        const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile>& profile) {
        return RtpKeyDerivationCalculatorFactory(std::make_shared<memory::BufferFactory>())
            .CreateRtpKeyDerivationCalculator(profile);
    }

    // Pairs key and salt as DeriveKey wants them. The tests only read it, so one object can serve
    // several derivations.
    const std::shared_ptr<const protocol::crypto::SrtpCryptoKey> masterKey_ =
        tavrin::protocol::test::MakeCryptoKey(FromHex(kMasterKey), FromHex(kMasterSalt));
};

// One calculator derives all three keys in turn, which also shows that an earlier call leaves
// nothing behind that alters a later one.
TEST_F(RtpKeyDerivationCalculatorTest, DerivesTheSessionKeysOfRfc3711) {
    const auto calculator = Create(protocol::crypto::kSrtpAes128CmSha1_80);
    const auto profile = protocol::crypto::kSrtpAes128CmSha1_80;
    EXPECT_EQ(FromHex(kCipherKey),
              BytesOf(calculator->DeriveKey(RtpKeyDerivationLabelType::SrtpEncryption, 0, masterKey_, profile)));
    EXPECT_EQ(FromHex(kCipherSalt),
              BytesOf(calculator->DeriveKey(RtpKeyDerivationLabelType::SrtpSalting, 0, masterKey_, profile)));
    EXPECT_EQ(
        FromHex(kAuthenticationKey),
        BytesOf(calculator->DeriveKey(RtpKeyDerivationLabelType::SrtpMessageAuthentication, 0, masterKey_, profile)));
}

TEST_F(RtpKeyDerivationCalculatorTest, DerivesOnceForTheWholeIndexSpaceAtRateZero) {
    // DTLS-SRTP's key derivation rate is 0: the index never enters the derivation.
    const auto calculator = Create(protocol::crypto::kSrtpAes128CmSha1_80);
    const auto profile = protocol::crypto::kSrtpAes128CmSha1_80;
    // An SRTP packet index has 48 bits, a 32-bit rollover counter above a 16-bit sequence number.
    // The values are the first after zero, one in the middle with a single high bit, and the
    // largest, 2^48 - 1; all must give the key derived at index 0.
    for (const uint64_t index : {uint64_t{1}, uint64_t{1} << 31, (uint64_t{1} << 48) - 1}) {
        EXPECT_EQ(FromHex(kCipherKey),
                  BytesOf(calculator->DeriveKey(RtpKeyDerivationLabelType::SrtpEncryption, index, masterKey_, profile)))
            << index;
    }
}

TEST_F(RtpKeyDerivationCalculatorTest, GivesEachLabelItsLengthAndRefusesUnknownLabels) {
    // The shorter tag of this profile cuts the tag, not the key: the authentication keys are still
    // 20 bytes.
    const auto calculator = Create(protocol::crypto::kSrtpAes128CmSha1_32);
    const auto profile = protocol::crypto::kSrtpAes128CmSha1_32;
    // Encryption keys are 16 bytes, authentication keys 20 and salts 14, alike for SRTP and SRTCP,
    // so length alone can't tell an SRTP key from its SRTCP counterpart.
    const std::pair<RtpKeyDerivationLabelType, size_t> lengths[] = {
        {RtpKeyDerivationLabelType::SrtpEncryption, 16},
        {RtpKeyDerivationLabelType::SrtpMessageAuthentication, 20},
        {RtpKeyDerivationLabelType::SrtpSalting, 14},
        {RtpKeyDerivationLabelType::SrtcpEncryption, 16},
        {RtpKeyDerivationLabelType::SrtcpMessageAuthentication, 20},
        {RtpKeyDerivationLabelType::SrtcpSalting, 14},
    };
    std::vector<std::vector<uint8_t>> keys;
    for (const auto& entry : lengths) {
        keys.push_back(BytesOf(calculator->DeriveKey(entry.first, 0, masterKey_, profile)));
        EXPECT_EQ(entry.second, keys.back().size());
    }
    // Labels are told apart: no two keys' first 14 bytes agree.
    for (size_t first = 0; first < keys.size(); ++first) {
        // Starting after first visits each of the 15 pairs once and never compares a key with
        // itself. Fourteen bytes is the length of the shortest keys, the salts, so comparing that
        // much keeps a difference in length from hiding a shared beginning.
        for (size_t second = first + 1; second < keys.size(); ++second) {
            EXPECT_NE(std::vector<uint8_t>(keys[first].begin(), keys[first].begin() + 14),
                      std::vector<uint8_t>(keys[second].begin(), keys[second].begin() + 14));
        }
    }
    try {
        // The cast makes a label outside the six in the table. It has to throw, since deriving
        // some key for it would go unnoticed by the caller.
        calculator->DeriveKey(static_cast<RtpKeyDerivationLabelType>(6), 0, masterKey_, profile);
        // Reached only when nothing was thrown. FAIL records the failure and returns, so the
        // handler below doesn't see it.
        FAIL() << "label 6 derived";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string::npos,
                  std::string(exception.what())
                      .find("Unsupported protection profile [[Unknown tavrin::crypto::RtpKeyDerivationLabelType=6]]"));
    }
}

// Key material may lie in several pieces of memory, so the calculator has to gather all of it and
// not just the first fragment.
TEST_F(RtpKeyDerivationCalculatorTest, ReadsAMasterKeySpreadOverFragments) {
    const auto fragmented = std::make_shared<const protocol::crypto::SrtpCryptoKey>(
        tavrin::crypto::test::MakeFragmented(tavrin::crypto::test::Split(FromHex(kMasterKey), {5, 11})),
        tavrin::crypto::test::MakeFragmented(tavrin::crypto::test::Split(FromHex(kMasterSalt), {3, 9})));
    const auto calculator = Create(protocol::crypto::kSrtpAes128CmSha1_80);
    // The result depends on both master key and master salt, so one derivation covers the
    // fragments of both.
    EXPECT_EQ(FromHex(kCipherSalt), BytesOf(calculator->DeriveKey(RtpKeyDerivationLabelType::SrtpSalting, 0, fragmented,
                                                                  protocol::crypto::kSrtpAes128CmSha1_80)));
}

TEST_F(RtpKeyDerivationCalculatorTest, WarnsForACipherOtherThanCounterModeAndDerivesAllTheSame) {
    // Both guards have to exist before Create, because the complaint about the cipher is raised
    // while the calculator is being made.
    tavrin::test::ExpectedDebugAssertions expected;
    tavrin::test::CapturedWarnings warnings;
    const auto calculator = Create(protocol::crypto::kSrtpAes128F8Sha1_80);
    EXPECT_TRUE(warnings.Contains(
        "We currently only support AesCounterMode, but an RtpKeyDerivationCalculator was created with [AES F8 Mode]"));
    // The expected key is the counter mode one: the profile's cipher protects packets and doesn't
    // change how this key is derived.
    EXPECT_EQ(FromHex(kCipherKey), BytesOf(calculator->DeriveKey(RtpKeyDerivationLabelType::SrtpEncryption, 0,
                                                                 masterKey_, protocol::crypto::kSrtpAes128F8Sha1_80)));
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
