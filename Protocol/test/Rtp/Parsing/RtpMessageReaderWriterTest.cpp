/*
 * Drives an RTP reader and writer against each other from a shared table of hex packets. A row is
 * decoded, handed to the reader in one of several buffer shapes, compared with the numbers in the
 * row, then written out and compared with the input. The fixture supplies the reader, the writer
 * and a retriever switched off for plain RTP. Further tests cover extension ids bound to kinds,
 * SRTP framing by tag length, and hand-built messages that the writer completes or refuses.
 * Refused input is checked through the change in a static drop counter, refused writes through the
 * count of debug assertions.
 */
#include "Common/System/InputDropCounter.h"
// RTP packets from commented hex read, checked and written back byte for byte, at every cut of the
// datagram into two fragments; malformed ones refused with the outputs untouched.
#include "Common/Memory/Buffer.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Protocol/Sdp/HeaderExtensionUris.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/Parsing/RtpMessageWriterFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {
namespace {

using memory::Buffer2;
using sdp::HeaderExtensionElementDataType;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::Split;
using tavrin::crypto::test::ToHex;
using View = memory::Buffer2View<const uint8_t*>;

// One packet and what the reader must find in it. The numbers stand beside the hex and are not
// computed from it, so they check the reader independently of the writer. The first two are
// counts, payload and padding are lengths in bytes. An elements of 0 covers three cases: no
// extension block, an empty block, and a block whose profile is not split into elements.
struct Row {
    std::string name;
    std::string hex;
    size_t csrcs;
    size_t elements;
    size_t payload;
    size_t padding;
};

// clang-format off
const std::vector<Row> kRows = {
    // 80 60 0001 | ts 00000002 | ssrc 00000003 : the bare 12-byte header
    {"bare header", "80600001 00000002 00000003", 0, 0, 0, 0},
    // M set, PT 111, one payload byte
    {"marker", "80ef0102 00000002 00000003 aa", 0, 0, 1, 0},
    // CC 2: CSRCs 11111111 22222222
    {"two csrcs", "82600001 00000002 00000003 11111111 22222222 dead", 2, 0, 2, 0},
    // CC 15
    {"fifteen csrcs", "8f600001 00000002 00000003"
        " 00000001 00000002 00000003 00000004 00000005 00000006 00000007 00000008"
        " 00000009 0000000a 0000000b 0000000c 0000000d 0000000e 0000000f beef", 15, 0, 2, 0},
    // one-byte block, 2 words: abs-send-time id 3 (32 123456), ext-marker id 8 (80 01), 2 padding zeros
    {"one-byte elements", "90600001 00000002 00000003 bede0002 32123456 80010000 cafe", 0, 2, 2, 0},
    // one-byte block with padding between elements: id 1 (10 aa), 00, id 2 (21 bbbb), 00
    {"one-byte padding between", "90600001 00000002 00000003 bede0002 10aa0021 bbbb0000 01", 0, 2, 1, 0},
    // one-byte id 15 ends the elements; the rest of the area is kept as it is
    {"one-byte id 15", "90600001 00000002 00000003 bede0002 10aaf0ff 12345678 01", 0, 1, 1, 0},
    // two-byte block (0x1000), 2 words: id 7 length 3 (07 03 010203), id 200 length 0 (c8 00), 0x00
    {"two-byte elements", "90600001 00000002 00000003 10000002 07030102 03c80000 0102", 0, 2, 2, 0},
    // two-byte block with app bits (0x1005): id 9 length 1
    {"two-byte app bits", "90600001 00000002 00000003 10050001 0901ee00", 0, 1, 0, 0},
    // RFC 3550 profile 0x0001: the area is kept whole
    {"opaque profile", "90600001 00000002 00000003 00010001 ffffffff 01", 0, 0, 1, 0},
    // empty block
    {"empty block", "90600001 00000002 00000003 bede0000 01", 0, 0, 1, 0},
    // P set: 3 payload bytes, padding 00 00 03
    {"padding", "a0600001 00000002 00000003 010203 000003", 0, 0, 3, 3},
    // P set, X set, CC 1: padding takes the whole payload
    {"padding only", "b1600001 00000002 00000003 00000009 bede0001 32010203 0002", 1, 1, 0, 2},
};
// clang-format on

class RtpMessageReaderWriterTest : public ::testing::Test {
protected:
    // With the retriever off, reads that use plain give a payload and padding instead of an
    // encrypted payload. The body runs after the member initializers below, so plain is already
    // set here.
    RtpMessageReaderWriterTest() { plain->enabled = false; }

    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const RtpMessageReader> reader = RtpMessageReaderFactory().CreateRtpReader();
    // Declared after bufferFactory because members are initialized in declaration order; placed
    // before it, the writer factory would be handed a pointer that is not yet constructed.
    std::shared_ptr<const RtpMessageWriter> writer = RtpMessageWriterFactory(bufferFactory).CreateRtpWriter();
    std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever> plain =
        std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
};

// A row of n bytes is read n + 1 times. The 12-byte bare header is cut at 0 to 12, so its 16-bit
// and 32-bit fields are split at each inner byte boundary, and at both ends one side of the cut
// has no bytes.
TEST_F(RtpMessageReaderWriterTest, ReadsAndWritesBackEveryRowAtEveryCut) {
    for (const auto& row : kRows) {
        const auto bytes = FromHex(row.hex);
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(row.name + " cut at " + std::to_string(cut));
            std::shared_ptr<RtpMessage> message;
            ASSERT_TRUE(reader->TryBuildMessage(MakeFragmented(Split(bytes, {cut})), plain, 0, &message));
            EXPECT_EQ(message->contributingSources.GetCount(), row.csrcs);
            // A count of 0 does not tell a missing block from an empty or opaque one. The
            // comparison of the written bytes does, as a lost block would shorten the packet.
            EXPECT_EQ(message->headerExtension ? message->headerExtension->elements.GetSize() : 0, row.elements);
            EXPECT_EQ(message->payload.GetTotalSize(), row.payload);
            EXPECT_EQ(message->padding.GetTotalSize(), row.padding);
            EXPECT_FALSE(message->IsEncrypted());
            Buffer2 original;
            ASSERT_TRUE(message->TryGetOriginalBuffer(&original));
            EXPECT_EQ(BytesOf(original), bytes);
            Buffer2 written;
            // The writer works from the parsed message, so equal bytes show that reading lost
            // nothing: zeros between elements, app bits and the data after id 15 have to survive
            // too.
            ASSERT_TRUE(writer->TryWriteMessage(*message, &written));
            EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
        }
    }
}

// A message reused from packet to packet holds, after each read, what a fresh message would, over
// every row read after every other, and nothing of the packet before: its block is let go.
TEST_F(RtpMessageReaderWriterTest, AReusedMessageReadsEachRowAsAFreshOne) {
    // The pairs include a row after itself and a bare header after packets with sources, extension
    // or padding, where a field that is not reset would keep its old value.
    for (const auto& before : kRows) {
        for (const auto& row : kRows) {
            SCOPED_TRACE(row.name + " after " + before.name);
            RtpMessage reused;
            // Observes the first packet's storage without owning it. The pointer has to be taken
            // before the buffer is moved into the reader, and the inner scope ends the test's own
            // hold on the buffer, so that afterwards it is up to the message whether the block
            // stays alive.
            std::weak_ptr<uint8_t> earlierBlock;
            {
                Buffer2 earlier = MakeFragmented({FromHex(before.hex)});
                earlierBlock = earlier.GetFragment(0).data;
                ASSERT_TRUE(reader->TryBuildMessage(std::move(earlier), plain, 0, &reused));
            }
            const auto bytes = FromHex(row.hex);
            // Cut inside the header, so the parts of the second read come from two blocks.
            ASSERT_TRUE(reader->TryBuildMessage(MakeFragmented(Split(bytes, {7})), plain, 0, &reused));
            // A part still pointing into the first packet, such as an old payload or element area,
            // would share ownership of the block and keep it from expiring.
            EXPECT_TRUE(earlierBlock.expired());
            RtpMessage fresh;
            ASSERT_TRUE(reader->TryBuildMessage(MakeFragmented({bytes}), plain, 0, &fresh));
            EXPECT_EQ(ToHex(BytesOf(reused.payload)), ToHex(BytesOf(fresh.payload)));
            EXPECT_EQ(ToHex(BytesOf(reused.padding)), ToHex(BytesOf(fresh.padding)));
            EXPECT_EQ(reused.contributingSources.GetCount(), row.csrcs);
            // Ends the test on a mismatch, because the block below dereferences both optionals
            // after testing the fresh one alone.
            ASSERT_EQ(reused.headerExtension.has_value(), fresh.headerExtension.has_value());
            if (fresh.headerExtension) {
                EXPECT_EQ(ToHex(BytesOf(reused.headerExtension->elementArea)),
                          ToHex(BytesOf(fresh.headerExtension->elementArea)));
                EXPECT_EQ(reused.headerExtension->elements.GetSize(), row.elements);
                // Compared with the fresh read because a row holds no expected offset.
                EXPECT_EQ(reused.headerExtension->rawTailOffset, fresh.headerExtension->rawTailOffset);
            }
            EXPECT_FALSE(reused.IsEncrypted());
            Buffer2 written;
            ASSERT_TRUE(writer->TryWriteMessage(reused, &written));
            EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
        }
    }
}

TEST_F(RtpMessageReaderWriterTest, ReadsAnIBufferAsItReadsABuffer2) {
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        const auto bytes = FromHex(row.hex);
        // One contiguous buffer, whose storage the message shares.
        const auto contiguous = bufferFactory->CreateBuffer(bytes.size(), bytes.size());
        contiguous->CopyDataToBuffer(0, bytes.data(), bytes.size());
        std::shared_ptr<RtpMessage> message;
        ASSERT_TRUE(reader->TryBuildMessage(std::shared_ptr<const memory::IBuffer>(contiguous), bufferFactory, plain, 0,
                                            &message));
        Buffer2 original;
        ASSERT_TRUE(message->TryGetOriginalBuffer(&original));
        // Compares addresses, not contents: equal pointers prove that the message refers to the
        // caller's storage instead of a copy.
        EXPECT_EQ(original.GetFragment(0).GetBytes(), contiguous->GetSegments().at(0).data);
        EXPECT_EQ(message->payload.GetTotalSize(), row.payload);
        Buffer2 written;
        ASSERT_TRUE(writer->TryWriteMessage(*message, &written));
        EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
        // Six pieces, more than a Buffer2 holds.
        std::vector<std::shared_ptr<const memory::IBuffer>> pieces;
        // The slice length is rounded up, so there are at most six slices. 12 bytes give (12 + 5)
        // / 6 = 2 and six slices; 13 bytes give 3 and five slices, the last cut to 1 by std::min,
        // which keeps the slice inside the buffer.
        for (size_t start = 0, piece = (bytes.size() + 5) / 6; start < bytes.size(); start += piece) {
            pieces.push_back(contiguous->Slice(start, std::min(piece, bytes.size() - start)));
        }
        ASSERT_TRUE(reader->TryBuildMessage(bufferFactory->CreateBuffer(pieces), bufferFactory, plain, 0, &message));
        // The output still holds the packet written before, so the writer has to replace it and
        // not append to it.
        ASSERT_TRUE(writer->TryWriteMessage(*message, &written));
        EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
    }
}

// An element has a kind if the map binds its id, and a value if its data also fits that kind. The
// three elements show the three outcomes, first with the reader's default map, then with a custom
// one.
TEST_F(RtpMessageReaderWriterTest, BindsElementsThroughTheMapAndKeepsTheRestOpaque) {
    // one-byte block: id 3 with 3 bytes (abs-send-time), id 5 with 2 bytes (playout delay of the
    // wrong size), id 9 (unbound) with 1 byte
    const auto bytes = FromHex("90600001 00000002 00000003 bede0003 32123456 51aabb90 cc000000");
    std::shared_ptr<RtpMessage> message;
    ASSERT_TRUE(reader->TryBuildMessage(MakeFragmented({bytes}), plain, 0, &message));
    const auto& elements = message->headerExtension->elements;
    ASSERT_EQ(elements.GetSize(), 3u);
    EXPECT_TRUE(elements[0].hasValue);
    EXPECT_EQ(elements[0].kind, HeaderExtensionElementDataType::kAbsoluteSendTime);
    // 0x32 is id 3 with length 2 + 1, so 12 34 56 is the data, taken as a big-endian number.
    EXPECT_EQ(elements[0].value, 0x123456u);
    EXPECT_TRUE(elements[1].hasKind);
    // 0x51 announces 2 bytes, which do not fit the bound kind. The element keeps its kind without
    // a value, and the packet is still accepted.
    EXPECT_FALSE(elements[1].hasValue);
    EXPECT_FALSE(elements[2].hasKind);

    // The same id under a map that binds 9 to ext-marker and nothing to 3.
    auto map = std::make_shared<RtpHeaderExtensionMap>();
    // A map handed to the factory replaces the default bindings instead of adding to them, which
    // is why id 3 loses its kind below.
    map->Bind(9, HeaderExtensionElementDataType::kExtMarker);
    const auto negotiated = RtpMessageReaderFactory(map).CreateRtpReader();
    ASSERT_TRUE(negotiated->TryBuildMessage(MakeFragmented({bytes}), plain, 0, &message));
    // Goes through message again, because the elements reference above was taken from the first
    // read's result.
    EXPECT_FALSE(message->headerExtension->elements[0].hasKind);
    EXPECT_TRUE(message->headerExtension->elements[2].hasValue);
    // 0x90 is id 9 with length 0 + 1; the single byte cc becomes the value now that the id is
    // bound.
    EXPECT_EQ(message->headerExtension->elements[2].value, 0xccu);
    Buffer2 written;
    ASSERT_TRUE(writer->TryWriteMessage(*message, &written));
    // Writing back does not depend on the bindings: elements without a kind still come out with
    // their original bytes.
    EXPECT_EQ(BytesOf(written), bytes);
}

TEST_F(RtpMessageReaderWriterTest, TakesItsBindingsFromTheExtmapLines) {
    // Four entries, four cases: a known URI with a small id is bound, a URI that matches no kind
    // is skipped, id 300 does not fit uint8_t and is skipped, and an entry with a direction is
    // bound like one without.
    const auto map = RtpHeaderExtensionMap::CreateFromExtMap({
        {5, boost::none, sdp::HeaderExtensionUris::kAbsoluteSendTime, boost::none},
        {9, boost::none, "urn:ietf:params:rtp-hdrext:sdes:mid", boost::none},
        {300, boost::none, sdp::HeaderExtensionUris::kExtMarker, boost::none},
        {12, std::string("sendonly"), sdp::HeaderExtensionUris::kOriSeq, boost::none},
    });
    HeaderExtensionElementDataType kind{};
    ASSERT_TRUE(map->TryGetKind(5, &kind));
    EXPECT_EQ(kind, HeaderExtensionElementDataType::kAbsoluteSendTime);
    // Id 3 is not in the lines, and its default binding must not leak into a map built from them.
    EXPECT_FALSE(map->TryGetKind(3, &kind));
    EXPECT_FALSE(map->TryGetKind(9, &kind));
    uint8_t id = 0;
    EXPECT_FALSE(map->TryGetId(HeaderExtensionElementDataType::kExtMarker, &id)) << "an id beyond 255";
    ASSERT_TRUE(map->TryGetId(HeaderExtensionElementDataType::kOriSeq, &id));
    EXPECT_EQ(id, 12);
    // abs-send-time under id 5 (52 ...), the 3 bytes under id 3 stay opaque.
    const auto bytes = FromHex("90600001 00000002 00000003 bede0002 52123456 32abcdef");
    std::shared_ptr<RtpMessage> message;
    ASSERT_TRUE(
        RtpMessageReaderFactory(map).CreateRtpReader()->TryBuildMessage(MakeFragmented({bytes}), plain, 0, &message));
    EXPECT_TRUE(message->headerExtension->elements[0].hasValue);
    EXPECT_EQ(message->headerExtension->elements[0].value, 0x123456u);
    EXPECT_FALSE(message->headerExtension->elements[1].hasKind);
}

TEST_F(RtpMessageReaderWriterTest, RefusesMalformedPacketsAndLeavesTheOutputs) {
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> malformed = {
        {"11 bytes", "80600001 00000002 000000"},
        {"version 0", "00600001 00000002 00000003"},
        {"version 1", "40600001 00000002 00000003"},
        {"version 3", "c0600001 00000002 00000003"},
        {"CC 3, 8 bytes", "83600001 00000002 00000003 11111111 22222222"},
        {"X without block", "90600001 00000002 00000003"},
        {"X, 2 block bytes", "90600001 00000002 00000003 bede"},
        {"block longer than the packet", "90600001 00000002 00000003 bede0002 32123456"},
        {"one-byte element past its area", "90600001 00000002 00000003 bede0001 33123456 78"},
        {"two-byte element past its area", "90600001 00000002 00000003 10000001 07040102 03"},
        {"two-byte header cut by the area end", "90600001 00000002 00000003 10000001 01010200"
                                                "  " },
        {"padding count 0", "a0600001 00000002 00000003 010200"},
        {"padding count past the payload", "a0600001 00000002 00000003 0105"},
        {"padding flag, no payload", "a0600001 00000002 00000003"},
    };
    // clang-format on
    for (const auto& [name, hex] : malformed) {
        SCOPED_TRACE(name);
        tavrin::test::ExpectedDebugAssertions expected;
        // The static total carries over from earlier reads, so the test uses the difference around
        // a single read.
        const uint64_t dropsBefore = system::InputDropCounter::CountAll();
        const auto bytes = FromHex(hex);
        // Kept in a named variable so that its contents can be compared after std::move. That
        // works if the reader takes the buffer by reference and moves from it on success alone.
        Buffer2 buffer = MakeFragmented({bytes});
        // A second pointer to the same object: the comparison after a refusal shows that message
        // was neither cleared nor replaced.
        auto sentinel = std::make_shared<RtpMessage>();
        auto message = sentinel;
        bool read = reader->TryBuildMessage(std::move(buffer), plain, 0, &message);
        // One row is valid in spite of its name and must be accepted, so it leaves before the
        // refusal checks, which would not hold for it.
        if (name == "two-byte header cut by the area end") {
            // 01 01 02 is id 1 with one byte, then 00 is padding: a valid block.
            EXPECT_TRUE(read);
            continue;
        }
        // Lengths are held against the enclosing part, not the packet. In the one-byte row 0x33
        // asks for 4 data bytes, but its one-word area has 3 left, and the byte 78 behind the area
        // does not help. In the row ending in 0105 the padding count 5 exceeds the 2 bytes
        // present.
        EXPECT_FALSE(read);
        EXPECT_EQ(message, sentinel);
        EXPECT_EQ(BytesOf(buffer), bytes);
        // Exactly one drop per refusal; counting the same packet at two levels would give 2.
        EXPECT_EQ(system::InputDropCounter::CountAll() - dropsBefore, 1u);
    }
}

// A header the caller already read frames the packet exactly as the reader's own read does, and
// every refusal after the fixed header still holds.
TEST_F(RtpMessageReaderWriterTest, FramesWithAHeaderReadBeforeAsFromTheBytes) {
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        const auto bytes = FromHex(row.hex);
        // The header is read from this buffer, while the packet is built from a second one cut at
        // 5, inside the timestamp. The header passed in is thus independent of the fragments it is
        // used with.
        const Buffer2 whole = MakeFragmented({bytes});
        RtpHeader header;
        ASSERT_TRUE(reader->GetHeaderReader().TryRead(View(whole), &header));
        RtpMessage message;
        ASSERT_TRUE(reader->TryBuildMessage(MakeFragmented(Split(bytes, {5})), header, plain, 0, &message));
        EXPECT_EQ(message.contributingSources.GetCount(), row.csrcs);
        EXPECT_EQ(message.payload.GetTotalSize(), row.payload);
        EXPECT_EQ(message.padding.GetTotalSize(), row.padding);
        Buffer2 written;
        ASSERT_TRUE(writer->TryWriteMessage(message, &written));
        EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
    }
    // All four have the 12 fixed bytes, so the header reader accepts them, even the one with
    // version 1. The build step has to refuse them: for the version, the missing sources, the cut
    // extension block and the padding count, in that order.
    for (const char* hex : {"40600001 00000002 00000003", "83600001 00000002 00000003 11111111 22222222",
                            "90600001 00000002 00000003 bede", "a0600001 00000002 00000003 0105"}) {
        SCOPED_TRACE(hex);
        tavrin::test::ExpectedDebugAssertions expected;
        const auto bytes = FromHex(hex);
        const Buffer2 whole = MakeFragmented({bytes});
        RtpHeader header;
        ASSERT_TRUE(reader->GetHeaderReader().TryRead(View(whole), &header));
        // Taken after the header was read, so the difference belongs to the build step alone.
        const uint64_t dropsBefore = system::InputDropCounter::CountAll();
        Buffer2 buffer = MakeFragmented({bytes});
        RtpMessage message;
        EXPECT_FALSE(reader->TryBuildMessage(std::move(buffer), header, plain, 0, &message));
        EXPECT_EQ(BytesOf(buffer), bytes);
        EXPECT_EQ(system::InputDropCounter::CountAll() - dropsBefore, 1u);
    }
}

TEST_F(RtpMessageReaderWriterTest, FramesSrtpWithTheVerifiedProfilesTagLength) {
    // The tag length comes from the verified remote profile, as the packet holds no mark between
    // the encrypted payload and the tag.
    for (const uint16_t tagLength : {10, 4, 0}) {
        SCOPED_TRACE(tagLength);
        auto profile = std::make_shared<protocol::crypto::SrtpProtectionProfile>();
        profile->AuthenticationTagLength = tagLength;
        // Unlike plain, its enabled flag keeps the default, and the reader treats the packet as
        // SRTP.
        auto srtp = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
        srtp->verified[protocol::crypto::CryptoType::Remote].protectionProfile = profile;
        // P set: the padding stays inside the encrypted payload until it is decrypted.
        std::vector<uint8_t> bytes = FromHex("a1600001 00000002 00000003 00000004 0102030405060702");
        // With length 10 the packet has 16 header bytes including one source, 8 encrypted bytes
        // and 10 tag bytes, 34 in total.
        for (uint16_t index = 0; index < tagLength; ++index) {
            bytes.push_back(static_cast<uint8_t>(0xf0 + index));
        }
        std::shared_ptr<RtpMessage> message;
        ASSERT_TRUE(reader->TryBuildMessage(MakeFragmented(Split(bytes, {13})), srtp, 0, &message));
        // 34 - 16 - 10 = 8, and the same 8 with the shorter tags, because the packet shrinks with
        // the tag. A tag of length 0 is absent, not present and empty.
        EXPECT_EQ(message->encryptedPayload.GetTotalSize(), 8u);
        EXPECT_EQ(message->authenticationTag.has_value(), tagLength != 0);
        EXPECT_EQ(message->GetFooterLength(), tagLength);
        EXPECT_EQ(message->payload.GetTotalSize(), 0u);
        Buffer2 written;
        ASSERT_TRUE(writer->TryWriteMessage(*message, &written));
        EXPECT_EQ(BytesOf(written), bytes);

        // A shallow copy, so that shortening it leaves the message's own encrypted payload at full
        // length. No decryption runs here: the bytes are used as if already decrypted, and the
        // last one, 02, takes 2 off the 8.
        Buffer2 decrypted = message->encryptedPayload.CreateShallowCopy();
        ASSERT_TRUE(message->TryRemovePadding(&decrypted));
        EXPECT_EQ(decrypted.GetTotalSize(), 6u);
    }
    auto profile = std::make_shared<protocol::crypto::SrtpProtectionProfile>();
    profile->AuthenticationTagLength = 10;
    auto srtp = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    srtp->verified[protocol::crypto::CryptoType::Remote].protectionProfile = profile;
    std::shared_ptr<RtpMessage> message;
    {
        tavrin::test::ExpectedDebugAssertions expected;
        const uint64_t dropsBefore = system::InputDropCounter::CountAll();
        // Five bytes after the header: shorter than the tag.
        EXPECT_FALSE(reader->TryBuildMessage(MakeFragmented({FromHex("80600001 00000002 00000003 0102030405")}), srtp,
                                             0, &message));
        // No verified remote profile.
        srtp->verified.clear();
        // Without a profile there is no tag length to frame with. The packet has to be refused and
        // not read as plain RTP, although its 12 bytes would pass as a bare header.
        EXPECT_FALSE(
            reader->TryBuildMessage(MakeFragmented({FromHex("80600001 00000002 00000003")}), srtp, 0, &message));
        EXPECT_EQ(system::InputDropCounter::CountAll() - dropsBefore, 2u);
    }
    EXPECT_EQ(message, nullptr);
}

TEST_F(RtpMessageReaderWriterTest, DerivesCcAndXAndRefusesWhatItCannotWrite) {
    RtpMessage message;
    message.header.firstByte = 0x8f;  // CC 15 and no sources: CC follows what is written
    message.header.secondByte = 0x60;
    // With this source the first byte is written as 0x81: the version bits of 0x8f stay and the
    // low four bits become the count 1. Header fields not set here come out as zeros.
    message.contributingSources.TryPushBack(7);
    message.payload = protocol::test::BufferOf({0x01});
    Buffer2 written;
    ASSERT_TRUE(writer->TryWriteMessage(message, &written));
    EXPECT_EQ(ToHex(BytesOf(written)),
              "81600000000000000000000000000007"
              "01");

    message.headerExtension.emplace();
    // The caller declares the area in 32-bit words. One header byte and 3 data bytes fill exactly
    // one word. The extension also turns the written first byte from 0x81 into 0x91, though
    // firstByte was not given that bit.
    message.headerExtension->length = 1;
    message.headerExtension->elements.PushBack(
        RtpHeaderExtensionElement::CreateWithValue(3, HeaderExtensionElementDataType::kAbsoluteSendTime, 0xabcdef));
    ASSERT_TRUE(writer->TryWriteMessage(message, &written));
    EXPECT_EQ(ToHex(BytesOf(written)),
              "91600000000000000000000000000007"
              "bede000132abcdef"
              "01");

    // Declared after the two writes that succeed, so its count covers the three refusals that
    // follow.
    tavrin::test::ExpectedDebugAssertions expected;
    // An id the one-byte form cannot carry.
    message.headerExtension->elements[0].id = 15;
    // The reader takes id 15 as the end of the elements, so an element written with it would be
    // lost.
    EXPECT_FALSE(writer->TryWriteMessage(message, &written));
    // Elements that do not fit the declared length.
    message.headerExtension->elements[0].id = 3;
    // The id is back at 3, so the length is the single fault: zero words cannot hold the element's
    // 4 bytes.
    message.headerExtension->length = 0;
    EXPECT_FALSE(writer->TryWriteMessage(message, &written));
    // Padding whose count byte is not its length.
    message.headerExtension.reset();
    // Two padding bytes need a last byte of 2; a reader going by the 1 would leave the first of
    // them in the payload. The extension was removed before, so it cannot be the cause of the
    // refusal.
    message.padding = protocol::test::BufferOf({0x00, 0x01});
    EXPECT_FALSE(writer->TryWriteMessage(message, &written));
    EXPECT_EQ(expected.Count(), 3u);
}

}  // namespace
}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
