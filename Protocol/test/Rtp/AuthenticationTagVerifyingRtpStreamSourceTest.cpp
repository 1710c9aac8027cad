// The tag-verifying stage with libsrtp2 as the sender: genuine packets pass (across the sequence-
// number wrap) and reach the decrypting stage as the sender's RTP; a changed byte, a replay and a
// packet without its tag are dropped without an exception.
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/FragmentedBytes.h"
#include "Pipeline/PayloadBuilder.h"
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/AuthenticationTagVerifyingRtpStreamSource.h"
#include "Rtp/DecryptingRtpStreamSource.h"
#include "Rtp/RtpAuthenticationTagCalculatorFactory.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using protocol::test::RtpTestPacket;

// The sender session, the packets and the payload identifier all use this SSRC. SRTP mixes the
// SSRC into the keystream, so both ends have to agree on it.
constexpr uint32_t kSsrc = 0x0c0d0e0f;
// 30 bytes: a 16-byte AES-128 master key followed by a 14-byte master salt. The sender and the
// receiving keychain get the same bytes, so both derive the same session keys.
const std::vector<uint8_t> kKeyAndSalt = {0xe1, 0xf9, 0x7a, 0x0d, 0x3e, 0x01, 0x8b, 0xe0, 0xd6, 0x4f,
                                          0xa3, 0x2c, 0x06, 0xde, 0x41, 0x39, 0x0e, 0xc6, 0x75, 0xad,
                                          0x49, 0x8a, 0xfe, 0xeb, 0xb6, 0x96, 0x0b, 0x3a, 0xab, 0xe6};

// Wraps the bytes of one packet with the sizes the stages go by. The footer is what the caller
// claims, not something measured: 10 describes the tag of the 80-bit profile, and 0 presents the
// same bytes as a packet without a tag.
std::shared_ptr<pipeline::Payload> Payload(const std::vector<uint8_t>& bytes, uint32_t footer,
                                           pipeline::MediaType type = pipeline::MediaType::kSrtp) {
    pipeline::rtp::RtpPayloadInfo info;
    info.type = 96;
    info.headerSize = RtpTestPacket::kFixedHeaderLength;
    info.footerSize = footer;
    pipeline::PayloadBuilder builder;
    builder.WithMediaData(protocol::test::BufferOf(bytes))
        .WithMediaType(type)
        .WithSequenceNumber(RtpTestPacket::SequenceNumber(bytes))
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(kSsrc))
        .WithPayloadInfo(pipeline::PayloadInfo(info, type));
    return builder.BuildPayloadWithMoving();
}

class AuthenticationTagVerifyingRtpStreamSourceTest : public ::testing::Test {
protected:
    // The stages were built with the provider while it was still empty, so they find this keychain
    // through the provider when a packet arrives. The profile has an 80-bit tag, hence the footers
    // of 10 bytes in the tests.
    void SetUp() override {
        const auto profile = protocol::crypto::kSrtpAes128CmSha1_80;
        keychainProvider_->SetRtpKeychain(std::make_shared<RtpKeychain>(
            RtpKeyDerivationCalculatorFactory(bufferFactory_).CreateRtpKeyDerivationCalculator(profile), profile,
            protocol::test::MakeCryptoKey(kKeyAndSalt), RtpKeychain::kSupportedRtpKeyLabels, 0, logger_));
    }

    // What leaves verifying then decrypting.
    std::vector<std::shared_ptr<pipeline::Payload>> Receive(const std::shared_ptr<pipeline::Payload>& payload) {
        std::vector<std::shared_ptr<pipeline::Payload>> out;
        // Decryption runs inside the verifier's sink, so a packet that fails verification never
        // gets there. An empty result means that one of the two stages dropped the packet.
        verifying_->ApplyFilter(payload, [&](const std::shared_ptr<pipeline::Payload>& verified) {
            decrypting_->ApplyFilter(verified,
                                     [&](const std::shared_ptr<pipeline::Payload>& plain) { out.push_back(plain); });
        });
        return out;
    }

    // The stages below are built from these members, and initialization follows the order of
    // declaration, so they must come first.
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", boost::none, false);
    // Both stages share this counter. SRTP's packet index is the number of sequence-number wraps
    // times 65536 plus the sequence number; verifying and decrypting must use the same index, or
    // decryption would run with the wrong keystream.
    const std::shared_ptr<RtpRolloverCounter> rolloverCounter_ = std::make_shared<RtpRolloverCounter>();
    const std::shared_ptr<RtpKeychainProvider> keychainProvider_ = std::make_shared<RtpKeychainProvider>();
    const std::shared_ptr<AuthenticationTagVerifyingRtpStreamSource> verifying_ =
        std::make_shared<AuthenticationTagVerifyingRtpStreamSource>(
            std::make_shared<RtpAuthenticationTagVerifier>(
                rolloverCounter_,
                RtpAuthenticationTagCalculatorFactory(bufferFactory_).CreateRtpAuthenticationTagCalculator(),
                bufferFactory_),
            keychainProvider_, logger_);
    const std::shared_ptr<DecryptingRtpStreamSource> decrypting_ =
        std::make_shared<DecryptingRtpStreamSource>(std::make_shared<RtpPayloadCryptographerFactory>(bufferFactory_),
                                                    rolloverCounter_, keychainProvider_, bufferFactory_, logger_);
};

TEST_F(AuthenticationTagVerifyingRtpStreamSourceTest, GenuinePacketsPassAndForgedOrReplayedOnesAreDropped) {
    protocol::test::LibsrtpSession sender(false, kKeyAndSalt, protocol::test::LibsrtpSession::Direction::Outbound,
                                          kSsrc);
    std::vector<uint8_t> beforeWrap;
    // The sequence number wraps between the second and third packet. The sender's rollover count
    // then goes from 0 to 1, and the receiver has to infer that, because the count is not sent in
    // the packet.
    for (const uint16_t sequenceNumber : {65534, 65535, 0, 1}) {
        const auto rtp = RtpTestPacket::Make(sequenceNumber, kSsrc, 160);
        const auto srtp = sender.Protect(rtp);
        // Kept for the replay check, where it arrives again after the wrap.
        if (sequenceNumber == 65535) {
            beforeWrap = srtp;
        }
        const auto out = Receive(Payload(srtp, 10));
        ASSERT_EQ(out.size(), 1u) << sequenceNumber;
        // What comes out is the payload alone: the fixed header in front and the tag behind are no
        // longer in the buffer.
        EXPECT_EQ(tavrin::crypto::test::BytesOf(out[0]->GetBuffer2()),
                  std::vector<uint8_t>(rtp.begin() + RtpTestPacket::kFixedHeaderLength, rtp.end()));
    }
    // One wrap and sequence number 1: 1 * 65536 + 1 = 65537.
    EXPECT_EQ(rolloverCounter_->GetPacketIndex(), 65537u);

    auto forged = sender.Protect(RtpTestPacket::Make(2, kSsrc, 160));
    // The tag is at the end of the packet, so flipping a bit of the last byte damages the tag and
    // leaves the payload as it was.
    forged[forged.size() - 1] ^= 0x01;
    EXPECT_TRUE(Receive(Payload(forged, 10)).empty()) << "a changed tag byte";
    auto changedPayload = sender.Protect(RtpTestPacket::Make(3, kSsrc, 160));
    // Byte 20 lies beyond the 12-byte fixed header, in the encrypted payload. The tag is computed
    // over the encrypted bytes, so it no longer fits.
    changedPayload[20] ^= 0x80;
    EXPECT_TRUE(Receive(Payload(changedPayload, 10)).empty()) << "a changed payload byte";
    // Sequence number 65535 belongs before the wrap and has index 65535, two behind the newest,
    // 65537. Its tag is genuine, so it is refused for having been received already.
    EXPECT_TRUE(Receive(Payload(beforeWrap, 10)).empty()) << "a replay";
    const auto fresh = sender.Protect(RtpTestPacket::Make(4, kSsrc, 160));
    EXPECT_TRUE(Receive(Payload(fresh, 0)).empty()) << "no footer: dropped, not thrown";
    // The same bytes as in the step before, now with the right footer. Had the dropped attempt
    // been recorded as received, this one would be refused as a replay.
    EXPECT_EQ(Receive(Payload(fresh, 10)).size(), 1u) << "the refused packets left the counter alone";
    // Packets 2 and 3 were refused and left no trace, so the index goes from 65537 straight to
    // 65536 + 4 = 65540.
    EXPECT_EQ(rolloverCounter_->GetPacketIndex(), 65540u);

    // A payload marked as plain RTP has no tag to check and nothing to decrypt; both stages hand
    // on the very same object.
    const auto plain = Payload(RtpTestPacket::Make(9, kSsrc, 10), 0, pipeline::MediaType::kRtp);
    const auto passed = Receive(plain);
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0], plain);
}

TEST_F(AuthenticationTagVerifyingRtpStreamSourceTest, SrtpBeforeAnyKeychainIsDroppedNotThrown) {
    protocol::test::LibsrtpSession sender(false, kKeyAndSalt, protocol::test::LibsrtpSession::Direction::Outbound,
                                          kSsrc);
    const auto srtp = sender.Protect(RtpTestPacket::Make(7, kSsrc, 160));
    // SetUp fills keychainProvider_, not this one, so the stage built on it has no keys.
    const auto unkeyedProvider = std::make_shared<RtpKeychainProvider>();
    AuthenticationTagVerifyingRtpStreamSource unkeyed(
        std::make_shared<RtpAuthenticationTagVerifier>(
            rolloverCounter_,
            RtpAuthenticationTagCalculatorFactory(bufferFactory_).CreateRtpAuthenticationTagCalculator(),
            bufferFactory_),
        unkeyedProvider, logger_);
    size_t passed = 0;
    unkeyed.ApplyFilter(Payload(srtp, 10), [&](const std::shared_ptr<pipeline::Payload>&) { ++passed; });
    EXPECT_EQ(passed, 0u);
    // The same packet goes through the keyed stages. It passes just because the first attempt did
    // not mark its index as received.
    EXPECT_EQ(Receive(Payload(srtp, 10)).size(), 1u) << "the dropped packet left the shared counter alone";
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
