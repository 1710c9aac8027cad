// Feedback packets: generic NACKs built from packet identifiers, read from commented hex at every
// two-fragment cut and written back byte for byte, other formats kept whole; refused lengths.
#include "Common/System/InputDropCounter.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Protocol/Rtcp/Parsing/RtcpApplicationLayerFeedbackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpFullIntraRequestPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverEstimatedMaximumBitRate.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownApplicationLayerFeedbackControlInformation.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownTransportLayerFeedbackControlInformation.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownTransportLayerFeedbackPacket.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/Parsing/RtcpPayloadSpecificFeedbackPacketReader.h"
#include "Rtcp/Parsing/RtcpTransportLayerFeedbackPacketReader.h"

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
    // Gives back the reader's verdict instead of asserting it, so the same helper serves the tests
    // that expect a refusal. The buffer is local and gone when this returns, so what a caller
    // later prints or writes from the message must not depend on this variable.
    bool Read(const std::string& hex, std::shared_ptr<RtcpDecryptedCompoundMessage>* message) const {
        const Buffer2 buffer = MakeFragmented({FromHex(hex)});
        return reader.TryBuildMessage(View(buffer), 0, message);
    }
    // Wraps the one packet in a compound so that it passes through the real writer, and returns
    // the result as hex. The SSRC 1 given to the compound adds no bytes of its own: the picture
    // loss test writes a packet from 11223344 this way and gets exactly that packet's 12 bytes.
    std::string Write(const std::shared_ptr<IRtcpPacket>& packet) const {
        Buffer2 written;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns a string. After a failure the caller goes on with
        // whatever the buffer holds.
        EXPECT_TRUE(writer.TryWritePayloadToBuffer(
            RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({1}).AddPacket(packet).Build(), &written));
        return ToHex(BytesOf(written));
    }

    // Members are initialised in the order of their declaration. The buffer factory has to stay
    // above the message factory that takes it, and that one above the two references bound from
    // its getters.
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    RtcpMessageReaderFactory factory{bufferFactory};
    const RtcpDecryptedCompoundMessageReader& reader = *factory.GetDecryptedCompoundMessageReader();
    const RtcpDecryptedCompoundMessageWriter& writer = *factory.GetDecryptedCompoundMessageWriter();
};

// The compound is 132 bytes long, so the loop makes 133 buffers. Cuts 0 and 132 leave all bytes on
// one side; the cuts between them fall inside headers, SSRCs, NACK entries and kept bytes, and
// must not change what is read or written.
TEST_F(RtcpFeedbackPacketTest, ReadsNacksAtEveryCutAndWritesTheCompoundBack) {
    const auto bytes = FromHex(kFeedbackCompound);
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Buffer2 buffer = MakeFragmented(Split(bytes, {cut}));
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        // Fatal, because the lines below dereference the message. A failing cut therefore ends the
        // test, and the trace above tells which cut it was.
        ASSERT_TRUE(reader.TryBuildMessage(View(buffer), 0, &message));
        ASSERT_EQ(message->GetPackets().size(), 7u);
        // The packets come in wire order and index 0 is the receiver report, so the NACK is at 1.
        // The cast also checks which class the reader chose from payload type and format.
        const auto* nack = dynamic_cast<const RtcpGenericNackPacket*>(message->GetPackets()[1].get());
        ASSERT_NE(nack, nullptr);
        // The length field counts 32-bit words less one: 4 gives (4 + 1) * 4 = 20 bytes.
        EXPECT_EQ(nack->GetSize(), 20u);
        ASSERT_EQ(nack->GetMediaSsrcs().size(), 1u);
        EXPECT_EQ(nack->GetMediaSsrcs()[0], 0x55667788u);
        // An entry is a packet identifier and a mask in which bit n stands for identifier + n + 1.
        // Mask 8011 has bits 0, 4 and 15 set, so the first entry reports 100, 101, 105 and 116.
        // The second, with mask 0, reports 200 alone.
        EXPECT_EQ(nack->GetFeedbackControlInformationAsNack()->GetContentEntries(), (Entries{{100, 0x8011}, {200, 0}}));
        const auto* wideCc =
            dynamic_cast<const RtcpUnknownTransportLayerFeedbackPacket*>(message->GetPackets()[2].get());
        ASSERT_NE(wideCc, nullptr);
        EXPECT_EQ(wideCc->GetFeedbackControlInformation()->GetFeedbackMessageType(), 15u);
        // What is left of the packet's 24 bytes after the 4-byte header and the two SSRCs: 24 - 12
        // = 12. The media SSRC is split off even though the rest is kept unread.
        EXPECT_EQ(wideCc->GetFeedbackControlInformation()->GetSize(), 12u);
        EXPECT_EQ(wideCc->GetMediaSsrcs(), (std::vector<rtp::parsing::RtpSsrc>{rtp::parsing::RtpSsrc(0x55667788)}));
        const auto* pli = dynamic_cast<const RtcpPictureLossIndicationPacket*>(message->GetPackets()[3].get());
        ASSERT_NE(pli, nullptr);
        EXPECT_EQ(pli->GetMediaSsrcs().at(0), 0x55667788u);
        EXPECT_EQ(pli->GetPayloadSpecificFeedbackPacketHeader().senderSsrc.ssrcIdentifier, 0x11223344u);
        EXPECT_EQ(pli->GetSize(), 12u);
        // A null stream asks for the verdict without the error text.
        EXPECT_TRUE(pli->VerifyValid(nullptr));
        // Every picture loss indication shares the one control information.
        EXPECT_EQ(pli->GetPayloadSpecificFeedbackControlInformation(), RtcpPictureLossIndication::Get());
        const auto* fir = dynamic_cast<const RtcpFullIntraRequestPacket*>(message->GetPackets()[4].get());
        ASSERT_NE(fir, nullptr);
        // An 8-byte entry holds the SSRC, one byte of sequence number and three more bytes.
        // 05000000 therefore gives 5 for the second member and 0 for the third.
        EXPECT_EQ(fir->GetEntries(), (std::vector<RtcpFullIntraRequestEntry>{{0x01020304, 5, 0}, {0x0a0b0c0d, 6, 0}}));
        const auto* rembPacket =
            dynamic_cast<const RtcpApplicationLayerFeedbackPacket*>(message->GetPackets()[5].get());
        ASSERT_NE(rembPacket, nullptr);
        EXPECT_EQ(rembPacket->GetSize(), 20u);
        const auto* remb = dynamic_cast<const RtcpReceiverEstimatedMaximumBitRate*>(
            rembPacket->GetPayloadSpecificFeedbackControlInformation().get());
        ASSERT_NE(remb, nullptr);
        // The word 01000001 splits into 8 bits of SSRC count, 6 bits of exponent and 18 bits of
        // mantissa, here 1, 0 and 1. The count is the announced one and is not derived from the
        // list, which is empty because the packet ends after this word. The bit rate is 1 * 2^0 =
        // 1.
        EXPECT_EQ(remb->GetNumberOfSsrc(), 1u);
        EXPECT_TRUE(remb->GetMediaSsrcs().empty());
        EXPECT_EQ(remb->GetBitRate(), 1u);
        const auto* other = dynamic_cast<const RtcpApplicationLayerFeedbackPacket*>(message->GetPackets()[6].get());
        ASSERT_NE(other, nullptr);
        // Format 15 alone does not make a REMB: the first word of the control information decides.
        // 41424344 is not the REMB identifier, so the packet keeps its class but its content is of
        // unknown type. The size of 8 counts the identifier as well as the word after it.
        EXPECT_EQ(other->GetApplicationLayerFeedbackControlInformation().GetApplicationLayerFeedbackType(),
                  RtcpApplicationLayerFeedbackType::kUnknown);
        EXPECT_EQ(other->GetApplicationLayerFeedbackControlInformation().GetSize(), 8u);
        Buffer2 written;
        // Writes the message just read, so the comparison also covers what was kept without being
        // understood, and the REMB whose announced count differs from its list.
        ASSERT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
        EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
    }
}

TEST_F(RtcpFeedbackPacketTest, GroupsPacketIdentifiersIntoEntries) {
    // An entry starts at its first identifier and takes those up to 16 above it; 117 is 17 above
    // 100 and opens a new one. Distances are taken on the 64-bit identifiers, and the low 16 bits
    // are stored when the entry is made: 65536 - 65534 - 1 = 1 sets bit 1 across the wrap, 65551
    // is 17 away and starts an entry stored as 15, and 70000 becomes 70000 - 65536 = 4464.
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
        // The identifiers of a row are in increasing order, as the builder requires; it drops
        // others, which the next test shows.
        for (const uint64_t identifier : identifiers) {
            builder.AddPacketIdentifier(identifier);
        }
        const auto packet = builder.Build();
        EXPECT_EQ(packet->GetFeedbackControlInformationAsNack()->GetContentEntries(), entries);
        // Header, two SSRCs and one word for each entry make entries + 3 words, and the field
        // holds one less. Three entries give length 5.
        EXPECT_EQ(packet->GetRtcpHeader().length, entries.size() + 2);
        // Version 2 in the top two bits, no padding, and format 1 in the low five. The format does
        // not depend on the number of entries.
        EXPECT_EQ(packet->GetRtcpHeader().firstByte, 0x81);
    }
    const auto packet =
        RtcpGenericNackPacketBuilder().WithSenderSsrc({1}).WithMediaSsrc(2).AddPacketIdentifier(100).Build();
    EXPECT_EQ(Write(packet),
              "81cd00030000000100000002"
              "00640000");
}

// Two kinds of misuse are told apart. An identifier out of order is dropped with a debug assertion
// and the builder stays usable, while a missing SSRC makes Build throw.
TEST_F(RtcpFeedbackPacketTest, BuilderDropsIdentifiersThatDoNotIncreaseAndNeedsBothSsrcs) {
    {
        // Lets the assertions provoked here be counted instead of failing the test. The enclosing
        // block ends this object before the second one is made below, so the two counts stay
        // separate.
        tavrin::test::ExpectedDebugAssertions assertions;
        RtcpGenericNackPacketBuilder builder;
        builder.WithSenderSsrc({1})
            .WithMediaSsrc(2)
            .AddPacketIdentifier(10)
            .AddPacketIdentifier(10)
            .AddPacketIdentifier(9);
        // The repeated 10 and the lower 9 are both dropped, with one assertion for each. What
        // remains is the entry for 10 with an empty mask, which shows that 9 neither opened an
        // entry nor set a bit.
        EXPECT_EQ(builder.Build()->GetFeedbackControlInformationAsNack()->GetContentEntries(), (Entries{{10, 0}}));
        EXPECT_EQ(assertions.Count(), 2u);
    }
    // The sender SSRC is checked before the media SSRC, so the builder that lacks both complains
    // about the sender. The builders are stored by value and are const in the loop below, which
    // works because Build does not need to change its builder.
    const std::pair<RtcpGenericNackPacketBuilder, std::string> cases[] = {
        {RtcpGenericNackPacketBuilder().WithMediaSsrc(2), "senderSsrc_ needs to be set"},
        {RtcpGenericNackPacketBuilder(), "senderSsrc_ needs to be set"},
        {RtcpGenericNackPacketBuilder().WithSenderSsrc({1}), "mediaSsrc_ needs to be set"},
    };
    for (const auto& [builder, text] : cases) {
        // Caught by hand because the message text matters here. ADD_FAILURE reports a Build that
        // did not throw and lets the remaining rows run.
        try {
            builder.Build();
            ADD_FAILURE() << "no exception for " << text;
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find(text), std::string::npos) << exception.what();
        }
    }
    // No identifiers: a packet of length 2 that the writer refuses, failing the whole message.
    const auto empty = RtcpGenericNackPacketBuilder().WithSenderSsrc({1}).WithMediaSsrc(2).Build();
    // Made before the write because the refusal raises assertions. The check below asks for at
    // least one, so it does not depend on how many places report the same packet.
    tavrin::test::ExpectedDebugAssertions assertions;
    Buffer2 written;
    EXPECT_FALSE(writer.TryWritePayloadToBuffer(
        RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({1}).AddPacket(empty).Build(), &written));
    EXPECT_GE(assertions.Count(), 1u);
}

TEST_F(RtcpFeedbackPacketTest, BuildsAPictureLossIndication) {
    // No control information is passed in, since a picture loss indication consists of the header
    // and the two SSRCs. That makes 12 bytes, hence the length field of 2 below.
    const auto pli =
        RtcpPictureLossIndicationPacketBuilder().WithSenderSsrc({0x11223344}).WithMediaSsrc(0x55667788).Build();
    EXPECT_EQ(Write(pli),
              "81ce0002"
              "11223344"
              "55667788");
    std::ostringstream printed;
    pli->Print(&printed);
    // SSRCs are printed in decimal: 0x11223344 is 287454020 and 0x55667788 is 1432778632. The
    // control information prints its name with empty brackets because it carries no bytes.
    EXPECT_EQ(printed.str(),
              "RtcpPictureLossIndicationPacket[RtcpPayloadSpecificFeedbackHeader[RtcpHeader[Version=2, "
              "PacketTypeSpecificInformation=1, PayloadType=PSFB, Length=2], RtcpSenderSsrc[SsrcIdentifier=287454020], "
              "MediaSsrc=1432778632], FCI[RtcpPictureLossIndication[]]]");
    // Either SSRC alone is not enough; the two lines leave out one each.
    EXPECT_THROW(RtcpPictureLossIndicationPacketBuilder().WithSenderSsrc({1}).Build(), system::TavrinException);
    EXPECT_THROW(RtcpPictureLossIndicationPacketBuilder().WithMediaSsrc(1).Build(), system::TavrinException);
}

// The length field is held against two things: the bytes that are really there, and what the
// format needs. A NACK needs at least one entry, so length 3 or more. A PLI needs exactly length
// 2, so a longer one is refused even when its bytes are present. FIR entries take 8 bytes, so
// length 3 leaves half of one. Rows that begin with an intact receiver report show that one bad
// packet refuses the whole compound.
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
        // The counter belongs to the process and other refusals raise it too, so the test compares
        // with the value before the read and not with a fixed number.
        const uint64_t refusedBefore = system::InputDropCounter::CountOf("rtcp-malformed-compound");
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        EXPECT_FALSE(Read(test.hex, &message));
        // The pointer starts out null and must still be null: a refusal does not hand out the
        // packets read before the bad one.
        EXPECT_EQ(message, nullptr);
        // Exactly one more, as the count is per refused compound and not per packet in it.
        EXPECT_EQ(system::InputDropCounter::CountOf("rtcp-malformed-compound"), refusedBefore + 1);
    }
}

// Covers formats at both ends of the five-bit range, 0 and 31, and some between, with and without
// control information. For format 15 the rows lead to two content classes, depending on the
// identifier, and an empty content counts as unknown.
TEST_F(RtcpFeedbackPacketTest, KeepsFormatsWithoutAClassAsReadAndWritesThemBack) {
    struct Case {
        const char* what;
        const char* hex;
        // The packet of each format: its payload type, its format and its printed control information.
        RtcpPayloadType type;
        // The low five bits of the packet's first byte: 0x82 gives 2 and 0x9f gives 31.
        uint8_t format;
        const char* printed;
    };
    // clang-format off
    const Case cases[] = {
        {"PSFB FMT 2 (SLI)", "82ce0003 11223344 55667788 00004083", RtcpPayloadType::kPayloadSpecificFeedback, 2,
         "RtcpUnknownPayloadSpecificFeedbackControlInformation[00 00 40 83]"},
        {"PSFB FMT 3 (RPSI)", "83ce0004 11223344 55667788 10600102 03040000", RtcpPayloadType::kPayloadSpecificFeedback,
         3, "RtcpUnknownPayloadSpecificFeedbackControlInformation[10 60 01 02 03 04 00 00]"},
        {"PSFB FMT 0, no FCI", "80ce0002 11223344 55667788", RtcpPayloadType::kPayloadSpecificFeedback, 0,
         "RtcpUnknownPayloadSpecificFeedbackControlInformation[]"},
        {"PSFB FMT 31", "9fce0003 11223344 55667788 0a0b0c0d", RtcpPayloadType::kPayloadSpecificFeedback, 31,
         "RtcpUnknownPayloadSpecificFeedbackControlInformation[0A 0B 0C 0D]"},
        {"RTPFB FMT 4 (TMMBN)", "84cd0004 11223344 00000000 55667788 0c07d028",
         RtcpPayloadType::kTransportLayerFeedback, 4,
         "RtcpUnknownTransportLayerFeedbackControlInformation[55 66 77 88 0C 07 D0 28]"},
        {"RTPFB FMT 0, no FCI", "80cd0002 11223344 55667788", RtcpPayloadType::kTransportLayerFeedback, 0,
         "RtcpUnknownTransportLayerFeedbackControlInformation[]"},
        {"RTPFB FMT 5 (RRR), no FCI", "85cd0002 11223344 55667788", RtcpPayloadType::kTransportLayerFeedback, 5,
         "RtcpUnknownTransportLayerFeedbackControlInformation[]"},
        {"RTPFB FMT 31, no FCI", "9fcd0002 11223344 55667788", RtcpPayloadType::kTransportLayerFeedback, 31,
         "RtcpUnknownTransportLayerFeedbackControlInformation[]"},
        {"RTPFB FMT 31", "9fcd0003 11223344 55667788 01020304", RtcpPayloadType::kTransportLayerFeedback, 31,
         "RtcpUnknownTransportLayerFeedbackControlInformation[01 02 03 04]"},
        {"PSFB FMT 15, a REMB announcing one SSRC and holding none", "8fce0004 11223344 00000000 52454d42 01000000",
         RtcpPayloadType::kPayloadSpecificFeedback, 15,
         "RtcpReceiverEstimatedMaximumBitRate[RtcpReceiverEstimatedMaximumBitRateContent[NumSsrcAndTbr=Mantissa=0, "
         "MaxTbrExponent=0, NumberOfSsrc=1, MediaSsrcs=]]"},
        {"PSFB FMT 15 of another identifier", "8fce0003 11223344 00000000 72656d62",
         RtcpPayloadType::kPayloadSpecificFeedback, 15,
         "RtcpUnknownApplicationLayerFeedbackControlInformation[72 65 6D 62]"},
        {"PSFB FMT 15, no FCI", "8fce0002 11223344 00000000", RtcpPayloadType::kPayloadSpecificFeedback, 15,
         "RtcpUnknownApplicationLayerFeedbackControlInformation[]"},
    };
    // clang-format on
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // Behind another packet, and followed by one: the control information ends where the length
        // field says.
        const std::string hex = std::string("80c90001 11223344 ") + test.hex + " 81cb0001 11223344";
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        ASSERT_TRUE(Read(hex, &message));
        // The receiver report in front, the packet under test and the BYE behind it. If the
        // control information ran on past its length, the BYE would be swallowed and the count
        // would be 2.
        ASSERT_EQ(message->GetPackets().size(), 3u);
        // A reference into the message, valid as long as the message lives, which is until the end
        // of this round.
        const auto& packet = *message->GetPackets()[1];
        EXPECT_EQ(packet.GetPayloadType(), test.type);
        EXPECT_EQ(packet.GetRtcpHeader().GetPacketTypeSpecificInformation(), test.format);
        // A media SSRC of zero counts like any other, as the TMMBN and REMB rows show, so the list
        // has one element there too.
        EXPECT_EQ(packet.GetMediaSsrcs().size(), 1u);
        std::ostringstream printed;
        // The two feedback families have separate interfaces with differently named getters, so
        // the cast picks the branch. A packet that is neither fails the assertion in the else
        // branch.
        if (const auto* psfb = dynamic_cast<const IRtcpPayloadSpecificFeedbackPacket*>(&packet)) {
            EXPECT_EQ(
                static_cast<uint8_t>(psfb->GetPayloadSpecificFeedbackControlInformation()->GetFeedbackMessageType()),
                test.format);
            // 12 bytes are the header and the two SSRCs. The SLI row has length 3, thus 16 bytes,
            // and 4 of control information.
            EXPECT_EQ(packet.GetSize(), 12 + psfb->GetPayloadSpecificFeedbackControlInformation()->GetSize());
            psfb->GetPayloadSpecificFeedbackControlInformation()->Print(&printed);
        } else {
            const auto* rtpfb = dynamic_cast<const IRtcpTransportLayerFeedbackPacket*>(&packet);
            ASSERT_NE(rtpfb, nullptr);
            EXPECT_EQ(rtpfb->GetFeedbackControlInformation()->GetFeedbackMessageType(), test.format);
            EXPECT_EQ(packet.GetSize(), 12 + rtpfb->GetFeedbackControlInformation()->GetSize());
            rtpfb->GetFeedbackControlInformation()->Print(&printed);
        }
        EXPECT_EQ(printed.str(), test.printed);
        Buffer2 written;
        ASSERT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
        // The neighbours are part of the comparison, so the kept bytes must come back at their old
        // place and with their old length.
        EXPECT_EQ(ToHex(BytesOf(written)), ToHex(FromHex(hex)));
    }
}

TEST_F(RtcpFeedbackPacketTest, KeptControlInformationOutlivesItsCompound) {
    // Formats without a class, with and without bytes, in one compound; their control information is
    // used after the compound and its packets are gone.
    std::shared_ptr<RtcpDecryptedCompoundMessage> message;
    // The first two packets have length 2 and so no control information; the third has length 3
    // and leaves 16 - 12 = 4 bytes of it.
    ASSERT_TRUE(
        Read("85cd0002 11223344 55667788 87cd0002 11223344 55667788 84cd0003 11223344 00000000 0c07d028", &message));
    ASSERT_EQ(message->GetPackets().size(), 3u);
    std::vector<std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation>> kept;
    for (const auto& packet : message->GetPackets()) {
        const auto* rtpfb = dynamic_cast<const IRtcpTransportLayerFeedbackPacket*>(packet.get());
        ASSERT_NE(rtpfb, nullptr);
        // Copies the shared pointer and with it a share in the ownership. The raw pointer from the
        // cast is borrowed from the packet and must not be used once the message is gone.
        kept.push_back(rtpfb->GetFeedbackControlInformation());
    }
    // Gives up the test's hold on the compound. The buffer it was read from was local to Read and
    // is already gone, so from here on the kept objects must hold their bytes themselves.
    message.reset();
    // The formats in packet order, from the low five bits of 85, 87 and 84. Two empty ones with
    // different formats show that objects without bytes still keep their own format.
    const uint8_t formats[] = {5, 7, 4};
    const char* const printed[] = {"RtcpUnknownTransportLayerFeedbackControlInformation[]",
                                   "RtcpUnknownTransportLayerFeedbackControlInformation[]",
                                   "RtcpUnknownTransportLayerFeedbackControlInformation[0C 07 D0 28]"};
    for (size_t index = 0; index < kept.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(kept[index]->GetFeedbackMessageType(), formats[index]);
        EXPECT_EQ(kept[index]->GetSize(), index == 2 ? 4u : 0u);
        EXPECT_TRUE(kept[index]->VerifyValid(nullptr));
        std::ostringstream text;
        kept[index]->Print(&text);
        EXPECT_EQ(text.str(), printed[index]);
    }
}

TEST_F(RtcpFeedbackPacketTest, PrintsFeedbackPacketsWithTheirHeaderAndControlInformation) {
    std::shared_ptr<RtcpDecryptedCompoundMessage> message;
    // Two packets back to back, of 4 and 6 words. In the second, the word 010abcde holds the count
    // 1, the exponent 0x0abcde >> 18 = 2 and the mantissa 703710 - 2 * 262144 = 179422, which are
    // the numbers printed below. Its last word is the one announced SSRC, 3.
    ASSERT_TRUE(
        Read("82ce0003 00000001 00000002 0000ab01 8fce0005 00000001 00000002 52454d42 010abcde 00000003", &message));
    std::ostringstream sli;
    message->GetPackets()[0]->Print(&sli);
    EXPECT_EQ(sli.str(),
              "RtcpUnknownPayloadSpecificFeedbackPacket[RtcpPayloadSpecificFeedbackHeader[RtcpHeader[Version=2, "
              "PacketTypeSpecificInformation=2, PayloadType=PSFB, Length=3], RtcpSenderSsrc[SsrcIdentifier=1], "
              "MediaSsrc=2], FCI[RtcpUnknownPayloadSpecificFeedbackControlInformation[00 00 AB 01]]]");
    std::ostringstream remb;
    message->GetPackets()[1]->Print(&remb);
    EXPECT_EQ(remb.str(),
              "RtcpApplicationLayerFeedbackPacket[RtcpPayloadSpecificFeedbackHeader[RtcpHeader[Version=2, "
              "PacketTypeSpecificInformation=15, PayloadType=PSFB, Length=5], RtcpSenderSsrc[SsrcIdentifier=1], "
              "MediaSsrc=2], FCI[RtcpReceiverEstimatedMaximumBitRate[RtcpReceiverEstimatedMaximumBitRateContent["
              "NumSsrcAndTbr=Mantissa=179422, MaxTbrExponent=2, NumberOfSsrc=1, MediaSsrcs=3]]]]");
    std::ostringstream format;
    // 9 has no enumerator, so it prints as unknown with the full type name and the number; a known
    // value prints its bare enumerator name.
    format << static_cast<RtcpPayloadSpecificFeedbackMessageType>(9) << " "
           << RtcpPayloadSpecificFeedbackMessageType::kFullIntraRequest;
    EXPECT_EQ(format.str(),
              "[Unknown tavrin::protocol::rtcp::parsing::RtcpPayloadSpecificFeedbackMessageType=9] kFullIntraRequest");
}

// Calls the two packet readers directly, without the compound reader that normally picks one by
// payload type. This shows that a reader itself refuses a header of another type.
TEST(RtcpFeedbackPacketReaderTest, EachFeedbackReaderTakesItsOwnPayloadTypeAndASenderSsrc) {
    const auto factory = std::make_shared<const RtcpPacketFactory>();
    const auto senderSsrcReader = std::make_shared<const RtcpSenderSsrcReader>();
    const RtcpPayloadSpecificFeedbackPacketReader payloadSpecific(
        senderSsrcReader,
        std::make_shared<const RtcpPayloadSpecificFeedbackControlInformationReaderProvider>(
            std::make_shared<const RtcpApplicationLayerFeedbackControlInformationReaderProvider>()),
        factory);
    const RtcpTransportLayerFeedbackPacketReader transportLayer(
        senderSsrcReader, std::make_shared<const RtcpTransportLayerFeedbackControlInformationReaderProvider>(),
        factory);
    struct Case {
        const char* what;
        // A reference, so the readers have to be declared before the table and outlive it.
        const IRtcpPacketReader& reader;
        RtcpPayloadType type;
        uint8_t firstByte;
        const char* afterHeader;
        bool read;
    };
    // The refused rows fail for one of two reasons: the header names a payload type that is not
    // the reader's, or 3 bytes are too few for the 4-byte sender SSRC. The TMMBN row has no
    // control information and is still read, because its format is kept without being interpreted.
    const Case cases[] = {
        {"PLI", payloadSpecific, RtcpPayloadType::kPayloadSpecificFeedback, 0x81, "00000001 00000002", true},
        {"PSFB reader, RTPFB header", payloadSpecific, RtcpPayloadType::kTransportLayerFeedback, 0x81,
         "00000001 00000002", false},
        {"PSFB reader, 3 bytes", payloadSpecific, RtcpPayloadType::kPayloadSpecificFeedback, 0x81, "000000", false},
        {"TMMBN, kept as read", transportLayer, RtcpPayloadType::kTransportLayerFeedback, 0x84, "00000001 00000002",
         true},
        {"RTPFB reader, RR header", transportLayer, RtcpPayloadType::kReceiverReport, 0x84, "00000001 00000002", false},
        {"RTPFB reader, 3 bytes", transportLayer, RtcpPayloadType::kTransportLayerFeedback, 0x84, "000000", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        RtcpHeader header;
        header.firstByte = test.firstByte;
        header.payloadType = test.type;
        // Matches the rows with two SSRCs: 8 bytes after the header make 3 words, less one. It
        // stays 2 for the 3-byte rows, whose bytes fall short of it.
        header.length = 2;
        // The header travels as a separate argument, so the view starts at the sender SSRC.
        const Buffer2 buffer = MakeFragmented({FromHex(test.afterHeader)});
        std::shared_ptr<IRtcpPacket> packet;
        EXPECT_EQ(test.reader.TryRead(header, View(buffer), &packet), test.read);
        EXPECT_EQ(packet != nullptr, test.read);
    }
}

TEST(RtcpReceiverEstimatedMaximumBitRateTest, BitRateIsMantissaTimesTwoToTheExponentSaturated) {
    struct Case {
        uint32_t exponent;
        uint32_t mantissa;
        uint64_t bitRate;
    };
    // 8415 * 2^6 = 538560 is the plain case. The mantissa has 18 bits, so shifted by 46 its top
    // bit lands on bit 63 and still fits, while 47 pushes it out and gives the maximum. At
    // exponent 63 the mantissa decides: 1 fits, 2 saturates, and 0 stays 0 and must not be taken
    // for an overflow.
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
        // Packs the word as on the wire: count 1 in the top 8 bits, the exponent from bit 18 up,
        // the mantissa below it. The SSRC list is empty, which has no effect on the three values
        // checked.
        const RtcpReceiverEstimatedMaximumBitRate packet(RtcpReceiverEstimatedMaximumBitRate::kUniqueIdentifier,
                                                         0x01000000 | test.exponent << 18 | test.mantissa, {});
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
