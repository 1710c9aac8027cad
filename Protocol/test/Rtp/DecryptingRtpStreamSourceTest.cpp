// The decrypting stage of the receive pipeline against libsrtp2 as the sender: every packet that
// authenticated comes out as the sender's RTP payload (after the header extension, which is kept),
// across a sequence-number wrap; other payloads pass untouched and a packet shorter than its header
// and tag is dropped, never read past its end.
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/DecryptingRtpStreamSource.h"
#include "Rtp/RtpAuthenticationTagCalculatorFactory.h"
#include "Rtp/RtpAuthenticationTagVerifier.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using protocol::test::RtpTestPacket;
using ConstView = memory::Buffer2View<const uint8_t*>;

constexpr uint32_t kDecryptingRtpStreamSourceSsrc = 0x2a3b4c5d;
const std::vector<uint8_t> kKeyAndSalt = {0xe1, 0xf9, 0x7a, 0x0d, 0x3e, 0x01, 0x8b, 0xe0, 0xd6, 0x4f,
                                          0xa3, 0x2c, 0x06, 0xde, 0x41, 0x39, 0x0e, 0xc6, 0x75, 0xad,
                                          0x49, 0x8a, 0xfe, 0xeb, 0xb6, 0x96, 0x0b, 0x3a, 0xab, 0xe6};
constexpr size_t kTagLength = 10;

std::vector<uint8_t> BytesOf(const memory::Buffer2& buffer) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < buffer.GetNumberOfFragments(); ++i) {
        const auto& fragment = buffer.GetFragment(i);
        bytes.insert(bytes.end(), fragment.GetBytes(), fragment.GetBytes() + fragment.size);
    }
    return bytes;
}

class DecryptingRtpStreamSourceTest : public ::testing::Test {
protected:
    void SetUp() override { UseKeys(kKeyAndSalt); }

    // A keychain of the master key and salt, set in the provider in place of the one before.
    void UseKeys(const std::vector<uint8_t>& keyAndSalt) {
        const auto profile = protocol::crypto::kSrtpAes128CmSha1_80;
        keychain_ = std::make_shared<RtpKeychain>(
            RtpKeyDerivationCalculatorFactory(bufferFactory_).CreateRtpKeyDerivationCalculator(profile), profile,
            protocol::test::MakeCryptoKey(keyAndSalt), RtpKeychain::kSupportedRtpKeyLabels, 0, logger_);
        keychainProvider_->SetRtpKeychain(keychain_);
    }

    // The SRTP payload as the receive path hands it on, once its tag verified.
    std::shared_ptr<pipeline::Payload> Received(const std::vector<uint8_t>& srtp, size_t extensionLength) {
        const memory::Buffer2 buffer = protocol::test::BufferOf(srtp);
        EXPECT_TRUE(verifier_->AuthenticatePacket(RtpTestPacket::SequenceNumber(srtp), ConstView(buffer), *keychain_));
        return Payload(srtp, extensionLength, pipeline::MediaType::kSrtp);
    }

    static std::shared_ptr<pipeline::Payload> Payload(const std::vector<uint8_t>& bytes, size_t extensionLength,
                                                      pipeline::MediaType type) {
        pipeline::rtp::RtpPayloadInfo info;
        info.type = 96;
        info.headerSize = RtpTestPacket::kFixedHeaderLength;
        info.extensionHeaderSize = static_cast<uint32_t>(extensionLength);
        info.footerSize = kTagLength;
        pipeline::PayloadBuilder builder;
        builder.WithMediaData(protocol::test::BufferOf(bytes))
            .WithMediaType(type)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(uint64_t{0x77} << 32 | kDecryptingRtpStreamSourceSsrc))
            .WithPayloadInfo(pipeline::PayloadInfo(info, type));
        return builder.BuildPayloadWithMoving();
    }

    std::vector<std::shared_ptr<pipeline::Payload>> Apply(const std::shared_ptr<pipeline::Payload>& payload) {
        std::vector<std::shared_ptr<pipeline::Payload>> out;
        stage_->ApplyFilter(payload,
                            [&out](const std::shared_ptr<pipeline::Payload>& passed) { out.push_back(passed); });
        return out;
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", boost::none, false);
    const std::shared_ptr<RtpRolloverCounter> rolloverCounter_ = std::make_shared<RtpRolloverCounter>();
    const std::shared_ptr<RtpKeychainProvider> keychainProvider_ = std::make_shared<RtpKeychainProvider>();
    const std::shared_ptr<RtpAuthenticationTagVerifier> verifier_ = std::make_shared<RtpAuthenticationTagVerifier>(
        rolloverCounter_, RtpAuthenticationTagCalculatorFactory(bufferFactory_).CreateRtpAuthenticationTagCalculator(),
        bufferFactory_);
    const std::shared_ptr<DecryptingRtpStreamSource> stage_ =
        std::make_shared<DecryptingRtpStreamSource>(std::make_shared<RtpPayloadCryptographerFactory>(bufferFactory_),
                                                    rolloverCounter_, keychainProvider_, bufferFactory_, logger_);
    std::shared_ptr<RtpKeychain> keychain_;
};

TEST_F(DecryptingRtpStreamSourceTest, LibsrtpPacketsComeOutAsTheirPayloadsAfterTheExtension) {
    struct Case {
        uint16_t sequenceNumber;
        size_t payloadLength;
        bool extension;
        uint64_t index;
        // Handed over by the receive road: decrypted and passed on as the same payload.
        bool handedOver;
    };
    const std::vector<Case> cases = {
        {65534, 100, false, 65534, false},
        {65535, 100, true, 65535, true},  // 8 extension bytes kept in front: 108 out
        {0, 0, false, 65536, true},       // empty payload, first packet after the wrap (ROC 1)
        {1, 1200, true, 65537, false},
    };
    protocol::test::LibsrtpSession sender(false, kKeyAndSalt, protocol::test::LibsrtpSession::Direction::Outbound,
                                          kDecryptingRtpStreamSourceSsrc);
    for (const auto& c : cases) {
        const auto rtp =
            RtpTestPacket::Make(c.sequenceNumber, kDecryptingRtpStreamSourceSsrc, c.payloadLength, 0, c.extension);
        const size_t extensionLength = c.extension ? 8 : 0;
        const auto srtp = sender.Protect(rtp);
        const auto received = Received(srtp, extensionLength);
        if (c.handedOver) {
            pipeline::PayloadRewriter::HandOver(received);
        }
        const pipeline::Payload* const address = received.get();
        const uint8_t* const block = received->GetBuffer2().GetFragment(0).data.get();
        const auto out = Apply(received);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].get() == address, c.handedOver) << "sequence number " << c.sequenceNumber;
        // Decrypted where it lies: the media is one fragment of the datagram's block (empty media
        // too), shared only with the payload the stage did not rewrite.
        ASSERT_EQ(out[0]->GetBuffer2().GetNumberOfFragments(), 1u);
        EXPECT_EQ(out[0]->GetBuffer2().GetFragment(0).data.get(), block);
        EXPECT_EQ(out[0]->GetBuffer2().GetFragment(0).data.use_count(), c.handedOver ? 1 : 2);
        EXPECT_EQ(rolloverCounter_->GetPacketIndex(), c.index);
        EXPECT_EQ(out[0]->GetMediaType(), pipeline::MediaType::kRtp);
        const auto& info = out[0]->GetPayloadInfo().GetRtpInfo();
        EXPECT_EQ(out[0]->GetPayloadInfo().GetMediaType(), pipeline::MediaType::kRtp);
        EXPECT_EQ(info.headerSize, 0u);
        EXPECT_EQ(info.footerSize, 0u);
        EXPECT_EQ(info.extensionHeaderSize, extensionLength);
        EXPECT_EQ(info.type, 96u);
        EXPECT_EQ(out[0]->GetPayloadIdentifier().GetValue(), uint64_t{0x77} << 32 | kDecryptingRtpStreamSourceSsrc);
        const std::vector<uint8_t> expected(rtp.begin() + RtpTestPacket::kFixedHeaderLength, rtp.end());
        EXPECT_EQ(BytesOf(out[0]->GetBuffer2()), expected) << "sequence number " << c.sequenceNumber;
    }
}

// The keys follow the keychain the provider holds: a packet after a new master key decrypts under
// the new key, and one after the first key again under that one.
TEST_F(DecryptingRtpStreamSourceTest, EachPacketDecryptsUnderTheKeychainSetLast) {
    std::vector<uint8_t> otherKeyAndSalt = kKeyAndSalt;
    for (uint8_t& byte : otherKeyAndSalt) {
        byte ^= 0x5a;
    }
    const struct {
        uint16_t sequenceNumber;
        const std::vector<uint8_t>* keyAndSalt;
    } packets[] = {{1, &kKeyAndSalt}, {2, &kKeyAndSalt}, {3, &otherKeyAndSalt}, {4, &kKeyAndSalt}};
    const std::vector<uint8_t>* current = &kKeyAndSalt;
    for (const auto& packet : packets) {
        if (packet.keyAndSalt != current) {
            current = packet.keyAndSalt;
            UseKeys(*current);
        }
        protocol::test::LibsrtpSession sender(false, *packet.keyAndSalt,
                                              protocol::test::LibsrtpSession::Direction::Outbound,
                                              kDecryptingRtpStreamSourceSsrc);
        const auto rtp = RtpTestPacket::Make(packet.sequenceNumber, kDecryptingRtpStreamSourceSsrc, 100);
        const auto out = Apply(Received(sender.Protect(rtp), 0));
        ASSERT_EQ(out.size(), 1u);
        const std::vector<uint8_t> expected(rtp.begin() + RtpTestPacket::kFixedHeaderLength, rtp.end());
        EXPECT_EQ(BytesOf(out[0]->GetBuffer2()), expected) << "sequence number " << packet.sequenceNumber;
    }
}

TEST_F(DecryptingRtpStreamSourceTest, OtherPayloadsPassAndShortPacketsAreDropped) {
    const auto rtp = RtpTestPacket::Make(5, kDecryptingRtpStreamSourceSsrc, 20);
    const auto plain = Payload(rtp, 0, pipeline::MediaType::kRtp);
    const auto out = Apply(plain);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], plain);

    // 12 header bytes and a 4-byte stub where a 10-byte tag should be.
    const std::vector<uint8_t> truncated(rtp.begin(), rtp.begin() + 16);
    EXPECT_TRUE(Apply(Payload(truncated, 0, pipeline::MediaType::kSrtp)).empty());
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
