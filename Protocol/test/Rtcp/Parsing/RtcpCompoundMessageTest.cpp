// Compound RTCP from commented hex read at every two-fragment cut and written back byte for byte;
// bad framing refuses the whole compound; the builder, the index footer and the SRTCP framing.
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/System/InputDropCounter.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpEncryptedMessage.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownPacket.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include <gtest/gtest.h>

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
const std::string kCompound =
    // RR, RC 1: sender 11223344, block for 55667788 (fraction 01, lost 000002, seq 00000003,
    // jitter 4, LSR 5, DLSR 6)
    "81c90007 11223344 55667788 01000002 00000003 00000004 00000005 00000006"
    // SDES, SC 1: chunk 11223344, CNAME (1) of 4 bytes "abcd", end, padding to the word
    " 81ca0003 11223344 01046162 63640000"
    // XR: sender 11223344, one block of type 4 (receiver reference time), NTP 1:2
    " 80cf0004 11223344 04000002 00000001 00000002"
    // BYE, SC 1: 11223344
    " 81cb0001 11223344";
// clang-format on

class RtcpCompoundMessageTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order: the factory takes this buffer factory, and the
    // reader and writer below are taken from the factory, so the four lines must keep their order.
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    RtcpMessageReaderFactory factory{bufferFactory};
    // The two references own nothing. They rely on the factory member above, which is destroyed
    // after them, to keep the reader and writer in place for the length of a test.
    const RtcpDecryptedCompoundMessageReader& reader = *factory.GetDecryptedCompoundMessageReader();
    const RtcpDecryptedCompoundMessageWriter& writer = *factory.GetDecryptedCompoundMessageWriter();
};

TEST_F(RtcpCompoundMessageTest, ReadsEveryPacketTypeWholeAndWritesItBack) {
    const auto bytes = FromHex(kCompound);
    // The four packets take 32, 16, 20 and 8 bytes, 76 in all, so the cut runs from 0 to 76 and
    // falls inside headers, SSRCs and bodies as well as on packet boundaries. The results expected
    // below do not depend on the cut.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Buffer2 buffer = MakeFragmented(Split(bytes, {cut}));
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        ASSERT_TRUE(reader.TryBuildMessage(View(buffer), 0, &message));
        ASSERT_EQ(message->GetPackets().size(), 4u);
        // The compound as a whole answers with the type and sender of its first packet, here the
        // receiver report, although three other types follow it.
        EXPECT_EQ(message->GetMessageType(), RtcpPayloadType::kReceiverReport);
        EXPECT_EQ(message->GetSenderSsrc().ssrcIdentifier, 0x11223344u);
        EXPECT_EQ(message->GetTotalLength(), bytes.size());
        // A footer length of 0 was passed, so no word is taken as an SRTCP index and the message
        // carries none.
        EXPECT_EQ(message->GetIndex(), nullptr);
        std::vector<std::shared_ptr<IRtcpPacket>> reports;
        ASSERT_TRUE(message->TryGetPackets(RtcpPayloadType::kExtendedReport, &reports));
        ASSERT_EQ(reports.size(), 1u);
        // The length field counts 32-bit words less one: 4 in the extended report gives (4 + 1) *
        // 4 = 20 bytes.
        EXPECT_EQ(reports[0]->GetSize(), 20u);
        // The vector starts with one null element so that a failed lookup which cleared or filled
        // the caller's list would show as a size other than 1.
        std::vector<std::shared_ptr<IRtcpPacket>> untouched(1);
        EXPECT_FALSE(message->TryGetPackets(RtcpPayloadType::kApplicationDefined, &untouched));
        EXPECT_EQ(untouched.size(), 1u);
        Buffer2 written;
        ASSERT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
        EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
    }
}

TEST_F(RtcpCompoundMessageTest, ReadsAnIBufferAsItReadsAView) {
    const auto bytes = FromHex(kCompound);
    // Three buffers joined as one IBuffer, the cuts inside packets.
    const std::vector<std::shared_ptr<const memory::IBuffer>> parts = {
        std::make_shared<memory::Buffer2IBufferAdapter>(MakeFragmented(Split(bytes, {3, 40}))),
    };
    // Offset 3 lies in the first header and offset 40 in the description, which spans 32 to 47, so
    // the fragments hold 3, 37 and 36 bytes. The reader takes the joined buffer directly, without
    // a view around it.
    const auto joined = bufferFactory->CreateBuffer(parts);
    std::shared_ptr<RtcpDecryptedCompoundMessage> message;
    ASSERT_TRUE(reader.TryBuildMessage(joined, 0, &message));
    EXPECT_EQ(message->GetPackets().size(), 4u);
    Buffer2 written;
    ASSERT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
    EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));

    auto profile = *protocol::crypto::kSrtpAes128CmSha1_80;
    std::shared_ptr<IRtcpMessage> encrypted;
    // These bytes are plain RTCP with no real tag, and the encrypted reader still accepts them: it
    // only divides the datagram into parts and neither decrypts nor authenticates. The total
    // length therefore covers all 76 bytes, index word and tag included.
    ASSERT_TRUE(factory.GetEncryptedMessageReader()->TryBuildMessage(joined, profile, 0, &encrypted));
    EXPECT_EQ(encrypted->GetTotalLength(), bytes.size());
}

TEST_F(RtcpCompoundMessageTest, ChecksAndDropsTheIndexFooter) {
    auto bytes = FromHex("80c90001 11223344 80000005");
    const Buffer2 buffer = MakeFragmented({bytes});
    std::shared_ptr<RtcpDecryptedCompoundMessage> message;
    // Of the 12 bytes the last 4 are the footer, which leaves 8 for packets, just what a length
    // field of 1 gives. The footer counts neither in the total length nor as an index on the
    // message.
    ASSERT_TRUE(reader.TryBuildMessage(View(buffer), 4, &message));
    EXPECT_EQ(message->GetTotalLength(), 8u);
    EXPECT_EQ(message->GetIndex(), nullptr);
}

// The first packet is valid in several rows, and the reader must still return nothing rather than
// the packets read up to the fault. In the footer 8 row the 8 bytes left would form a valid
// report, so it is the footer length itself that is refused. In the last row a length of 2 claims
// 12 bytes, which the datagram has, but only 8 of them come before the footer.
TEST_F(RtcpCompoundMessageTest, RefusesBadFramingWhole) {
    // clang-format off
    const std::vector<std::tuple<std::string, std::string, uint32_t>> rows = {
        {"empty", "", 0},
        {"3 bytes", "80c900", 0},
        {"header only", "80c90001", 0},
        {"7 bytes", "80c90001 112233", 0},
        {"footer 8", "80c90001 11223344 00000000 00000000", 8},
        {"footer 4, nothing after the ssrc", "80c90001 11223344", 4},
        {"version 1", "40c90001 11223344", 0},
        {"version 0 in the second packet", "80c90001 11223344 00cb0001 11223344", 0},
        {"length 0 leaves no sender ssrc", "80cb0000", 0},
        {"length past the datagram", "80c90002 11223344", 0},
        {"second packet past the datagram", "80c90001 11223344 81cb0002 11223344", 0},
        {"two bytes after the last packet", "80c90001 11223344 0000", 0},
        {"length into the footer", "80c90002 11223344 80000001", 4},
    };
    // clang-format on
    for (const auto& [name, hex, footer] : rows) {
        SCOPED_TRACE(name);
        // The count is kept outside the test and carries over from row to row, so the check
        // compares the difference: one refused compound adds exactly one, however many packets it
        // held.
        const uint64_t refusedBefore = system::InputDropCounter::CountOf("rtcp-malformed-compound");
        const Buffer2 buffer = MakeFragmented({FromHex(hex)});
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        EXPECT_FALSE(reader.TryBuildMessage(View(buffer), footer, &message));
        EXPECT_EQ(message, nullptr);
        EXPECT_EQ(system::InputDropCounter::CountOf("rtcp-malformed-compound"), refusedBefore + 1);
    }
}

// A packet after the first is read the same in one fragment, where the words before its body are
// read in place, and cut anywhere: same verdict, same packets, the same bytes written back.
TEST_F(RtcpCompoundMessageTest, ReadsEveryFollowingPacketAlikeInOneFragmentAndCut) {
    // Each compound opens with an empty receiver report from 11223344; 0 packets: refused.
    // clang-format off
    const std::vector<std::tuple<std::string, std::string, size_t>> rows = {
        {"sender report", "80c80006 55667788 00000001 00000002 00000003 00000004 00000005", 2},
        {"receiver report, one block",
         "81c90007 55667788 99aabbcc 01000002 00000003 00000004 00000005 00000006", 2},
        {"application-defined, name abcd", "80cc0003 55667788 61626364 01020304", 2},
        {"application-defined, padded, kept whole", "a0cc0003 55667788 61626364 00000004", 2},
        {"transport feedback kept as read (format 5)", "85cd0002 55667788 99aabbcc", 2},
        {"generic NACK", "81cd0003 55667788 99aabbcc 00010000", 2},
        {"picture loss indication", "81ce0002 55667788 99aabbcc", 2},
        {"extended report, kept whole", "80cf0004 55667788 04000002 00000001 00000002", 2},
        {"type 210, kept whole", "80d20001 55667788", 2},
        // The first word of these is their first source, not a sender SSRC: none may be there, and
        // what follows is the next packet.
        {"description without chunks, then a goodbye", "80ca0000 81cb0001 55667788", 3},
        {"description, one chunk", "81ca0003 55667788 01046162 63640000", 2},
        {"goodbye without sources, then another", "80cb0000 81cb0001 55667788", 3},
        {"goodbye, one source", "81cb0001 55667788", 2},
        {"goodbye, padded, kept whole", "a1cb0002 55667788 00000004", 2},
        {"description, padded, kept whole", "a1ca0004 55667788 01046162 63640000 00000004", 2},
        {"full intra request, one entry", "84ce0004 55667788 00000000 99aabbcc 01000000", 2},
        {"receiver estimated maximum bit rate", "8fce0005 55667788 00000000 52454d42 01000001 99aabbcc", 2},
        {"receiver report of length 0, more after it", "80c90000 81cb0001 55667788", 0},
        {"application-defined without a name", "80cc0001 55667788", 0},
        {"feedback past the datagram", "81cd0003 55667788 99aabbcc", 0},
        {"header and half a sender ssrc", "80c90001 5566", 0},
        {"picture loss indication with a short length", "81ce0001 55667788", 0},
        {"goodbye listing two sources in a length of one", "82cb0001 55667788", 0},
        {"goodbye listing a source in a length of 0", "81cb0000 55667788", 0},
        {"description whose item runs past its length", "81ca0002 55667788 01046162", 0},
    };
    // clang-format on
    for (const auto& [name, hex, packets] : rows) {
        SCOPED_TRACE(name);
        const auto bytes = FromHex("80c90001 11223344 " + hex);
        // Filled on the first pass, at cut 0, and compared with the print of each later cut, so
        // the loop has to start at 0.
        std::string wholePrinted;
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            const uint64_t refusedBefore = system::InputDropCounter::CountOf("rtcp-malformed-compound");
            // Cut 0 hands over the bytes as a single fragment, which makes the first pass the
            // contiguous read that the other cuts are measured against.
            const Buffer2 buffer =
                MakeFragmented(cut == 0 ? std::vector<std::vector<uint8_t>>{bytes} : Split(bytes, {cut}));
            std::shared_ptr<RtcpDecryptedCompoundMessage> message;
            // The packet count doubles as the verdict: 0 means the compound must be refused, while
            // any other value includes the receiver report put in front of the row.
            ASSERT_EQ(reader.TryBuildMessage(View(buffer), 0, &message), packets != 0);
            if (packets == 0) {
                EXPECT_EQ(message, nullptr);
                EXPECT_EQ(system::InputDropCounter::CountOf("rtcp-malformed-compound"), refusedBefore + 1);
                // A refused compound leaves the message null, so the checks below must be skipped.
                continue;
            }
            ASSERT_EQ(message->GetPackets().size(), packets);
            // Each packet spans what its length field gives, and the message what its packets span.
            for (const auto& packet : message->GetPackets()) {
                // Padding counts as part of the packet. The padded goodbye has a length field of 2
                // and so spans 12 bytes, its last word of padding included, which makes the
                // compound 8 + 12 = 20 bytes.
                EXPECT_EQ(packet->GetSize(), packet->GetRtcpHeader().GetPacketLength());
            }
            EXPECT_EQ(message->GetTotalLength(), bytes.size());
            std::ostringstream printed;
            message->Print(&printed);
            if (cut == 0) {
                wholePrinted = printed.str();
            }
            EXPECT_EQ(printed.str(), wholePrinted);
            Buffer2 written;
            ASSERT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
            EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
        }
    }
}

TEST_F(RtcpCompoundMessageTest, BuildsAnEmptyReceiverReportWithAndWithoutIndex) {
    RtcpDecryptedCompoundMessageBuilder builder;
    // The SSRC is given twice because the builder takes the sender of the message separately from
    // that of the report; the last checks of this test show that it is not derived from the
    // packet.
    builder.WithSenderSsrc({0x01020304}).AddEmptyReceiverReportPacket({0x01020304});
    auto message = builder.Build();
    EXPECT_EQ(message->GetTotalLength(), 8u);
    // SRTCP leaves the first 8 bytes, the header and sender SSRC, in clear. An empty receiver
    // report is exactly that long, so nothing remains to encrypt.
    EXPECT_EQ(message->GetLengthOfPotentiallyEncryptedPortion(), 0u);
    Buffer2 written;
    ASSERT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
    EXPECT_EQ(ToHex(BytesOf(written)), "80c9000101020304");

    auto index = std::make_shared<RtcpIndex>();
    index->word = RtcpIndex::kEFlag | 5;
    // The same builder is used again and still holds the sender and the report, so only the index
    // is new: 8 + 4 = 12 bytes.
    message = builder.WithIndex(index).Build();
    EXPECT_EQ(message->GetTotalLength(), 12u);
    // The index word is authenticated but not encrypted, so it is counted after the encrypted
    // portion, even though that portion is empty here.
    EXPECT_EQ(message->GetAuthenticatedLengthAfterPotentiallyEncryptedPortion(), 4u);
    // The buffer still holds the 8 bytes of the first write. The 12 bytes expected next show that
    // the writer replaces the content instead of appending to it.
    ASSERT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
    EXPECT_EQ(ToHex(BytesOf(written)), "80c900010102030480000005");
    std::ostringstream printed;
    message->Print(&printed);
    EXPECT_NE(printed.str().find("]RtcpIndex[EFlag=1, SrtcpIndex=5]]"), std::string::npos) << printed.str();

    RtcpDecryptedCompoundMessageBuilder empty;
    // A build needs both a message sender and at least one packet. Here the sender is missing
    // although the packet has its own SSRC; the next line has the sender but no packet.
    EXPECT_THROW(empty.AddEmptyReceiverReportPacket({1}).Build(), std::exception);
    EXPECT_THROW(RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({1}).Build(), std::exception);
}

TEST_F(RtcpCompoundMessageTest, RefusesToWriteAPacketWhoseLengthFieldDisagrees) {
    RtcpUnknownPacketContent content;
    // A length of 2 stands for (2 + 1) * 4 = 12 bytes, while the content is only the 4-byte header
    // and the 4-byte SSRC.
    content.header.length = 2;  // claims 12 bytes, holds 8
    content.senderSsrc.ssrcIdentifier = 1;
    RtcpDecryptedCompoundMessageBuilder builder;
    auto message =
        builder.WithSenderSsrc({1}).AddPacket(std::make_shared<RtcpUnknownPacket>(std::move(content))).Build();
    // Must be in scope before the write, which is expected to raise one debug assertion: a packet
    // that disagrees with its own header is a mistake of the caller, not bad input.
    tavrin::test::ExpectedDebugAssertions expected;
    Buffer2 written;
    EXPECT_FALSE(writer.TryWritePayloadToBuffer(message, &written));
    // A failed write leaves no partial packet in the output buffer.
    EXPECT_EQ(written.GetTotalSize(), 0u);
    EXPECT_EQ(expected.Count(), 1u);
}

// An SRTCP datagram is divided from its end: the tag is the last 10 bytes, 50 to 59, the index
// word the 4 before it, 46 to 49, and the encrypted portion what lies between the 8 clear bytes
// and the index, 8 to 45. The length field, bytes 02 03, would claim 2064 bytes, yet the read
// succeeds, so framing does not depend on it.
TEST_F(RtcpCompoundMessageTest, FramesSrtcpFromItsEnd) {
    const auto& encryptedReader = *factory.GetEncryptedMessageReader();
    // A copy of the shared profile, because the tag length is changed further down and the
    // constant must stay as it is for other users.
    auto profile = std::make_shared<protocol::crypto::SrtpProtectionProfile>(*protocol::crypto::kSrtpAes128CmSha1_80);
    std::vector<uint8_t> bytes(60);
    for (size_t index = 0; index < bytes.size(); ++index) {
        // Each byte holds its own offset, so an expected value tells where it was read: a tag
        // starting with 32 hex begins at offset 50.
        bytes[index] = static_cast<uint8_t>(index);
    }
    bytes[0] = 0x80;
    bytes[1] = 0xc8;
    // Sets the top bit of the index word, the E flag, which marks the packet as encrypted; the
    // byte would otherwise be 2e and leave the flag clear.
    bytes[46] = 0x80;  // index word 80 2F 30 31
    const Buffer2 buffer = MakeFragmented(Split(bytes, {30}));
    std::shared_ptr<IRtcpMessage> message;
    ASSERT_TRUE(encryptedReader.TryBuildMessage(View(buffer), *profile, 0, &message));
    EXPECT_EQ(message->GetTotalLength(), 60u);
    // 60 bytes less 8 in clear, 4 of index and 10 of tag leave 38.
    EXPECT_EQ(message->GetLengthOfPotentiallyEncryptedPortion(), 38u);
    EXPECT_EQ(message->GetUnauthenticatedLengthAfterPotentiallyEncryptedPortion(), 10u);
    EXPECT_EQ(message->GetIndex()->word, 0x802f3031u);
    std::shared_ptr<RtcpAuthenticationTag> tag;
    ASSERT_TRUE(message->TryGetAuthenticationTag(&tag));
    EXPECT_EQ(ToHex(BytesOf(tag->tag)), "32333435363738393a3b");

    const uint64_t refusedBefore = system::InputDropCounter::CountOf("rtcp-malformed-encrypted");
    // The smallest datagram for this profile is 8 + 4 + 10 = 22 bytes, so 21 is one too few.
    const Buffer2 shortBuffer = MakeFragmented({std::vector<uint8_t>(bytes.begin(), bytes.begin() + 21)});
    EXPECT_FALSE(encryptedReader.TryBuildMessage(View(shortBuffer), *profile, 0, &message));
    EXPECT_EQ(system::InputDropCounter::CountOf("rtcp-malformed-encrypted"), refusedBefore + 1);
    // A profile whose tag is longer than any SRTCP tag is our own fault, not the peer's.
    tavrin::test::ExpectedDebugAssertions assertions;
    // The 60-byte buffer has room for 8 + 4 + 21 = 33 bytes, so the refusal comes from the profile
    // and not from a short datagram.
    profile->RtcpAuthenticationTagLength = 21;
    EXPECT_FALSE(encryptedReader.TryBuildMessage(View(buffer), *profile, 0, &message));
    EXPECT_EQ(assertions.Count(), 1u);
    // The count stays where the short datagram left it: a bad profile raises an assertion and is
    // not recorded as dropped input.
    EXPECT_EQ(system::InputDropCounter::CountOf("rtcp-malformed-encrypted"), refusedBefore + 1);
}

}  // namespace
}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
