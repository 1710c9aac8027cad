// Sender and receiver reports with their report blocks: built, read from commented hex at every
// two-fragment cut, written back byte for byte; the signed cumulative loss; refused lengths.
#include "Common/System/InputDropCounter.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownPacket.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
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

// clang-format off
const std::string kSenderReportCompound =
    // SR, RC 2, length 18: sender 11223344, NTP 01020304.05060708, RTP 0a0b0c0d, 100 packets,
    // 20000 octets
    "82c80012 11223344 01020304 05060708 0a0b0c0d 00000064 00004e20"
    // block 1: 00000001, fraction 80 (128), lost 000102 (258), seq 00010005, jitter 7, LSR 8, DLSR 9
    " 00000001 80000102 00010005 00000007 00000008 00000009"
    // block 2: 00000002, fraction 0, lost ffffff (-1), seq 0, jitter 0, LSR 0, DLSR 0
    " 00000002 00ffffff 00000000 00000000 00000000 00000000"
    // RR, RC 1, length 8: sender 11223344, block for 55667788, then a 4-byte extension
    " 81c90008 11223344 55667788 01000002 00000003 00000004 00000005 00000006 deadbeef"
    // XR, kept whole
    " 80cf0004 11223344 04000002 00000001 00000002";
// clang-format on

std::shared_ptr<RtcpReportPacketReportBlock> Block(uint32_t mediaSsrc, int32_t lost) {
    // Fills the remaining fields with values that differ from each other, so two swapped fields
    // would show in a comparison. The loss is stored as given, even when it does not fit the 24
    // bits on the wire, which lets a test pass values out of range.
    auto block = std::make_shared<RtcpReportPacketReportBlock>();
    block->mediaSsrc = mediaSsrc;
    block->fractionLost = 3;
    block->cumulativeNumberOfPacketsLost = lost;
    block->extendedHighestSequenceNumberReceived = 0x00020010;
    block->interarrivalJitter = 11;
    block->lastSr = 12;
    block->delaySinceLastSr = 13;
    return block;
}

std::string Printed(const IRtcpPacket& packet) {
    std::ostringstream stream;
    packet.Print(&stream);
    return stream.str();
}

class RtcpReportPacketTest : public ::testing::Test {
protected:
    // The buffer is local, so the message has to stay usable without this variable. The result is
    // returned and not asserted because the refusal test expects false.
    bool Read(const std::vector<uint8_t>& bytes, std::shared_ptr<RtcpDecryptedCompoundMessage>* message) const {
        const Buffer2 buffer = MakeFragmented({bytes});
        return reader.TryBuildMessage(View(buffer), 0, message);
    }
    // A failed write is reported but does not end the test, since a fatal assertion cannot be used
    // in a function that returns a value. Callers that index into the bytes check their number
    // first.
    std::vector<uint8_t> Write(const std::shared_ptr<RtcpDecryptedCompoundMessage>& message) const {
        Buffer2 written;
        EXPECT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
        return BytesOf(written);
    }

    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    RtcpMessageReaderFactory factory{bufferFactory};
    const RtcpDecryptedCompoundMessageReader& reader = *factory.GetDecryptedCompoundMessageReader();
    const RtcpDecryptedCompoundMessageWriter& writer = *factory.GetDecryptedCompoundMessageWriter();
};

// The compound takes 76 + 36 + 20 = 132 bytes, so the cuts fall inside the sender info, the 24-bit
// loss fields, the extension and the kept packet. What is read must be the same for each cut.
TEST_F(RtcpReportPacketTest, ReadsReportsToTheirFieldsAtEveryCutAndWritesThemBack) {
    const auto bytes = FromHex(kSenderReportCompound);
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Buffer2 buffer = MakeFragmented(Split(bytes, {cut}));
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        ASSERT_TRUE(reader.TryBuildMessage(View(buffer), 0, &message));
        ASSERT_EQ(message->GetPackets().size(), 3u);
        const auto* sr = dynamic_cast<const RtcpSenderReportPacket*>(message->GetPackets()[0].get());
        ASSERT_NE(sr, nullptr);
        // Header 4, sender SSRC 4, sender info 20 and two blocks of 24 make 76, which agrees with
        // length 18: (18 + 1) * 4.
        EXPECT_EQ(sr->GetSize(), 76u);
        // The reader no longer checks what it read: its packets keep the rules by the way they are read.
        EXPECT_TRUE(sr->VerifyValid(nullptr));
        EXPECT_EQ(sr->GetSenderSsrc().ssrcIdentifier, 0x11223344u);
        // Two words on the wire, the upper half first, joined into one 64-bit value.
        EXPECT_EQ(sr->GetSenderInfo().ntpTimestamp, 0x0102030405060708u);
        EXPECT_EQ(sr->GetSenderInfo().rtpTimestamp, 0x0a0b0c0du);
        EXPECT_EQ(sr->GetSenderInfo().sendersPacketCount, 100u);
        EXPECT_EQ(sr->GetSenderInfo().sendersOctetCount, 20000u);
        ASSERT_EQ(sr->GetReportBlocks().size(), 2u);
        const auto& first = *sr->GetReportBlocks()[0];
        EXPECT_EQ(first.mediaSsrc, 1u);
        // The word 80000102 holds two fields: the top byte is the fraction, 128, and the lower
        // three are the loss, 1 * 256 + 2 = 258.
        EXPECT_EQ(first.fractionLost, 128u);
        EXPECT_EQ(first.cumulativeNumberOfPacketsLost, 258);
        EXPECT_EQ(first.extendedHighestSequenceNumberReceived, 0x00010005u);
        EXPECT_EQ(first.interarrivalJitter, 7u);
        EXPECT_EQ(first.lastSr, 8u);
        EXPECT_EQ(first.delaySinceLastSr, 9u);
        // Cumulative loss is signed (RFC 3550 6.4.1): duplicates make it negative.
        EXPECT_EQ(sr->GetReportBlocks()[1]->cumulativeNumberOfPacketsLost, -1);
        // For a sender report this is the sender itself and not the sources in its blocks, which
        // are 1 and 2 here. A receiver report, below, names its blocks' sources instead.
        ASSERT_EQ(sr->GetMediaSsrcs().size(), 1u);
        EXPECT_EQ(sr->GetMediaSsrcs()[0], 0x11223344u);

        const auto* rr = dynamic_cast<const RtcpReceiverReportPacket*>(message->GetPackets()[1].get());
        ASSERT_NE(rr, nullptr);
        // Length 8 gives 36 bytes. Header, SSRC and the one block that the count announces take
        // 32, and the 4 left over become the extension.
        EXPECT_EQ(rr->GetSize(), 36u);
        EXPECT_TRUE(rr->VerifyValid(nullptr));
        ASSERT_EQ(rr->GetReportBlocks().size(), 1u);
        EXPECT_EQ(rr->GetReportBlocks()[0]->cumulativeNumberOfPacketsLost, 2);
        ASSERT_EQ(rr->GetMediaSsrcs().size(), 1u);
        EXPECT_EQ(rr->GetMediaSsrcs()[0], 0x55667788u);
        EXPECT_EQ(ToHex(BytesOf(rr->GetExtension())), "deadbeef");
        // The extension is printed when there is one; the empty report in the next test prints
        // without that part.
        EXPECT_NE(Printed(*rr).find(", Extension[DE AD BE EF]"), std::string::npos) << Printed(*rr);
        // No class of its own for this payload type, so it is kept as an unknown packet and still
        // written back.
        EXPECT_NE(dynamic_cast<const RtcpUnknownPacket*>(message->GetPackets()[2].get()), nullptr);

        EXPECT_EQ(ToHex(Write(message)), ToHex(bytes));
    }
}

TEST_F(RtcpReportPacketTest, BuildsAnEmptyReceiverReportAndPrintsIt) {
    // No blocks are needed: the report is then the header with count 0 and the sender SSRC, 8
    // bytes, so length 1.
    const auto packet = RtcpReceiverReportPacketBuilder().WithSenderSsrc({1}).Build();
    EXPECT_EQ(packet->GetSize(), 8u);
    EXPECT_TRUE(packet->GetMediaSsrcs().empty());
    EXPECT_EQ(Printed(*packet),
              "RtcpReceiverReportPacket[RtcpHeader[Version=2, PacketTypeSpecificInformation=0, PayloadType=RR, "
              "Length=1], RtcpSenderSsrc[SsrcIdentifier=1], ReportBlocks[]]");
    const auto message = RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({1}).AddPacket(packet).Build();
    const auto bytes = Write(message);
    EXPECT_EQ(ToHex(bytes), "80c9000100000001");
    std::shared_ptr<RtcpDecryptedCompoundMessage> read;
    ASSERT_TRUE(Read(bytes, &read));
    EXPECT_NE(dynamic_cast<const RtcpReceiverReportPacket*>(read->GetPackets()[0].get()), nullptr);
}

// A report's media SSRCs are its blocks' in order, for every count (one block's is kept apart from
// the list of more), built and read in one fragment or split inside a block.
TEST_F(RtcpReportPacketTest, ReceiverReportMediaSsrcsAreTheBlocksForEveryCount) {
    // 31 is the largest count that the five-bit field holds.
    for (const uint32_t count : {0u, 1u, 2u, 3u, 31u}) {
        SCOPED_TRACE(count);
        RtcpReceiverReportPacketBuilder builder;
        builder.WithSenderSsrc({7});
        std::vector<rtp::parsing::RtpSsrc> expected;
        for (uint32_t index = 0; index < count; ++index) {
            builder.AddReportBlock(Block(0xa0000000u + index, 0));
            expected.emplace_back(0xa0000000u + index);
        }
        const auto built = builder.Build();
        EXPECT_EQ(built->GetMediaSsrcs(), expected);

        const auto bytes = Write(RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({7}).AddPacket(built).Build());
        // 20 lies 12 bytes into the first block, which starts at 8 after header and SSRC. Cut 0
        // leaves the packet in one piece.
        for (const size_t cut : {size_t{0}, size_t{20}}) {
            SCOPED_TRACE(cut);
            // The report without blocks has only 8 bytes, so the cut is limited to the end of the
            // packet.
            const Buffer2 buffer = MakeFragmented(Split(bytes, {std::min(cut, bytes.size())}));
            std::shared_ptr<RtcpDecryptedCompoundMessage> message;
            ASSERT_TRUE(reader.TryBuildMessage(View(buffer), 0, &message));
            const auto* read = dynamic_cast<const RtcpReceiverReportPacket*>(message->GetPackets()[0].get());
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetMediaSsrcs(), expected);
            ASSERT_EQ(read->GetReportBlocks().size(), count);
            for (uint32_t index = 0; index < count; ++index) {
                EXPECT_EQ(read->GetReportBlocks()[index]->mediaSsrc, 0xa0000000u + index);
            }
        }
    }
}

// The builder accepts blocks before the SSRC is set; it is Build that checks and throws. The text
// is examined too, hence the catch in place of EXPECT_THROW.
TEST_F(RtcpReportPacketTest, ReceiverReportBuilderNeedsTheSenderSsrc) {
    RtcpReceiverReportPacketBuilder builder;
    builder.AddReportBlock(Block(1, 0));
    try {
        builder.Build();
        FAIL() << "no exception";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("senderSsrc_ needs to be set"), std::string::npos);
    }
}

TEST_F(RtcpReportPacketTest, BuiltReportsRoundTripAndClampTheCumulativeLoss) {
    SenderInfo info;
    info.ntpTimestamp = 0xe020a2a952a53fc0u;
    info.rtpTimestamp = 1;
    info.sendersPacketCount = 2;
    info.sendersOctetCount = 3;
    // The first two losses lie beyond the signed 24-bit range on either side, the third inside it.
    // They stay as given in the built packet's blocks until the writer puts them into three bytes.
    const auto sr = RtcpSenderReportPacketBuilder()
                        .WithSenderSsrc({7})
                        .WithSenderInfo(info)
                        .AddReportBlock(Block(1, -20000000))
                        .AddReportBlock(Block(2, 20000000))
                        .AddReportBlock(Block(3, -5))
                        .Build();
    // Version 2 in the top two bits and the block count 3 in the low five.
    EXPECT_EQ(sr->GetRtcpHeader().firstByte, 0x83);
    // 28 bytes before the blocks and 3 * 24 for them make 100 bytes, or 25 words, less one. The
    // receiver report below has 32 bytes, so 7.
    EXPECT_EQ(sr->GetRtcpHeader().length, 24u);
    const auto rr = RtcpReceiverReportPacketBuilder().WithSenderSsrc({7}).AddReportBlock(Block(9, 42)).Build();
    EXPECT_EQ(rr->GetRtcpHeader().length, 7u);
    const auto bytes =
        Write(RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({7}).AddPacket(sr).AddPacket(rr).Build());
    // Checked before the slices below are taken, because the iterators would run past the end of a
    // shorter result.
    ASSERT_EQ(bytes.size(), 28u + 3 * 24 + 32);
    // The loss fields of the three blocks: clamped to the 24-bit range, two's complement.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(bytes.begin() + 32, bytes.begin() + 36)), "03800000");
    // The loss word is the second word of a block, at 28 + 24 * index + 4, thus 32, 56 and 80. Its
    // first byte is the fraction 3 from Block, and -5 gives fffffb in the other three.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(bytes.begin() + 56, bytes.begin() + 60)), "037fffff");
    EXPECT_EQ(ToHex(std::vector<uint8_t>(bytes.begin() + 80, bytes.begin() + 84)), "03fffffb");
    std::shared_ptr<RtcpDecryptedCompoundMessage> read;
    ASSERT_TRUE(Read(bytes, &read));
    const auto* back = dynamic_cast<const RtcpSenderReportPacket*>(read->GetPackets()[0].get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSenderInfo().ntpTimestamp, info.ntpTimestamp);
    ASSERT_EQ(back->GetReportBlocks().size(), 3u);
    // The clamped values come back, not the ones given: -20000000 becomes -8388608 and 20000000
    // becomes 8388607. The third block was in range and compares equal as a whole.
    EXPECT_EQ(back->GetReportBlocks()[0]->cumulativeNumberOfPacketsLost, -0x800000);
    EXPECT_EQ(back->GetReportBlocks()[1]->cumulativeNumberOfPacketsLost, 0x7fffff);
    EXPECT_EQ(*back->GetReportBlocks()[2], *Block(3, -5));
    const auto* rrBack = dynamic_cast<const RtcpReceiverReportPacket*>(read->GetPackets()[1].get());
    ASSERT_NE(rrBack, nullptr);
    EXPECT_EQ(*rrBack->GetReportBlocks()[0], *Block(9, 42));
    EXPECT_EQ(ToHex(Write(read)), ToHex(bytes));
}

TEST_F(RtcpReportPacketTest, ThirtyOneBlocksAreWrittenThirtyTwoFailTheWholeMessage) {
    RtcpSenderReportPacketBuilder builder;
    for (uint32_t index = 0; index < 31; ++index) {
        builder.AddReportBlock(Block(index, 0));
    }
    // This builder gets no sender SSRC and still builds, unlike the one for receiver reports.
    const auto full = builder.Build();
    // 28 + 31 * 24 = 772 bytes are 193 words, less one.
    EXPECT_EQ(full->GetRtcpHeader().length, 192u);
    EXPECT_EQ(full->GetSize(), 772u);
    const auto bytes = Write(RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({0}).AddPacket(full).Build());
    EXPECT_EQ(bytes.size(), 772u);
    // Read back, the 31 blocks fill the length field and the packet keeps the rules.
    std::shared_ptr<RtcpDecryptedCompoundMessage> message;
    ASSERT_TRUE(Read(bytes, &message));
    ASSERT_EQ(message->GetPackets().size(), 1u);
    const auto* read = dynamic_cast<const RtcpSenderReportPacket*>(message->GetPackets()[0].get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetReportBlocks().size(), 31u);
    EXPECT_EQ(read->GetReportBlocks()[30]->mediaSsrc, 30u);
    EXPECT_TRUE(read->VerifyValid(nullptr));

    // Build leaves the builder as it was, so it still holds the 31 blocks and this adds the
    // thirty-second. Build does not object either; the limit shows when the packet is verified or
    // written.
    const auto over = builder.AddReportBlock(Block(31, 0)).Build();
    std::ostringstream errors;
    EXPECT_FALSE(over->VerifyValid(&errors));
    EXPECT_EQ(errors.str(), "Too many report blocks: [32]. Maximum is 31 due to 5-bit Report Count field.");
    // Made before the write because the refusal raises debug assertions, which would otherwise
    // count as failures.
    tavrin::test::ExpectedDebugAssertions assertions;
    Buffer2 written;
    // The writer gives up the message and does not write a count that has lost its top bit: 32 in
    // five bits would read as 0.
    EXPECT_FALSE(writer.TryWritePayloadToBuffer(
        RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({0}).AddPacket(over).Build(), &written));
    EXPECT_GE(assertions.Count(), 1u);
}

// A sender report needs 28 bytes before its blocks, so length 6 at least, and each announced block
// adds 6 words. Count 2 with length 12 gives 52 bytes, room for 28 + 24 and no second block. Bytes
// that follow after the length do not help: a receiver report with count 1 and length 1 is refused
// even when a block's bytes come next, since they lie outside the packet. An intact first report
// does not save the compound.
TEST_F(RtcpReportPacketTest, RefusesReportsWhoseLengthsDoNotHold) {
    struct Case {
        const char* what;
        const char* hex;
    };
    // clang-format off
    const Case cases[] = {
        {"SR length 5: no room for the sender info", "80c80005 11223344 00000000 00000000 00000000 00000000"},
        {"SR of 19 bytes after the ssrc", "80c80006 11223344 00000000 00000000 00000000 00000000 000000"},
        {"SR count 2, length 12: room for one block",
         "82c8000c 11223344 00000000 00000000 00000000 00000000 00000000"
         " 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"
         " 00000000 00000000 00000000 00000000 00000000 00000000"},
        {"RR count 1, length 1", "81c90001 11223344"},
        {"RR count 1, length 1, a block's bytes after it",
         "81c90001 11223344 00000000 00000000 00000000 00000000 00000000 00000000"},
        {"RR count 2 with 30 bytes after the ssrc",
         "82c9000d 11223344 00000000 00000000 00000000 00000000 00000000 00000000 00000000 0000"},
        {"RR length past the end", "80c90002 11223344"},
        {"RR after another packet, length 0", "80c90001 11223344 80c90000"},
        {"SR after another packet, count 1 with no block", "80c90001 11223344 81c80006 11223344 00000000 00000000 "
         "00000000 00000000 00000000"},
    };
    // clang-format on
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // Taken anew for each row, because the counter is shared by the process and has already
        // been raised by earlier rows.
        const uint64_t refusedBefore = system::InputDropCounter::CountOf("rtcp-malformed-compound");
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        EXPECT_FALSE(Read(FromHex(test.hex), &message));
        // Still null as before the call, so a caller never sees part of a refused compound.
        EXPECT_EQ(message, nullptr);
        EXPECT_EQ(system::InputDropCounter::CountOf("rtcp-malformed-compound"), refusedBefore + 1);
    }
}

}  // namespace
}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
