// Source description, goodbye and application-defined packets: read from commented hex at every two-fragment cut and
// written back byte for byte, built to their RFC 3550 layout, refused when their lengths or
// padding do not hold.
#include "Common/System/InputDropCounter.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionChunkBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownApplicationDefinedPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownSourceDescriptionItem.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include <gtest/gtest.h>

#include <iterator>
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
const std::string kRtcpDescriptionGoodbyePacketCompound =
    // RR without blocks from 11223344
    "80c90001 11223344"
    // SDES, SC 2, length 6: chunk 11223344 with CNAME "abcd" and a type-9 item "x", null octet and
    // 2 padding octets; chunk 55667788 without items
    " 82ca0006 11223344 01046162 63640901 78000000 55667788 00000000"
    // BYE, SC 2, length 3: 11223344 and 55667788 leave, reason "bye"
    " 82cb0003 11223344 55667788 03627965"
    // BYE with the padding flag: a padding word, kept whole
    " a1cb0002 11223344 00000004"
    // APP, subtype 5, length 4: sender 11223344, name "ABCD", 8 data bytes
    " 85cc0004 11223344 41424344 01020304 05060708";
// clang-format on

std::string Printed(const IRtcpPacket& packet) {
    // Print writes into a stream passed by pointer, so a string stream collects the text for use
    // in comparisons and trace messages.
    std::ostringstream stream;
    packet.Print(&stream);
    return stream.str();
}

// Gives the item's content as lowercase hex. The "?" for an item of another class can never equal
// hex text, so a wrong class shows up as a failed comparison instead of a null dereference.
std::string ContentOf(const IRtcpSourceDescriptionItem& item) {
    const auto* unknown = dynamic_cast<const RtcpUnknownSourceDescriptionItem*>(&item);
    return unknown == nullptr ? "?" : ToHex(BytesOf(unknown->GetContent()));
}

// Shared by the tests below: one factory supplies the reader and the writer, and two helpers cover
// the plain cases of reading from a single fragment and writing a single packet.
class RtcpDescriptionGoodbyePacketTest : public ::testing::Test {
protected:
    // Reads from one unsplit fragment, for tests where the cut position does not matter. The
    // result is returned rather than asserted, because the refusal test expects false.
    bool Read(const std::vector<uint8_t>& bytes, std::shared_ptr<RtcpDecryptedCompoundMessage>* message) const {
        const Buffer2 buffer = MakeFragmented({bytes});
        return reader.TryBuildMessage(View(buffer), 0, message);
    }
    // Wraps the packet in a compound of its own and returns the octets written. The sender SSRC 1
    // given to the builder does not appear in the output: a goodbye for 1234 comes out as 81cb0001
    // 000004d2. A refused write is recorded as a test failure here, and the caller then compares
    // whatever the buffer holds.
    std::vector<uint8_t> Write(const std::shared_ptr<IRtcpPacket>& packet) const {
        Buffer2 written;
        EXPECT_TRUE(writer.TryWritePayloadToBuffer(
            RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({1}).AddPacket(packet).Build(), &written));
        return BytesOf(written);
    }

    // Members are initialised in declaration order, so this must stay above the factory that takes
    // it, and the factory above the two references obtained from it.
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    RtcpMessageReaderFactory factory{bufferFactory};
    // A plain reference keeps nothing alive by itself, so the factory stays a member for as long
    // as the reader and the writer are used.
    const RtcpDecryptedCompoundMessageReader& reader = *factory.GetDecryptedCompoundMessageReader();
    const RtcpDecryptedCompoundMessageWriter& writer = *factory.GetDecryptedCompoundMessageWriter();
};

// Takes the five-packet compound through reader and writer. The packets are 8, 28, 16, 12 and 20
// octets long, 84 in all, so the cuts run from 0 to 84 and fall inside headers, SSRCs, item
// lengths and text alike.
TEST_F(RtcpDescriptionGoodbyePacketTest, ReadsChunksItemsSourcesAndReasonAtEveryCutAndWritesThemBack) {
    const auto bytes = FromHex(kRtcpDescriptionGoodbyePacketCompound);
    // The bound is inclusive: cuts at 0 and at the full size leave all octets on one side, which
    // covers the ends as well as the true splits.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Buffer2 buffer = MakeFragmented(Split(bytes, {cut}));
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        ASSERT_TRUE(reader.TryBuildMessage(View(buffer), 0, &message));
        // Asserted rather than expected, since the checks below index packets 1 to 4.
        ASSERT_EQ(message->GetPackets().size(), 5u);

        const auto* sdes = dynamic_cast<const RtcpSourceDescriptionPacket*>(message->GetPackets()[1].get());
        ASSERT_NE(sdes, nullptr);
        // The size counts the header word: length 6 means 7 words, or 28 octets. That is 4 of
        // header, 16 for the first chunk (SSRC 4, items 6 and 3, nulls 3) and 8 for the second
        // (SSRC 4, nulls 4).
        EXPECT_EQ(sdes->GetSize(), 28u);
        EXPECT_TRUE(sdes->VerifyValid(nullptr));
        ASSERT_EQ(sdes->GetMediaSsrcs().size(), 2u);
        EXPECT_EQ(sdes->GetMediaSsrcs()[0], 0x11223344u);
        EXPECT_EQ(sdes->GetMediaSsrcs()[1], 0x55667788u);
        const auto& chunks = sdes->GetSourceDescriptionChunks();
        ASSERT_EQ(chunks.size(), 2u);
        const auto& items = chunks[0]->GetSourceDescriptionItems();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0]->GetSourceDescriptionMessageType(), RtcpSourceDescriptionMessageType::kCname);
        EXPECT_EQ(items[0]->GetContentLength(), 4u);
        EXPECT_EQ(ContentOf(*items[0]), "61626364");
        // Type 9 has no named enumerator, so it is compared as a number. The reader keeps such an
        // item instead of dropping it, which the byte for byte write at the end depends on.
        EXPECT_EQ(static_cast<uint32_t>(items[1]->GetSourceDescriptionMessageType()), 9u);
        EXPECT_EQ(ContentOf(*items[1]), "78");
        EXPECT_TRUE(chunks[1]->GetSourceDescriptionItems().empty());
        // Searches for a part of the print, so the header and chunk text around the items is left
        // unchecked here. A named type prints as its name and an unnamed one as its number with
        // the enum's full name.
        EXPECT_NE(Printed(*sdes).find("RtcpUnknownSourceDescriptionItem[MessageType=kCname, UnparsedData=[61 62 63 "
                                      "64]], RtcpUnknownSourceDescriptionItem[MessageType=[Unknown "
                                      "tavrin::protocol::rtcp::parsing::RtcpSourceDescriptionMessageType=9]"),
                  std::string::npos)
            << Printed(*sdes);

        const auto* bye = dynamic_cast<const RtcpGoodbyePacket*>(message->GetPackets()[2].get());
        ASSERT_NE(bye, nullptr);
        // Length 3 gives 16 octets: 4 of header, 8 for two sources and 4 for the reason, whose
        // length octet and three letters fill a word with no padding.
        EXPECT_EQ(bye->GetSize(), 16u);
        ASSERT_EQ(bye->GetMediaSsrcs().size(), 2u);
        EXPECT_EQ(bye->GetMediaSsrcs()[1], 0x55667788u);
        EXPECT_EQ(bye->GetReason(), "bye");
        EXPECT_EQ(bye->GetReasonLength(), 3u);
        // The first octet a1 is version 2 with the padding bit 0x20 and a count of 1. With that
        // bit set the goodbye is not parsed into sources but held as an unknown packet, padding
        // word included, so it can be written back unchanged.
        EXPECT_NE(dynamic_cast<const RtcpUnknownPacket*>(message->GetPackets()[3].get()), nullptr);

        const auto* app = dynamic_cast<const RtcpUnknownApplicationDefinedPacket*>(message->GetPackets()[4].get());
        ASSERT_NE(app, nullptr);
        // Length 4 gives 20 octets: header 4, sender SSRC 4, name 4 and data 8.
        EXPECT_EQ(app->GetSize(), 20u);
        EXPECT_EQ(app->GetSubtype(), 5u);
        // The length 4 is passed explicitly, so the comparison does not rely on a terminating null
        // after the name.
        EXPECT_EQ(std::string(app->GetName().data(), 4), "ABCD");
        // An application-defined packet keeps its sender SSRC in its header and reports no media
        // SSRCs, unlike the two packet types above.
        EXPECT_TRUE(app->GetMediaSsrcs().empty());
        EXPECT_EQ(ToHex(BytesOf(app->GetApplicationDependentData())), "0102030405060708");
        std::ostringstream header;
        header << app->GetApplicationDefinedPacketHeader();
        // The SSRC prints in decimal: 287454020 is 0x11223344.
        EXPECT_EQ(header.str(),
                  "RtcpApplicationDefinedPacketHeader[RtcpHeader[Version=2, PacketTypeSpecificInformation=5, "
                  "PayloadType=APP, Length=4], RtcpSenderSsrc[SsrcIdentifier=287454020], Name=ABCD]");

        Buffer2 written;
        ASSERT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
        EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
    }
}

// An item of length 0 must not be taken for the end of the list. What ends a chunk is a zero type
// octet, so 07 00 is a complete NOTE item and reading goes on with 01 02 61 62.
TEST_F(RtcpDescriptionGoodbyePacketTest, ReadsEmptyItemsAmongOthersAtEveryCut) {
    // clang-format off
    const auto bytes = FromHex(
        // RR without blocks from 11223344
        "80c90001 11223344"
        // SDES, SC 1, length 5: chunk 11223344 with an empty NOTE item, CNAME "ab", an empty PRIV item
        // and TOOL "xyz", then the null octet
        " 81ca0005 11223344 07000102 61620800 06037879 7a000000");
    // clang-format on
    struct Item {
        // Holds what one item should read as. The content is in hex, two characters for each
        // octet, to match what ContentOf returns.
        uint32_t type;
        const char* content;
    };
    const Item expected[] = {{7, ""}, {1, "6162"}, {8, ""}, {6, "78797a"}};
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Buffer2 buffer = MakeFragmented(Split(bytes, {cut}));
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        ASSERT_TRUE(reader.TryBuildMessage(View(buffer), 0, &message));
        ASSERT_EQ(message->GetPackets().size(), 2u);
        const auto* sdes = dynamic_cast<const RtcpSourceDescriptionPacket*>(message->GetPackets()[1].get());
        ASSERT_NE(sdes, nullptr);
        // Length 5 gives 24 octets: header 4, SSRC 4, items of 2, 4, 2 and 5, then 3 nulls that
        // end the list and fill the last word.
        EXPECT_EQ(sdes->GetSize(), 24u);
        EXPECT_TRUE(sdes->VerifyValid(nullptr));
        ASSERT_EQ(sdes->GetSourceDescriptionChunks().size(), 1u);
        const auto& items = sdes->GetSourceDescriptionChunks()[0]->GetSourceDescriptionItems();
        // Guards the loop below, which uses the same index for the items read and for the expected
        // table.
        ASSERT_EQ(items.size(), std::size(expected));
        for (size_t index = 0; index < items.size(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(static_cast<uint32_t>(items[index]->GetSourceDescriptionMessageType()), expected[index].type);
            // An item is a type octet, a length octet and its content. For "78797a" that is 2 + 6
            // / 2 = 5, and an empty item still takes 2.
            EXPECT_EQ(items[index]->GetSize(), 2 + std::string(expected[index].content).size() / 2);
            EXPECT_EQ(ContentOf(*items[index]), expected[index].content);
        }
        Buffer2 written;
        ASSERT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
        EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
    }
}

// With no report in front, the word after the first header is where the reader finds an SSRC: the
// first chunk's, the first source's or the application packet's sender. Each compound carries
// 11223344 there, and writing it back must not add or lose that word.
TEST_F(RtcpDescriptionGoodbyePacketTest, ReadsEachAsTheFirstPacketWithTheSenderSsrcInPlace) {
    // clang-format off
    const char* const compounds[] = {
        "81ca0003 11223344 01046162 63640000",           // SDES, one CNAME item
        "81ca0002 11223344 00000000",                    // SDES, a chunk without items
        "81cb0002 11223344 03627965",                    // BYE with reason "bye"
        "81cb0003 11223344 05627965 65650000",           // BYE with reason "byeee", 2 padding octets
        "81cb0001 11223344",                             // BYE without reason
        "80cc0002 11223344 54565246",                    // APP "TVRN" without data
    };
    // clang-format on
    for (const char* hex : compounds) {
        SCOPED_TRACE(hex);
        const auto bytes = FromHex(hex);
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        ASSERT_TRUE(Read(bytes, &message));
        ASSERT_EQ(message->GetPackets().size(), 1u);
        const auto& packet = *message->GetPackets()[0];
        // The unknown packet class is the fallback that keeps octets unparsed. It would also write
        // back correctly, so the byte comparison alone would not show that the packet had been
        // parsed.
        EXPECT_EQ(dynamic_cast<const RtcpUnknownPacket*>(&packet), nullptr);
        if (const auto* app = dynamic_cast<const RtcpUnknownApplicationDefinedPacket*>(&packet)) {
            EXPECT_EQ(app->GetApplicationDefinedPacketHeader().senderSsrc.ssrcIdentifier, 0x11223344u);
        } else {
            // Asserted because the next line reads element 0.
            ASSERT_FALSE(packet.GetMediaSsrcs().empty());
            EXPECT_EQ(packet.GetMediaSsrcs()[0], 0x11223344u);
        }
        Buffer2 written;
        ASSERT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
        EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
    }
}

// A description's media SSRCs are its chunks' in order, for every count (one chunk's is kept apart
// from the list of more), built and read at every cut: the SSRCs, the items visited with them and
// the chunks made from the octets agree.
TEST_F(RtcpDescriptionGoodbyePacketTest, DescriptionMediaSsrcsAreTheChunksForEveryCount) {
    // Counts 0 and 1 and the longer lists are held differently, so 2 and 3 are both tried to check
    // the order within a list.
    for (const uint32_t count : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(count);
        RtcpSourceDescriptionPacketBuilder builder;
        std::vector<rtp::parsing::RtpSsrc> expected;
        for (uint32_t index = 0; index < count; ++index) {
            // CNAMEs of 1 to 3 octets, so the chunks' paddings differ.
            const auto text = MakeFragmented({std::vector<uint8_t>(index + 1, static_cast<uint8_t>('a' + index))});
            // The items take 3, 4 and 5 octets and at least one null must follow them, so the
            // chunks end in 1, 4 and 3 nulls and are 8, 12 and 12 octets long. The middle one
            // shows that items filling their word still need a whole word of nulls.
            builder.AddSourceDescriptionChunk(
                RtcpSourceDescriptionChunkBuilder(rtp::parsing::RtpSsrc(0xb0000000u + index))
                    .AddCnameDescriptionItem(text)
                    .Build());
            expected.emplace_back(0xb0000000u + index);
        }
        const auto built = builder.Build();
        EXPECT_EQ(built->GetMediaSsrcs(), expected);

        // After a receiver report, so that a description of no chunk is read too.
        Buffer2 written;
        // As the first packet, a description with count 0 would be refused, since it has no SSRC
        // to offer in the sender's place.
        ASSERT_TRUE(
            writer.TryWritePayloadToBuffer(RtcpDecryptedCompoundMessageBuilder()
                                               .WithSenderSsrc({1})
                                               .AddPacket(RtcpReceiverReportPacketBuilder().WithSenderSsrc({1}).Build())
                                               .AddPacket(built)
                                               .Build(),
                                           &written));
        const auto bytes = BytesOf(written);
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            const Buffer2 buffer = MakeFragmented(Split(bytes, {cut}));
            std::shared_ptr<RtcpDecryptedCompoundMessage> message;
            ASSERT_TRUE(reader.TryBuildMessage(View(buffer), 0, &message));
            ASSERT_EQ(message->GetPackets().size(), 2u);
            const auto* read = dynamic_cast<const RtcpSourceDescriptionPacket*>(message->GetPackets()[1].get());
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetMediaSsrcs(), expected);
            std::vector<rtp::parsing::RtpSsrc> visited;
            read->ForEachItem([&](rtp::parsing::RtpSsrc ssrc, RtcpSourceDescriptionMessageType, uint8_t length) {
                // The length is checked before the SSRC is stored, so visited.size() is still the
                // index of the current chunk. The third chunk arrives with 2 stored and a CNAME of
                // 3 octets. Swapping these two lines would break the check.
                EXPECT_EQ(length, visited.size() + 1);
                visited.push_back(ssrc);
            });
            EXPECT_EQ(visited, expected);
            const auto& chunks = read->GetSourceDescriptionChunks();
            // Asserted so that the loop below stays within the chunks read.
            ASSERT_EQ(chunks.size(), count);
            for (uint32_t index = 0; index < count; ++index) {
                EXPECT_EQ(chunks[index]->GetSsrc(), expected[index]);
            }
        }
    }
}

// A goodbye's media SSRCs are its sources in order, for every count (one source is kept apart from
// the list of more), with and without a reason, read at every cut after a report and, when it lists
// a source, as the first packet: its size, its print and its bytes written back are the built one's.
TEST_F(RtcpDescriptionGoodbyePacketTest, GoodbyeMediaSsrcsAreTheSourcesForEveryCount) {
    // Runs eight combinations of source count and reason. The packet size is 4 + 4 * count, plus 4
    // when the reason is "bye", so two sources with a reason take 16 octets.
    for (const uint32_t count : {0u, 1u, 2u, 3u}) {
        for (const std::string reason : {"", "bye"}) {
            SCOPED_TRACE(std::to_string(count) + " sources, reason [" + reason + "]");
            std::vector<rtp::parsing::RtpSsrc> expected;
            for (uint32_t index = 0; index < count; ++index) {
                expected.emplace_back(0xc0000000u + index);
            }
            RtcpGoodbyePacketBuilder builder;
            builder.WithSsrcs(expected);
            // Without a reason the builder is left alone, so no length octet is written. Such a
            // goodbye reads back with an empty reason, which the comparison with the empty string
            // below relies on.
            if (!reason.empty()) {
                builder.WithReason(reason);
            }
            const auto built = builder.Build();
            const auto afterReport = RtcpDecryptedCompoundMessageBuilder()
                                         .WithSenderSsrc({1})
                                         .AddPacket(RtcpReceiverReportPacketBuilder().WithSenderSsrc({1}).Build())
                                         .AddPacket(built)
                                         .Build();
            std::vector<std::shared_ptr<RtcpDecryptedCompoundMessage>> messages = {afterReport};
            // A goodbye without sources is refused as the first packet, so it is tried after the
            // report alone.
            if (count != 0) {
                // The sender SSRC given here is that of the first source, the word that directly
                // follows the header when the goodbye comes first.
                messages.push_back(
                    RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({0xc0000000u}).AddPacket(built).Build());
            }
            for (const auto& message : messages) {
                Buffer2 written;
                ASSERT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
                const auto bytes = BytesOf(written);
                // The goodbye is the last packet in both layouts: index 1 after the report, index
                // 0 on its own.
                const size_t index = message->GetPackets().size() - 1;
                for (size_t cut = 0; cut <= bytes.size(); ++cut) {
                    SCOPED_TRACE(cut);
                    const Buffer2 buffer = MakeFragmented(Split(bytes, {cut}));
                    std::shared_ptr<RtcpDecryptedCompoundMessage> read;
                    ASSERT_TRUE(reader.TryBuildMessage(View(buffer), 0, &read));
                    ASSERT_EQ(read->GetPackets().size(), index + 1);
                    const auto* bye = dynamic_cast<const RtcpGoodbyePacket*>(read->GetPackets()[index].get());
                    ASSERT_NE(bye, nullptr);
                    EXPECT_EQ(bye->GetMediaSsrcs(), expected);
                    EXPECT_EQ(bye->GetSize(), built->GetSize());
                    EXPECT_TRUE(bye->VerifyValid(nullptr));
                    EXPECT_EQ(bye->GetReason(), reason);
                    // The print covers the header fields, so this also compares the count and
                    // length the builder derived with those read from the octets.
                    EXPECT_EQ(Printed(*bye), Printed(*built));
                    Buffer2 rewritten;
                    ASSERT_TRUE(writer.TryWritePayloadToBuffer(read, &rewritten));
                    EXPECT_EQ(ToHex(BytesOf(rewritten)), ToHex(bytes));
                }
            }
        }
    }
}

TEST_F(RtcpDescriptionGoodbyePacketTest, BuildsTheCnameChunkAndGoodbyes) {
    // Sixteen ASCII octets, "0123456789abcdef".
    const auto text = MakeFragmented({FromHex("30313233 34353637 38396162 63646566")});
    const auto chunk =
        RtcpSourceDescriptionChunkBuilder(rtp::parsing::RtpSsrc(1234)).AddCnameDescriptionItem(text).Build();
    // SSRC 4, type and length 2, text 16, then 2 nulls to reach a multiple of four: 24 octets.
    EXPECT_EQ(chunk->GetSize(), 24u);
    const auto sdes = RtcpSourceDescriptionPacketBuilder().AddSourceDescriptionChunk(chunk).Build();
    // The packet is 28 octets, 7 words, so the length field is 6. SSRC 1234 is 000004d2, and 0110
    // is the CNAME type 1 with length 16.
    EXPECT_EQ(ToHex(Write(sdes)),
              "81ca0006000004d201103031323334353637383961626364656600"
              "00");
    // Counts the calls, because the checks inside the lambda would pass unnoticed if it never ran.
    size_t visited = 0;
    sdes->ForEachItem([&](rtp::parsing::RtpSsrc ssrc, RtcpSourceDescriptionMessageType type, uint8_t length) {
        EXPECT_EQ(ssrc.GetValue(), 1234u);
        EXPECT_EQ(type, RtcpSourceDescriptionMessageType::kCname);
        EXPECT_EQ(length, 16u);
        ++visited;
    });
    EXPECT_EQ(visited, 1u);

    // An empty CNAME is still written as an item, 0100, and the two nulls after it end the list
    // and fill the word.
    const auto empty =
        RtcpSourceDescriptionChunkBuilder(rtp::parsing::RtpSsrc(7)).AddCnameDescriptionItem(Buffer2()).Build();
    EXPECT_EQ(ToHex(Write(RtcpSourceDescriptionPacketBuilder().AddSourceDescriptionChunk(empty).Build())),
              "81ca0002000000070100"
              "0000");
    // Without chunks the packet is the header alone: count 0 and length 0.
    EXPECT_EQ(ToHex(Write(RtcpSourceDescriptionPacketBuilder().Build())), "80ca0000");

    const std::vector<rtp::parsing::RtpSsrc> leaving = {rtp::parsing::RtpSsrc(1234)};
    const auto bye = RtcpGoodbyePacketBuilder().WithSsrcs(leaving).Build();
    // The builder derives the count and the length from the sources, one each here. With no reason
    // set, the print ends after the SSRC.
    EXPECT_EQ(Printed(*bye),
              "RtcpGoodbyePacket[RtcpGoodbyeItemHeader[RtcpHeader[Version=2, PacketTypeSpecificInformation=1, "
              "PayloadType=BYE, Length=1]], 1234]");
    EXPECT_EQ(ToHex(Write(bye)), "81cb0001000004d2");
    // The length octet and "hello" take 6 octets, so 2 nulls follow. The whole is 16 octets, hence
    // length 3.
    EXPECT_EQ(ToHex(Write(RtcpGoodbyePacketBuilder().WithSsrcs(leaving).WithReason("hello").Build())),
              "81cb0003000004d20568656c6c6f0000");
    // The length octet and "goodbye" fill 8 octets exactly and nothing is added. Unlike a chunk's
    // item list, a reason needs no closing null.
    EXPECT_EQ(ToHex(Write(RtcpGoodbyePacketBuilder().WithSsrcs(leaving).WithReason("goodbye").Build())),
              "81cb0003000004d207676f6f64627965");
    EXPECT_EQ(ToHex(Write(RtcpGoodbyePacketBuilder().Build())), "80cb0000");
}

// Each of the three packets goes one past what a field can hold. The builders still build them;
// the limit shows in VerifyValid and in the writer, which fails the message instead of writing a
// truncated value.
TEST_F(RtcpDescriptionGoodbyePacketTest, WriterRefusesPacketsBeyondTheirFieldsAndFailsTheMessage) {
    RtcpSourceDescriptionPacketBuilder many;
    // The source count has five bits, so 31 chunks are the most a header can state and 32 are one
    // too many.
    for (uint32_t index = 0; index < 32; ++index) {
        many.AddSourceDescriptionChunk(RtcpSourceDescriptionChunkBuilder(rtp::parsing::RtpSsrc(index)).Build());
    }
    // An item's length is one octet, so 255 is the largest content; 256 would wrap to 0.
    const auto longText = MakeFragmented({std::vector<uint8_t>(256, 'a')});
    const auto longItem =
        RtcpSourceDescriptionPacketBuilder()
            .AddSourceDescriptionChunk(
                RtcpSourceDescriptionChunkBuilder(rtp::parsing::RtpSsrc(1)).AddCnameDescriptionItem(longText).Build())
            .Build();
    const auto longReason =
        RtcpGoodbyePacketBuilder().WithSsrcs({rtp::parsing::RtpSsrc(1)}).WithReason(std::string(256, 'a')).Build();
    // VerifyValid explains a failure through the stream it is given. The loop below passes null,
    // which the call accepts when just the verdict is wanted.
    std::ostringstream errors;
    EXPECT_FALSE(longReason->VerifyValid(&errors));
    EXPECT_EQ(errors.str(), "Reason is too long: [256] bytes. Maximum is 255 due to 8-bit reason length field.");
    for (const std::shared_ptr<IRtcpPacket>& packet :
         std::vector<std::shared_ptr<IRtcpPacket>>{many.Build(), longItem, longReason}) {
        // The prints hold up to 256 octets of text, so the first 60 characters are enough to tell
        // the packets apart in a trace.
        SCOPED_TRACE(Printed(*packet).substr(0, 60));
        EXPECT_FALSE(packet->VerifyValid(nullptr));
        // Must exist before the write, because the refusal raises a debug assertion that this
        // object expects and counts. Being local to the loop, it makes every packet account for an
        // assertion of its own.
        tavrin::test::ExpectedDebugAssertions assertions;
        Buffer2 written;
        EXPECT_FALSE(writer.TryWritePayloadToBuffer(
            RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({1}).AddPacket(packet).Build(), &written));
        EXPECT_GE(assertions.Count(), 1u);
    }
}

// Where a report comes first it is well formed, so the failure shows that one bad later packet
// refuses the whole compound. In the 17-source case the first octet 91 holds version 2 and count
// 17, which needs 68 octets where length 1 leaves 4. In the case with a word after the reason's,
// 03627965 already fills its word, so the zero word behind it is refused and not taken as padding.
TEST_F(RtcpDescriptionGoodbyePacketTest, RefusesPacketsWhoseLengthsOrPaddingDoNotHold) {
    struct Case {
        // Names the broken rule and serves as the trace text when a case fails.
        const char* what;
        const char* hex;
    };
    // clang-format off
    const Case cases[] = {
        {"SDES item of 8 octets in 4", "80c90001 11223344 81ca0002 11223344 01080000"},
        {"SDES items fill the packet, no null octet", "80c90001 11223344 81ca0002 11223344 01026162"},
        {"SDES second item past the end", "80c90001 11223344 81ca0003 11223344 01016101 05616263"},
        {"SDES type octet of a second item last", "80c90001 11223344 81ca0002 11223344 01016107"},
        {"SDES padding octet not zero", "80c90001 11223344 81ca0002 11223344 00000001"},
        {"SDES 4 octets left after the last chunk", "80c90001 11223344 81ca0003 11223344 00000000 00000000"},
        {"SDES length past the end", "80c90001 11223344 81ca0004 11223344 00000000"},
        {"SDES length 1 after another packet", "80c90001 11223344 81ca0001 11223344"},
        {"SDES first, source count 0", "80ca0001 11223344"},
        {"SDES first, item past the end", "81ca0002 11223344 01ff6162"},
        {"BYE count 2 in length 1", "80c90001 11223344 82cb0001 11223344"},
        {"BYE count 17 in length 1, first", "91cb0001 ae528b43"},
        {"BYE reason of 5 octets in 3", "80c90001 11223344 81cb0002 11223344 05627965"},
        {"BYE reason padding not zero", "80c90001 11223344 81cb0002 11223344 02627901"},
        {"BYE a word after the reason's", "80c90001 11223344 81cb0003 11223344 03627965 00000000"},
        {"BYE reason length 0 and a padding word", "80c90001 11223344 81cb0002 11223344 00000000"},
        {"BYE length past the end", "80c90001 11223344 81cb0002 11223344"},
        {"BYE first, source count 0", "80cb0001 11223344"},
        {"BYE first, reason past the end", "81cb0002 11223344 09627965"},
        {"APP length 1: no name", "80c90001 11223344 80cc0001 11223344"},
        {"APP length past the end", "80c90001 11223344 80cc0003 11223344 41424344"},
        {"APP first, length 1", "80cc0001 11223344"},
    };
    // clang-format on
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The counter is read through a static call and may already hold drops from earlier cases,
        // so the test compares the difference and not an absolute value.
        const uint64_t refusedBefore = system::InputDropCounter::CountOf("rtcp-malformed-compound");
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        EXPECT_FALSE(Read(FromHex(test.hex), &message));
        // The pointer starts out null for each case, and a refused read must leave no partly built
        // message in it.
        EXPECT_EQ(message, nullptr);
        // Exactly one drop is counted for each refused compound, whichever packet in it was at
        // fault.
        EXPECT_EQ(system::InputDropCounter::CountOf("rtcp-malformed-compound"), refusedBefore + 1);
    }
}

}  // namespace
}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
