// Feedback packets: generic NACKs built from packet identifiers, read from commented hex at every
// two-fragment cut and written back byte for byte, other formats kept whole; refused lengths.
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpFullIntraRequestPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverEstimatedMaximumBitRatePacket.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownPacket.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

using memory::Buffer2;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::Split;
using tavrin::crypto::test::ToHex;
using View = memory::Buffer2View<const uint8_t*>;
using Entries = std::vector<RtcpGenericNackContentEntry>;

// clang-format off
const std::string kFeedbackCompound =
    // RR without blocks from 11223344
    "80c90001 11223344"
    // RTPFB FMT 1 (NACK), length 4: media 55667788, entries (100, 8011) and (200, 0000)
    " 81cd0004 11223344 55667788 00648011 00c80000"
    // RTPFB FMT 15 (transport-wide CC), kept whole
    " 8fcd0005 11223344 55667788 00010002 00000000 00000000"
    // PSFB FMT 1 (PLI): media 55667788
    " 81ce0002 11223344 55667788"
    // PSFB FMT 4 (FIR), length 6: media 0, entries (01020304, seq 5) and (0a0b0c0d, seq 6)
    " 84ce0006 11223344 00000000 01020304 05000000 0a0b0c0d 06000000"
    // PSFB FMT 15, REMB: one SSRC announced and none present, exponent 0, mantissa 1
    " 8fce0004 11223344 00000000 52454d42 01000001"
    // PSFB FMT 15 with another identifier, kept whole
    " 8fce0004 11223344 00000000 41424344 01000001";
// clang-format on

class RtcpFeedbackPacketTest : public ::testing::Test {
protected:
    bool Read(const std::string& hex, std::shared_ptr<RtcpDecryptedCompoundMessage>* message) const {
        const Buffer2 buffer = MakeFragmented({FromHex(hex)});
        return reader.TryBuildMessage(View(buffer), 0, message);
    }
    std::string Write(const std::shared_ptr<IRtcpPacket>& packet) const {
        Buffer2 written;
        EXPECT_TRUE(writer.TryWritePayloadToBuffer(
            RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({1}).AddPacket(packet).Build(), &written));
        return ToHex(BytesOf(written));
    }

    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    RtcpMessageReaderFactory factory{bufferFactory};
    const RtcpDecryptedCompoundMessageReader& reader = *factory.GetDecryptedCompoundMessageReader();
    const RtcpDecryptedCompoundMessageWriter& writer = *factory.GetDecryptedCompoundMessageWriter();
};

TEST_F(RtcpFeedbackPacketTest, ReadsNacksAtEveryCutAndWritesTheCompoundBack) {
    const auto bytes = FromHex(kFeedbackCompound);
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Buffer2 buffer = MakeFragmented(Split(bytes, {cut}));
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        ASSERT_TRUE(reader.TryBuildMessage(View(buffer), 0, &message));
        ASSERT_EQ(message->GetPackets().size(), 7u);
        const auto* nack = dynamic_cast<const RtcpGenericNackPacket*>(message->GetPackets()[1].get());
        ASSERT_NE(nack, nullptr);
        EXPECT_EQ(nack->GetSize(), 20u);
        ASSERT_EQ(nack->GetMediaSsrcs().size(), 1u);
        EXPECT_EQ(nack->GetMediaSsrcs()[0], 0x55667788u);
        EXPECT_EQ(nack->GetFeedbackControlInformationAsNack()->GetContentEntries(), (Entries{{100, 0x8011}, {200, 0}}));
        EXPECT_NE(dynamic_cast<const RtcpUnknownPacket*>(message->GetPackets()[2].get()), nullptr);
        const auto* pli = dynamic_cast<const RtcpPictureLossIndicationPacket*>(message->GetPackets()[3].get());
        ASSERT_NE(pli, nullptr);
        EXPECT_EQ(pli->GetMediaSsrcs().at(0), 0x55667788u);
        const auto* fir = dynamic_cast<const RtcpFullIntraRequestPacket*>(message->GetPackets()[4].get());
        ASSERT_NE(fir, nullptr);
        EXPECT_EQ(fir->GetEntries(), (std::vector<RtcpFullIntraRequest>{{0x01020304, 5, 0}, {0x0a0b0c0d, 6, 0}}));
        const auto* remb =
            dynamic_cast<const RtcpReceiverEstimatedMaximumBitRatePacket*>(message->GetPackets()[5].get());
        ASSERT_NE(remb, nullptr);
        EXPECT_EQ(remb->GetNumberOfSsrc(), 1u);
        EXPECT_TRUE(remb->GetSsrcs().empty());
        EXPECT_EQ(remb->GetBitRate(), 1u);
        EXPECT_EQ(remb->GetSize(), 20u);
        EXPECT_NE(dynamic_cast<const RtcpUnknownPacket*>(message->GetPackets()[6].get()), nullptr);
        Buffer2 written;
        ASSERT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
        EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
    }
}

TEST_F(RtcpFeedbackPacketTest, GroupsPacketIdentifiersIntoEntries) {
    const std::pair<std::vector<uint64_t>, Entries> cases[] = {
        {{100, 101, 105, 116, 117, 200}, {{100, 0x8011}, {117, 0}, {200, 0}}},
        {{65534, 65536, 65551}, {{65534, 0x0002}, {15, 0}}},
        {{100, 116}, {{100, 0x8000}}},
        {{100, 117}, {{100, 0}, {117, 0}}},
        {{70000}, {{4464, 0}}},
    };
    for (const auto& [identifiers, entries] : cases) {
        RtcpGenericNackPacketBuilder builder;
        builder.WithSenderSsrc({1}).WithMediaSsrc(2);
        for (const uint64_t identifier : identifiers) {
            builder.AddPacketIdentifier(identifier);
        }
        const auto packet = builder.Build();
        EXPECT_EQ(packet->GetFeedbackControlInformationAsNack()->GetContentEntries(), entries);
        EXPECT_EQ(packet->GetRtcpHeader().length, entries.size() + 2);
        EXPECT_EQ(packet->GetRtcpHeader().firstByte, 0x81);
    }
    const auto packet =
        RtcpGenericNackPacketBuilder().WithSenderSsrc({1}).WithMediaSsrc(2).AddPacketIdentifier(100).Build();
    EXPECT_EQ(Write(packet),
              "81cd00030000000100000002"
              "00640000");
}

TEST_F(RtcpFeedbackPacketTest, BuilderDropsIdentifiersThatDoNotIncreaseAndNeedsBothSsrcs) {
    {
        tavrin::test::ExpectedDebugAssertions assertions;
        RtcpGenericNackPacketBuilder builder;
        builder.WithSenderSsrc({1})
            .WithMediaSsrc(2)
            .AddPacketIdentifier(10)
            .AddPacketIdentifier(10)
            .AddPacketIdentifier(9);
        EXPECT_EQ(builder.Build()->GetFeedbackControlInformationAsNack()->GetContentEntries(), (Entries{{10, 0}}));
        EXPECT_EQ(assertions.Count(), 2u);
    }
    const std::pair<RtcpGenericNackPacketBuilder, std::string> cases[] = {
        {RtcpGenericNackPacketBuilder().WithMediaSsrc(2), "senderSsrc_ needs to be set"},
        {RtcpGenericNackPacketBuilder(), "senderSsrc_ needs to be set"},
        {RtcpGenericNackPacketBuilder().WithSenderSsrc({1}), "mediaSsrc_ needs to be set"},
    };
    for (const auto& [builder, text] : cases) {
        try {
            builder.Build();
            ADD_FAILURE() << "no exception for " << text;
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find(text), std::string::npos) << exception.what();
        }
    }
    // No identifiers: a packet of length 2 that the writer refuses, failing the whole message.
    const auto empty = RtcpGenericNackPacketBuilder().WithSenderSsrc({1}).WithMediaSsrc(2).Build();
    tavrin::test::ExpectedDebugAssertions assertions;
    Buffer2 written;
    EXPECT_FALSE(writer.TryWritePayloadToBuffer(
        RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({1}).AddPacket(empty).Build(), &written));
    EXPECT_GE(assertions.Count(), 1u);
}

TEST_F(RtcpFeedbackPacketTest, BuildsAPictureLossIndication) {
    const auto pli =
        RtcpPictureLossIndicationPacketBuilder().WithSenderSsrc({0x11223344}).WithMediaSsrc(0x55667788).Build();
    EXPECT_EQ(Write(pli),
              "81ce0002"
              "11223344"
              "55667788");
    std::ostringstream printed;
    pli->Print(&printed);
    EXPECT_EQ(printed.str(),
              "RtcpPictureLossIndicationPacket[RtcpPayloadSpecificFeedbackPacketHeader[RtcpHeader[Version=2, "
              "PacketTypeSpecificInformation=1, PayloadType=PSFB, Length=2], RtcpSenderSsrc[SsrcIdentifier=287454020], "
              "MediaSsrc=1432778632]]");
    EXPECT_THROW(RtcpPictureLossIndicationPacketBuilder().WithSenderSsrc({1}).Build(), system::TavrinException);
    EXPECT_THROW(RtcpPictureLossIndicationPacketBuilder().WithMediaSsrc(1).Build(), system::TavrinException);
}

TEST_F(RtcpFeedbackPacketTest, RefusesFeedbackWhoseLengthsDoNotHold) {
    struct Case {
        const char* what;
        const char* hex;
    };
    // clang-format off
    const Case cases[] = {
        {"NACK of length 1: no media SSRC", "81cd0001 11223344"},
        {"NACK of length 2: no entry", "81cd0002 11223344 55667788"},
        {"NACK of length 0 after an RR", "80c90001 11223344 81cd0000"},
        {"NACK whose entries reach past the end", "81cd0004 11223344 55667788 00648011"},
        {"NACK whose last entry is cut", "80c90001 11223344 81cd0003 11223344 55667788 0064"},
        {"PLI of length 1: no media SSRC", "81ce0001 11223344"},
        {"PLI of length 3: bytes after the media SSRC", "81ce0003 11223344 55667788 00000000"},
        {"PLI cut before its media SSRC", "80c90001 11223344 81ce0002 11223344"},
        {"FIR without entries", "84ce0002 11223344 00000000"},
        {"FIR with half an entry", "84ce0003 11223344 00000000 01020304"},
        {"FIR whose entry reaches past the end", "84ce0004 11223344 00000000 01020304"},
        {"REMB whose SSRC reaches past the end", "8fce0005 11223344 00000000 52454d42 011a20df"},
        {"REMB after another packet, length past the end", "80c90001 11223344 8fce0006 11223344 00000000 52454d42 011a20df 55667788"},
    };
    // clang-format on
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        tavrin::test::ExpectedDebugAssertions assertions;
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        EXPECT_FALSE(Read(test.hex, &message));
        EXPECT_EQ(message, nullptr);
        EXPECT_GE(assertions.Count(), 1u);
    }
}

TEST(RtcpReceiverEstimatedMaximumBitRateTest, BitRateIsMantissaTimesTwoToTheExponentSaturated) {
    struct Case {
        uint32_t exponent;
        uint32_t mantissa;
        uint64_t bitRate;
    };
    const Case cases[] = {
        {0, 0, 0},
        {6, 8415, 538560},
        {63, 0, 0},
        {46, 0x3ffff, uint64_t{0x3ffff} << 46},
        {47, 0x3ffff, std::numeric_limits<uint64_t>::max()},
        {63, 1, uint64_t{1} << 63},
        {63, 2, std::numeric_limits<uint64_t>::max()},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.exponent);
        const RtcpReceiverEstimatedMaximumBitRatePacket packet({}, 0x01000000 | test.exponent << 18 | test.mantissa,
                                                               {});
        EXPECT_EQ(packet.GetMaxTbrExponent(), test.exponent);
        EXPECT_EQ(packet.GetMantissa(), test.mantissa);
        EXPECT_EQ(packet.GetBitRate(), test.bitRate);
    }
}

}  // namespace
}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
