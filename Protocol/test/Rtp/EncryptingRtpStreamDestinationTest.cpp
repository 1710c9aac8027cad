// The SRTP send stages of the assembly line (create, initialize, encrypt, serialize the header,
// close) against libsrtp2 as the receiving peer: what leaves the line, with the tag of RFC 3711
// appended, must be taken by libsrtp and give back the original RTP packet, across a sequence
// number wrap and under a roll-over counter above 0.
#include "Rtp/AuthenticationTaggingRtpStreamDestination.h"
#include "Rtp/EncryptingRtpStreamDestination.h"
#include "Rtp/HeaderSerializingRtpStreamDestination.h"
#include "Rtp/Parsing/RtpHeaderExtensionWriter.h"
#include "Rtp/Parsing/RtpMessageWriter.h"
#include "Rtp/RtpAssemblyLineClosingFilter.h"
#include "Rtp/RtpAssemblyLineCreatingFilter.h"
#include "Rtp/RtpAssemblyLineInitializingFilter.h"
#include "Rtp/RtpAssemblyLineUtilities.h"
#include "Rtp/RtpAuthenticationTagCalculatorFactory.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SrtpTestKeys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using pipeline::PayloadContainer;
using pipeline::rtp::RtpPayloadInfo;
using ContainerSink = pipeline::MediaSinkHandler2<PayloadContainer&&>;
using ConstView = memory::Buffer2View<const uint8_t*>;

// Given both to the packets and to the libsrtp sessions, which look up their stream by SSRC.
constexpr uint32_t kSsrc = 0x2a3b4c5d;
// The 80-bit tag of the SHA1_80 profile set in Reset, in bytes. The two must change together, or
// libsrtp will look for the tag in the wrong place.
constexpr size_t kTagLength = 10;

// Sixteen key bytes followed by fourteen salt bytes. Sender and receiver both call this, which is
// how they come to share a key.
std::vector<uint8_t> KeyAndSalt() {
    std::vector<uint8_t> bytes(30);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The cast cuts the sum to 8 bits. Byte 27 is 64 + 189 = 253, and byte 28 would be 260 and
        // becomes 4.
        bytes[i] = static_cast<uint8_t>(0x40 + 7 * i);
    }
    return bytes;
}

// Makes a contiguous copy, so a test can append a tag or let libsrtp decrypt it without touching
// the payload.
std::vector<uint8_t> BytesOf(const Payload& payload) {
    const memory::Buffer2& buffer = payload.GetBuffer2();
    std::vector<uint8_t> bytes(buffer.GetTotalSize());
    memory::Buffer2ViewAccessor::ReadBytes(ConstView(buffer), bytes.data(), 0, bytes.size());
    return bytes;
}

// The payload the send pipeline carries for an RTP packet made by RtpTestPacket: the header fields
// in the payload and its info, the whole packet as data.
std::shared_ptr<Payload> PayloadOf(const std::vector<uint8_t>& rtp, uint64_t extendedSequenceNumber,
                                   MediaType type = MediaType::kRtp) {
    RtpPayloadInfo info;
    // The top bit of this byte is the marker, which goes into the payload below, and the low 7
    // bits are the payload type.
    info.type = rtp[1] & 0x7f;
    info.contributingSrcCount = rtp[0] & 0x0f;
    for (size_t i = 0; i < info.contributingSrcCount; ++i) {
        // Each source is 4 bytes, most significant first, starting after the 12 fixed bytes, so
        // source 1 is at offset 16. The first byte is widened to unsigned before the shift,
        // because moving a byte of 0x80 or more up by 24 would not fit in an int.
        info.contributingSrcs[i] = static_cast<uint32_t>(rtp[12 + 4 * i]) << 24 | rtp[13 + 4 * i] << 16 |
                                   rtp[14 + 4 * i] << 8 | rtp[15 + 4 * i];
    }
    // The fixed header and the sources only, so two sources give 12 + 8 = 20. The extension is
    // counted separately below as what is left of the packet's full header length.
    info.headerSize = 12 + 4 * info.contributingSrcCount;
    info.extensionHeaderSize =
        static_cast<uint32_t>(tavrin::protocol::test::RtpTestPacket::HeaderLength(rtp) - info.headerSize);
    const uint32_t timestamp = static_cast<uint32_t>(rtp[4]) << 24 | rtp[5] << 16 | rtp[6] << 8 | rtp[7];
    pipeline::PayloadBuilder builder;
    builder.WithMediaData(tavrin::protocol::test::BufferOf(rtp))
        .WithMediaType(type)
        .WithSequenceNumber(extendedSequenceNumber)
        .WithRtpTimeStamp(timestamp)
        .WithMarker((rtp[1] & 0x80) != 0 ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone)
        .WithPayloadIdentifier(
            pipeline::PayloadIdentifier((uint64_t{0x77} << 32) | tavrin::protocol::test::RtpTestPacket::Ssrc(rtp)))
        .WithPayloadInfo(pipeline::PayloadInfo(info, type));
    return builder.BuildPayloadWithMoving();
}

// Holds the send stages and the state they share. The roll-over counter and the keychain are used
// by the encryptor and by the tag calculation alike, so both work from the same packet index and
// keys. A test moves the counter with Advance, runs the packet through Send, and adds the tag with
// WithTag before the next packet.
class EncryptingRtpStreamDestinationTest : public testing::Test {
protected:
    explicit EncryptingRtpStreamDestinationTest(uint32_t rolloverCount = 0) { Reset(rolloverCount); }

    // Replaces the parts that carry state from packet to packet, so a test can run several
    // independent streams. The order is needed, as the keychain takes the new retriever and the
    // encryptor takes the new counter and keychain. A stage built earlier by a test would go on
    // using the old objects.
    void Reset(uint32_t rolloverCount) {
        rolloverCounter_ = std::make_shared<RtpRolloverCounter>(rolloverCount);
        retriever_ = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
        // Only the Local direction has a candidate, because sending protects with the local key.
        // There is no address pair.
        retriever_->candidates[protocol::crypto::CryptoType::Local] = {
            {protocol::crypto::kSrtpAes128CmSha1_80, tavrin::protocol::test::MakeCryptoKey(KeyAndSalt()), boost::none}};
        // The start index is the roll-over count moved up by 16 bits, so count 3 gives 196608. The
        // count is widened to 64 bits first, or its upper bits would be lost in the shift.
        keychain_ = std::make_shared<RtpKeychain>(std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory_),
                                                  retriever_, RtpKeychain::kSupportedRtpKeyLabels,
                                                  uint64_t{rolloverCount} << 16,
                                                  protocol::sdp::SdpMediaValueType::kVideo, logger_);
        // No next destination is given, since the tests call ApplyFilter with a sink of their own.
        encryptor_ = std::make_shared<EncryptingRtpStreamDestination>(
            nullptr, std::make_shared<RtpPayloadCryptographerFactory>(bufferFactory_), rolloverCounter_, bufferFactory_,
            keychain_, logger_);
    }

    // Runs the assembly line as the send pipeline orders it; nothing when a stage dropped it.
    std::optional<PayloadContainer> Send(const std::shared_ptr<Payload>& payload) {
        // The sinks are built from the last stage to the first, since each one captures the next
        // by reference. They and `out` are locals, so every stage has to call its sink before
        // ApplyFilter returns. If one does not call it, `out` stays empty, which is how a dropped
        // packet is seen.
        std::optional<PayloadContainer> out;
        const ContainerSink close([&](PayloadContainer&& c) {
            closer_.ApplyFilter(std::move(c), ContainerSink([&](PayloadContainer&& done) { out = std::move(done); }));
        });
        const ContainerSink serialize([&](PayloadContainer&& c) { serializer_.ApplyFilter(std::move(c), close); });
        const ContainerSink encrypt([&](PayloadContainer&& c) { encryptor_->ApplyFilter(std::move(c), serialize); });
        const ContainerSink initialize([&](PayloadContainer&& c) { initializer_.ApplyFilter(std::move(c), encrypt); });
        creator_.ApplyFilter(PayloadContainer(payload), initialize);
        return out;
    }

    // What the tagging stage adds: the RFC 3711 tag over the packet and the ROC.
    std::vector<uint8_t> WithTag(std::vector<uint8_t> srtp) {
        const memory::Buffer2 packet = tavrin::protocol::test::BufferOf(srtp);
        // Takes the index of the packet last given to Advance. Tagging an earlier packet after the
        // counter has moved across a wrap would use the wrong roll-over count, and libsrtp would
        // reject it.
        const uint64_t index = rolloverCounter_->GetPacketIndex();
        // The calculator writes its full output, of which only the first 10 bytes are sent.
        uint8_t tag[RtpAuthenticationTagCalculator::kOutputLength];
        tagCalculator_->CalculateAuthenticationTag(
            ConstView(packet),
            ConstView(keychain_->GetCryptoKeyWithSequenceNumber(RtpKeychain::Label::SrtpMessageAuthentication, index)),
            rolloverCounter_, 0, tag);
        // Appended only after the calculation, since the tag covers the packet without itself.
        srtp.insert(srtp.end(), tag, tag + kTagLength);
        return srtp;
    }

    // The roll-over counter as its updating stage keeps it for each packet sent.
    void Advance(uint16_t sequenceNumber) {
        // The offset is estimated against the current state and then applied with the number.
        // Going from 65535 to 0 has to raise the count by one, and calling this out of order would
        // disturb the next estimate.
        rolloverCounter_->TryUpdateSequenceNumber(sequenceNumber,
                                                  rolloverCounter_->EstimateRolloverOffset(sequenceNumber));
    }

    // Declared ahead of the stages below because their initializers use it. It and the logger are
    // also ready before the constructor body calls Reset.
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("EncryptingRtpStreamDestinationTest", boost::none, false);
    std::shared_ptr<RtpRolloverCounter> rolloverCounter_;
    std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever> retriever_;
    std::shared_ptr<RtpKeychain> keychain_;
    std::shared_ptr<EncryptingRtpStreamDestination> encryptor_;
    // The tag length passed here is the same figure the tagging stage reports as its potential
    // added size, which the tagging test checks.
    RtpAssemblyLineCreatingFilter creator_{bufferFactory_, true, kTagLength};
    // Copies through the payload, so the encryptor changes the line's bytes and not those of the
    // payload handed in.
    RtpAssemblyLineInitializingFilter initializer_{
        RtpAssemblyLineInitializingFilter::CopyExtent::kThroughPayload, false, true, true, true, nullptr};
    HeaderSerializingRtpStreamDestination serializer_{
        nullptr, std::make_shared<parsing::RtpMessageWriter>(bufferFactory_, parsing::RtpHeaderExtensionWriter())};
    RtpAssemblyLineClosingFilter closer_;
    const std::shared_ptr<RtpAuthenticationTagCalculator> tagCalculator_ =
        RtpAuthenticationTagCalculatorFactory(bufferFactory_).CreateRtpAuthenticationTagCalculator();
};

TEST_F(EncryptingRtpStreamDestinationTest, LibsrtpTakesWhatTheLineSendsAcrossWrapsAndRolloverCounts) {
    struct Stream {
        std::string name;
        uint32_t rolloverCount;
        uint16_t first;
        size_t count;
        uint8_t sources;
        bool extension;
    };
    // Starting at 65530, 12 packets give six numbers up to 65535 and six from 0 to 5. The last
    // stream sends 65534, 65535, 0 and 1, so its count goes from 3 to 4.
    const Stream streams[] = {
        {"from 1", 0, 1, 20, 0, false},
        {"across the wrap", 0, 65530, 12, 0, false},
        {"across the wrap with CSRCs and an extension in clear", 0, 65533, 6, 2, true},
        {"roll-over count 3 across its wrap", 3, 65534, 4, 1, false},
    };
    for (const Stream& stream : streams) {
        SCOPED_TRACE(stream.name);
        Reset(stream.rolloverCount);
        // The receiver must be told the starting count. A packet carries only the low 16 bits of
        // its index, so a receiver starting at 0 would fail the tag check of a stream at count 3.
        tavrin::protocol::test::LibsrtpSession receiver(false, KeyAndSalt(),
                                                        tavrin::protocol::test::LibsrtpSession::Direction::Inbound,
                                                        kSsrc, stream.rolloverCount);
        // For the last stream this is 196608 + 65534 = 262142. Two packets later it is 262144,
        // whose low 16 bits are 0, so the cast below gives the wrapped number.
        uint64_t extended = (uint64_t{stream.rolloverCount} << 16) + stream.first;
        for (size_t n = 0; n < stream.count; ++n, ++extended) {
            const auto sequenceNumber = static_cast<uint16_t>(extended);
            // The payload grows by 7 bytes per packet. In the longest stream packet 14 has 128
            // bytes, exactly eight AES blocks, while the others end in a partial block.
            const std::vector<uint8_t> rtp = tavrin::protocol::test::RtpTestPacket::Make(
                sequenceNumber, kSsrc, 30 + n * 7, stream.sources, stream.extension);
            // Has to come before Send and WithTag, since the packet index is taken from the shared
            // counter.
            Advance(sequenceNumber);
            const auto input = PayloadOf(rtp, extended);
            auto sent = Send(input);
            ASSERT_TRUE(sent.has_value());
            // The closing stage has moved the finished bytes into `payload`, so no open line may
            // remain.
            ASSERT_FALSE(sent->assemblyLinePayload.has_value());
            // Encrypted in the line's own bytes: what was handed in stays plain.
            EXPECT_EQ(BytesOf(*input), rtp);
            EXPECT_EQ(sent->payload->GetMediaType(), MediaType::kSrtp);
            std::vector<uint8_t> srtp = BytesOf(*sent->payload);
            // Encryption keeps the length. The 10 tag bytes are added only by WithTag.
            ASSERT_EQ(srtp.size(), rtp.size());
            const size_t clear = tavrin::protocol::test::RtpTestPacket::HeaderLength(rtp);
            // Header and extension leave in clear, the payload does not.
            EXPECT_TRUE(std::equal(rtp.begin(), rtp.begin() + static_cast<long>(clear), srtp.begin()));
            EXPECT_FALSE(
                std::equal(rtp.begin() + static_cast<long>(clear), rtp.end(), srtp.begin() + static_cast<long>(clear)));
            std::vector<uint8_t> packet = WithTag(srtp);
            // Works in place: libsrtp checks the tag, removes it and decrypts, so `packet` can be
            // compared directly with the original.
            ASSERT_EQ(receiver.Unprotect(&packet), srtp_err_status_ok) << "sequence number " << sequenceNumber;
            EXPECT_EQ(packet, rtp) << "sequence number " << sequenceNumber;
        }
        // Both sides counted the wrap on their own, libsrtp from the sequence numbers it received,
        // and must arrive at the same count.
        EXPECT_EQ(receiver.GetRolloverCount(), rolloverCounter_->GetRolloverCount());
    }
}

TEST_F(EncryptingRtpStreamDestinationTest, TheTaggingStageAppendsWhatLibsrtpVerifies) {
    // Built on the fixture's counter and keychain, so it must not be kept across a Reset.
    auto tagger = std::make_shared<AuthenticationTaggingRtpStreamDestination>(nullptr, tagCalculator_, rolloverCounter_,
                                                                              keychain_, logger_);
    EXPECT_EQ(tagger->GetPotentialSizeAddedToContainer(), kTagLength);
    tavrin::protocol::test::LibsrtpSession receiver(
        false, KeyAndSalt(), tavrin::protocol::test::LibsrtpSession::Direction::Inbound, kSsrc, 0);
    // Sends 65534, 65535, 0 and 1, so tags are made on both sides of the wrap.
    for (uint64_t extended = 65534; extended < 65534 + 4; ++extended) {
        const auto sequenceNumber = static_cast<uint16_t>(extended);
        const std::vector<uint8_t> rtp =
            tavrin::protocol::test::RtpTestPacket::Make(sequenceNumber, kSsrc, 100, 1, true);
        Advance(sequenceNumber);
        std::optional<PayloadContainer> out;
        const ContainerSink close([&](PayloadContainer&& c) {
            // A failed ASSERT leaves only this lambda. The closing stage is then not run and `out`
            // stays empty, so the check after the line ends the test.
            ASSERT_TRUE(RtpAssemblyLineUtilities::IsOpen(c));
            EXPECT_EQ(RtpAssemblyLineUtilities::GetAssemblyLinePayload(c)->GetPayloadInfo().GetRtpInfo().footerSize,
                      kTagLength);
            closer_.ApplyFilter(std::move(c), ContainerSink([&](PayloadContainer&& done) { out = std::move(done); }));
        });
        const ContainerSink tag([&](PayloadContainer&& c) { tagger->ApplyFilter(std::move(c), close); });
        // Tagging follows the header, because the tag covers the header bytes and they must
        // already be written in the line.
        const ContainerSink serialize([&](PayloadContainer&& c) { serializer_.ApplyFilter(std::move(c), tag); });
        const ContainerSink encrypt([&](PayloadContainer&& c) { encryptor_->ApplyFilter(std::move(c), serialize); });
        const ContainerSink initialize([&](PayloadContainer&& c) { initializer_.ApplyFilter(std::move(c), encrypt); });
        creator_.ApplyFilter(PayloadContainer(PayloadOf(rtp, extended)), initialize);
        ASSERT_TRUE(out.has_value());
        std::vector<uint8_t> packet = BytesOf(*out->payload);
        ASSERT_EQ(packet.size(), rtp.size() + kTagLength);
        ASSERT_EQ(receiver.Unprotect(&packet), srtp_err_status_ok) << "sequence number " << sequenceNumber;
        EXPECT_EQ(packet, rtp);
    }

    // A control payload passes untouched.
    pipeline::PayloadBuilder control;
    control.WithMediaType(MediaType::kControl);
    std::optional<PayloadContainer> passed;
    // Given to the tagger directly, without opening a line first.
    tagger->ApplyFilter(PayloadContainer(control.BuildPayloadWithMoving()),
                        ContainerSink([&](PayloadContainer&& c) { passed = std::move(c); }));
    ASSERT_TRUE(passed.has_value());
    EXPECT_EQ(passed->payload->GetMediaType(), MediaType::kControl);
}

TEST_F(EncryptingRtpStreamDestinationTest, EncryptsUpToTheScratchBufferAndDropsWhatItCannotProtect) {
    struct Case {
        std::string name;
        size_t payloadLength;
        uint32_t footerSize;
        bool sent;
    };
    // The footer case has a payload of only 10 bytes, so its size cannot be what gets it dropped.
    const Case cases[] = {
        {"empty payload", 0, 0, true},
        {"payload of the scratch buffer's size", 8192, 0, true},
        {"payload one byte beyond", 8193, 0, false},
        {"a footer on the line", 10, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(0);
        const std::vector<uint8_t> rtp = tavrin::protocol::test::RtpTestPacket::Make(9, kSsrc, c.payloadLength);
        Advance(9);
        std::optional<PayloadContainer> out;
        {
            // Counts the debug assertions raised in this block, so that a drop is reported once
            // and a packet that is sent raises none.
            tavrin::test::ExpectedDebugAssertions expected;
            std::optional<PayloadContainer> opened;
            // Runs only the first two stages and keeps the open line, so that a footer can be put
            // on it before encryption.
            creator_.ApplyFilter(PayloadContainer(PayloadOf(rtp, 9)), ContainerSink([&](PayloadContainer&& c1) {
                                     initializer_.ApplyFilter(std::move(c1), ContainerSink([&](PayloadContainer&& c2) {
                                                                  opened = std::move(c2);
                                                              }));
                                 }));
            ASSERT_TRUE(opened.has_value());
            if (c.footerSize != 0) {
                // The footer size is changed in a copy of the RTP info and takes effect only with
                // UpdateAssemblyLinePayload.
                auto updater = RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(nullptr, &*opened);
                auto info = updater.UsingUpdatedRtpInfo();
                info.rtpInfo.footerSize = c.footerSize;
                info.UpdateAssemblyLinePayload();
            }
            encryptor_->ApplyFilter(std::move(*opened),
                                    ContainerSink([&](PayloadContainer&& done) { out = std::move(done); }));
            EXPECT_EQ(expected.Count(), c.sent ? 0u : 1u);
        }
        EXPECT_EQ(out.has_value(), c.sent);
        if (out.has_value()) {
            // The closing stage is not run here, so the result is read from the line. That it is
            // already marked kSrtp shows that the encryptor sets the type.
            const auto& line = RtpAssemblyLineUtilities::GetAssemblyLinePayload(*out);
            EXPECT_EQ(line->GetMediaType(), MediaType::kSrtp);
            // These packets have no sources or extension, so the header is 12 bytes and the
            // largest line is 12 + 8192 = 8204.
            EXPECT_EQ(line->GetBuffer2().GetTotalSize(), 12 + c.payloadLength);
        }
    }
}

TEST_F(EncryptingRtpStreamDestinationTest, LeavesSrtpAndControlPayloadsAndNeverSendsInClearWithoutKeys) {
    const std::vector<uint8_t> rtp = tavrin::protocol::test::RtpTestPacket::Make(3, kSsrc, 20);
    // The bytes are those of the plain packet and only the media type says kSrtp, so it is the
    // type that makes the encryptor pass it on.
    const auto srtp = PayloadOf(rtp, 3, MediaType::kSrtp);
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(MediaType::kControl);
    const auto control = builder.BuildPayloadWithMoving();
    for (const auto& payload : {srtp, control}) {
        std::optional<PayloadContainer> out;
        encryptor_->ApplyFilter(PayloadContainer(payload),
                                ContainerSink([&](PayloadContainer&& done) { out = std::move(done); }));
        ASSERT_TRUE(out.has_value());
        // The same payload object must come out, with no line opened for it.
        EXPECT_EQ(out->payload, payload);
        EXPECT_FALSE(out->assemblyLinePayload.has_value());
    }
    // Neither payload may cause a request for keys.
    EXPECT_EQ(retriever_->requests, 0);

    // No keys yet: the packet is dropped, and the next one, once keys are there, is encrypted.
    retriever_->succeeds = false;
    {
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_FALSE(Send(PayloadOf(rtp, 3)).has_value());
        EXPECT_GE(expected.Count(), 1u);
    }
    // The same keychain and encryptor go on being used, so a failed request for keys must not be
    // remembered as final.
    retriever_->succeeds = true;
    Advance(3);
    auto sent = Send(PayloadOf(rtp, 3));
    ASSERT_TRUE(sent.has_value());
    tavrin::protocol::test::LibsrtpSession receiver(false, KeyAndSalt(),
                                                    tavrin::protocol::test::LibsrtpSession::Direction::Inbound, kSsrc);
    // Decrypting to the original packet shows that the earlier drop did not disturb the index or
    // the keys of this one.
    std::vector<uint8_t> packet = WithTag(BytesOf(*sent->payload));
    ASSERT_EQ(receiver.Unprotect(&packet), srtp_err_status_ok);
    EXPECT_EQ(packet, rtp);
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
