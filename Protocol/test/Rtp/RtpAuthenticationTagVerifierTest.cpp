/*
 * Tests the check that a received SRTP packet must pass before the receiver's state moves. A test
 * sender protects packets with the same profile and master key that the verifier's keychain is
 * built from, and the verifier recomputes the tag and compares. The rollover counter is shared
 * between fixture and verifier, so the tests can read from it what a packet changed: a verified
 * packet advances it, a refused one leaves it as it was.
 */
#include "Rtp/RtpAuthenticationTagCalculatorFactory.h"
#include "Rtp/RtpAuthenticationTagVerifier.h"

#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/FakeRtpHeader.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "ProtocolTest/SrtpTestSender.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using ConstView = memory::Buffer2View<const uint8_t*>;
using tavrin::protocol::test::RtpTestPacket;

class RtpAuthenticationTagVerifierTest : public testing::Test {
protected:
    std::shared_ptr<RtpKeychain> Keychain(const std::vector<uint8_t>& keyAndSalt) {
        return std::make_shared<RtpKeychain>(
            RtpKeyDerivationCalculatorFactory(bufferFactory_).CreateRtpKeyDerivationCalculator(profile_), profile_,
            tavrin::protocol::test::MakeCryptoKey(keyAndSalt), RtpKeychain::kSupportedRtpKeyLabels, 0,
            std::make_shared<logging::Logger>("Verifier", boost::none, false));
    }

    // Takes the sequence number from the packet's own bytes, so the packet must be long enough to
    // contain it; the 3-byte case below calls AuthenticatePacket directly instead.
    bool Authenticate(const std::vector<uint8_t>& packet, const std::shared_ptr<RtpKeychain>& keychain) {
        return verifier_->AuthenticateBuffer(
            std::make_shared<tavrin::protocol::test::FakeRtpHeader>(RtpTestPacket::SequenceNumber(packet)),
            std::make_shared<memory::Buffer2IBufferAdapter>(tavrin::protocol::test::BufferOf(packet)), keychain);
    }

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> profile_ =
        protocol::crypto::kSrtpAes128CmSha1_32;
    // 30 bytes are the 16-byte master key and 14-byte master salt of the AES-128 profile.
    const std::vector<uint8_t> keyAndSalt_ = std::vector<uint8_t>(30, 0x42);
    const std::shared_ptr<RtpRolloverCounter> counter_ = std::make_shared<RtpRolloverCounter>();
    const std::shared_ptr<RtpAuthenticationTagVerifier> verifier_ = std::make_shared<RtpAuthenticationTagVerifier>(
        counter_, RtpAuthenticationTagCalculatorFactory(bufferFactory_).CreateRtpAuthenticationTagCalculator(),
        bufferFactory_);
    tavrin::protocol::test::SrtpTestSender sender_{profile_, tavrin::protocol::test::MakeCryptoKey(keyAndSalt_)};
};

TEST_F(RtpAuthenticationTagVerifierTest, APacketThatFailsChangesNothing) {
    const std::vector<uint8_t> genuine = sender_.Protect(RtpTestPacket::Make(1000, 0x1234, 160));
    const auto keychain = Keychain(keyAndSalt_);
    // The changes cover payload, header, tag, length and key in turn. All cases use one counter,
    // so a state change left by any of them would also show in the cases after it.
    const struct {
        std::string name;
        std::function<std::vector<uint8_t>()> make;
        std::shared_ptr<RtpKeychain> keychain;
    } failures[] = {
        {"payload bit flipped",
         [&] {
             auto p = genuine;
             p[40] ^= 0x01;
             return p;
         },
         keychain},
        {"header bit flipped",
         [&] {
             auto p = genuine;
             // Byte 5 lies in the RTP timestamp, so the sequence number stays 1000 and only the
             // tag can reveal the change.
             p[5] ^= 0x80;
             return p;
         },
         keychain},
        {"tag bit flipped",
         [&] {
             auto p = genuine;
             p.back() ^= 0x01;
             return p;
         },
         keychain},
        {"tag cut off", [&] { return std::vector<uint8_t>(genuine.begin(), genuine.end() - 4); }, keychain},
        {"shorter than a tag", [&] { return std::vector<uint8_t>(genuine.begin(), genuine.begin() + 3); }, keychain},
        {"another master key", [&] { return genuine; }, Keychain(std::vector<uint8_t>(30, 0x43))},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        const std::vector<uint8_t> packet = failure.make();
        if (packet.size() >= 4) {
            EXPECT_FALSE(Authenticate(packet, failure.keychain));
        } else {
            const memory::Buffer2 buffer = tavrin::protocol::test::BufferOf(packet);
            EXPECT_FALSE(verifier_->AuthenticatePacket(1000, ConstView(buffer), *failure.keychain));
        }
        // AssertInitialized throws until a first packet has been accepted, which tells an
        // untouched counter from one that really stands at 0.
        EXPECT_THROW(counter_->AssertInitialized(), system::TavrinException);
        EXPECT_EQ(0u, counter_->GetRolloverCount());
    }
    // The genuine packet is taken once, and its replay refused.
    EXPECT_TRUE(Authenticate(genuine, keychain));
    // The index is the rollover count times 65536 plus the sequence number, here 0 + 1000.
    // Accepting the genuine packet after all the failures shows that none of them used up its
    // index.
    EXPECT_EQ(1000u, counter_->GetPacketIndex());
    EXPECT_FALSE(Authenticate(genuine, keychain));
}

TEST_F(RtpAuthenticationTagVerifierTest, AKeychainWithoutKeysVerifiesNothing) {
    auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    // This keychain gets its keys through the retriever instead of from a given master key. With
    // none to be had, even a properly protected packet must be refused, without an exception.
    const auto keychain =
        std::make_shared<RtpKeychain>(std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory_), retriever,
                                      RtpKeychain::kSupportedRtpKeyLabels, 0, protocol::sdp::SdpMediaValueType::kAudio,
                                      std::make_shared<logging::Logger>("Verifier", boost::none, false));
    tavrin::test::CapturingLogSink log;
    EXPECT_FALSE(Authenticate(sender_.Protect(RtpTestPacket::Make(1, 0x1234, 20)), keychain));
    EXPECT_THROW(counter_->AssertInitialized(), system::TavrinException);
}

TEST_F(RtpAuthenticationTagVerifierTest, TakesTheRolloverCountOfTheTagThatVerifies) {
    const auto keychain = Keychain(keyAndSalt_);
    // The sequence number wraps after 65535, and from then on the sender's tags cover a rollover
    // count of 1. The verifier has to try that count for packet 0 although its counter still says
    // 0, or the tag would not match.
    for (const uint16_t sequenceNumber : {65534, 65535, 0, 1}) {
        EXPECT_TRUE(Authenticate(sender_.Protect(RtpTestPacket::Make(sequenceNumber, 0x1234, 10)), keychain))
            << sequenceNumber;
    }
    EXPECT_EQ(1u, counter_->GetRolloverCount());
    // 65536 + 1 = 65537, the index of the last packet, with sequence number 1 after one rollover.
    EXPECT_EQ((uint64_t{1} << 16) + 1, counter_->GetPacketIndex());
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
