/*
 * Covers two filters on the receiving path that tell FEC from media by the RED payload type 116
 * and the block type 117. The removal filter drops FEC and, for media of the encoded payload
 * types, puts back the sequence number carried in the ori-seq header extension. The
 * transition-logging filter passes every payload on and remembers that it has seen FEC. Both are
 * driven by payloads from Packet, which all start with sequence number 7777, so a changed number
 * can come from the extension alone.
 */
#include "Common/Logging/Logger.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadContainer.h"
#include "ProtocolTest/FecTestPackets.h"
#include "Rtp/Fec/FecRemovalFilter.h"
#include "Rtp/Fec/FecTransitionLoggingRtpStreamSource.h"
#include "Rtp/Parsing/RtpHeaderExtensionReaderFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {
namespace {

using tavrin::protocol::test::FecTestMediaPacket;
using tavrin::protocol::test::MakeFecTestPayload;

// A one-byte-form block (RFC 8285) with the ori-seq element (id 7 in the default map) holding `value`.
std::vector<uint8_t> OriSeqExtension(uint64_t value) {
    // The length 3 counts 32-bit words: one element header, eight value bytes and three of padding
    // make 12 bytes. In 0x77 the high nibble is the id and the low one the length minus one, so 7
    // stands for eight bytes. The value goes out in network order; 5000 ends in 13 88.
    std::vector<uint8_t> block = {0xbe, 0xde, 0x00, 0x03, 0x77};
    for (int shift = 56; shift >= 0; shift -= 8) {
        block.push_back(static_cast<uint8_t>(value >> shift));
    }
    block.insert(block.end(), {0, 0, 0});
    return block;
}

FecTestMediaPacket Packet(uint8_t payloadType, std::vector<uint8_t> extension, std::vector<uint8_t> payload) {
    FecTestMediaPacket packet;
    packet.sequenceNumber = 7777;
    packet.payloadType = payloadType;
    packet.extension = std::move(extension);
    packet.payload = std::move(payload);
    return packet;
}

TEST(FecRemovalFilterTest, DropsFecAndRestoresOriginNumbersOfEncodedMedia) {
    struct Case {
        const char* name;
        FecTestMediaPacket packet;
        bool passed;
        uint64_t sequenceNumber;
        // Debug assertions expected from reading the extension; cases that name no count expect
        // none.
        size_t readerWarnings = 0;
    };
    // A new number needs both an encoded payload type and a readable ori-seq element. Types 116
    // and 111 are outside the set {96, 100}, so they keep 7777 even with ori-seq present. The
    // element 0x30 has id 3, not 7. The last extension claims nine words and has none, which costs
    // one assertion but not the packet.
    const Case cases[] = {
        {"FEC in RED is dropped", Packet(116, {}, {117, 1, 2, 3}), false, 0},
        {"media in RED passes, RED is not an encoded type", Packet(116, OriSeqExtension(5000), {96, 1}), true, 7777},
        {"encoded media with ori-seq", Packet(96, OriSeqExtension(5000), {1, 2, 3}), true, 5000},
        {"encoded media without extension", Packet(96, {}, {1, 2, 3}), true, 7777},
        {"encoded media without ori-seq", Packet(96, {0xbe, 0xde, 0x00, 0x01, 0x30, 0xaa, 0x00, 0x00}, {1}), true,
         7777},
        {"audio type with ori-seq keeps its number", Packet(111, OriSeqExtension(5000), {1}), true, 7777},
        {"unreadable extension passes unchanged", Packet(96, {0xbe, 0xde, 0x00, 0x09}, {1}), true, 7777, 1},
    };
    const auto filter =
        std::make_shared<FecRemovalFilter>(std::unordered_set<sdp::SdpRtpPayloadType>{96, 100}, 116, 117,
                                           parsing::RtpHeaderExtensionReaderFactory().GetHeaderExtensionReader());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<pipeline::PayloadContainer> out;
        const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&> sink(
            [&out](pipeline::PayloadContainer&& container) { out.push_back(std::move(container)); });
        const auto payload = MakeFecTestPayload(c.packet);
        // A distinct companion payload, so that the pointer comparison below shows it travels with
        // the media untouched.
        const auto assembly = pipeline::PayloadBuilder().WithMediaType(pipeline::MediaType::kControl).BuildPayload();
        // Made anew for each case and after the payloads are built, so it counts what the filter
        // call raises.
        const tavrin::test::ExpectedDebugAssertions expected;
        filter->ApplyFilter(pipeline::PayloadContainer(payload, assembly), sink);
        EXPECT_EQ(expected.Count(), c.readerWarnings);
        ASSERT_EQ(out.size(), c.passed ? 1u : 0u);
        if (c.passed) {
            EXPECT_EQ(out[0].payload->GetSequenceNumber(), c.sequenceNumber);
            // The extension is read but not taken out, so the size must not change even where the
            // number does.
            EXPECT_EQ(out[0].payload->GetBuffer2().GetTotalSize(), payload->GetBuffer2().GetTotalSize());
            EXPECT_EQ(out[0].assemblyLinePayload.value_or(nullptr), assembly);
        }
    }
}

TEST(FecTransitionLoggingTest, NotesTheFirstFecPayloadOnly) {
    const auto filter = std::make_shared<FecTransitionLoggingRtpStreamSource>(
        116, 117, std::make_shared<logging::Logger>("FecTransitionLoggingTest", boost::none, false));
    size_t passed = 0;
    const pipeline::MediaSinkHandler2<FecTransitionLoggingRtpStreamSource::Flow> sink(
        [&passed](const std::shared_ptr<pipeline::Payload>&) { ++passed; });
    filter->ApplyFilter(MakeFecTestPayload(Packet(96, {}, {1})), sink);
    // Carries the RED type but has no block header, so it must not count as FEC.
    filter->ApplyFilter(MakeFecTestPayload(Packet(116, {1, 2, 3, 4}, {})), sink);  // ends at its payload
    EXPECT_FALSE(filter->HasSeenFecMessage());
    filter->ApplyFilter(MakeFecTestPayload(Packet(116, {}, {117, 0})), sink);
    EXPECT_TRUE(filter->HasSeenFecMessage());
    // A second FEC payload, when the flag is already set, must still be passed on; it is the
    // fourth in the count below.
    filter->ApplyFilter(MakeFecTestPayload(Packet(116, {}, {117, 0})), sink);
    EXPECT_EQ(passed, 4u);
}

}  // namespace
}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
