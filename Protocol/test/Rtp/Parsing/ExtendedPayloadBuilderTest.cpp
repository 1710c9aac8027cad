// An RTP payload's header-extension block rebuilt: elements added under their negotiated ids,
// replaced in place, removed (the last one takes the block with it), the form of the old block
// kept, the bytes after it shared.
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Pipeline/PayloadBuilder.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/Parsing/ExtendedPayloadBuilderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionBuilder.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {
namespace {

using pipeline::Payload;
using sdp::HeaderExtensionElementDataType;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::ToHex;

// The tests share one round trip: PayloadOf makes a payload from hex, Rebuild reads its block,
// lets the test change it and writes it back. The expected hex is worked out from the element ids
// of the default map.
class ExtendedPayloadBuilderTest : public ::testing::Test {
protected:
    // An RTP payload whose data begins with the block (hex) and goes on with the rest (hex).
    std::shared_ptr<Payload> PayloadOf(const std::string& block, const std::string& rest) {
        pipeline::rtp::RtpPayloadInfo info;
        // Tells the code under test where the block ends and the shared bytes begin. The data
        // holds no fixed RTP header, so the block starts at offset 0.
        info.extensionHeaderSize = static_cast<uint32_t>(FromHex(block).size());
        pipeline::PayloadBuilder builder;
        auto bytes = FromHex(block);
        const auto after = FromHex(rest);
        bytes.insert(bytes.end(), after.begin(), after.end());
        return builder.WithMediaType(pipeline::MediaType::kRtp)
            .WithMediaData(protocol::test::BufferOf(bytes))
            .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp))
            .BuildPayload();
    }

    // Read the payload's block (when it has one), change it, write it back.
    std::shared_ptr<Payload> Rebuild(const std::shared_ptr<Payload>& payload,
                                     const std::function<void(RtpHeaderExtensionBuilder&)>& change) {
        RtpHeaderExtensionBuilder builder(map);
        const auto& info = payload->GetPayloadInfo().GetRtpInfo();
        // Without a block there is nothing to parse and the builder starts empty; the first case
        // below depends on this.
        if (info.extensionHeaderSize != 0) {
            RtpHeaderExtension read;
            EXPECT_TRUE(readers.GetHeaderExtensionReader().TryRead(
                memory::Buffer2View<const uint8_t*>(payload->GetBuffer2()), info.extensionHeaderSize, nullptr, &read));
            builder.WithHeaderExtension(std::move(read));
        }
        // Comes after the old elements are loaded, so that a change can replace or remove them,
        // and before the block is built.
        change(builder);
        RtpHeaderExtension extension;
        EXPECT_TRUE(builder.TryBuildHeaderExtension(&extension));
        auto extended = factory.CreateExtendedPayloadBuilder();
        std::shared_ptr<Payload> built;
        // Expectations rather than assertions, because the fatal Google Test macros can be used
        // only in functions that return void.
        EXPECT_TRUE(extended.WithPayload(payload).WithHeaderExtension(extension).TryBuildPayload(&built));
        return built;
    }

    // This and the map must be declared before the two factories, whose initialisers use them.
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const RtpHeaderExtensionMap> map = RtpHeaderExtensionMap::CreateDefault();
    RtpMessageReaderFactory readers{map};
    ExtendedPayloadBuilderFactory factory{bufferFactory, RtpHeaderExtensionWriter()};
};

TEST_F(ExtendedPayloadBuilderTest, AddsReplacesAndRemovesElements) {
    // No block: playout delay (5) in the one-byte form.
    auto built = Rebuild(PayloadOf("", "aabbcc"), [](RtpHeaderExtensionBuilder& builder) {
        // In the one-byte form an element starts with its id in the high four bits and its length
        // minus one in the low four: id 5 with 3 bytes gives 0x52.
        EXPECT_TRUE(builder.WithElement(HeaderExtensionElementDataType::kPlayoutDelay, 0x064190));
    });
    EXPECT_EQ(ToHex(BytesOf(built->GetBuffer2())), "bede000152064190aabbcc");
    // Four bytes of block header plus one 32-bit word of elements. The size has to follow the
    // data, as it marks where the media begins.
    EXPECT_EQ(built->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, 8u);

    // Send time (3) replaced in place, ext-marker (8) kept after it.
    const auto payload = PayloadOf("bede0002 32aabbcc 80010000", "ddee");
    built = Rebuild(payload, [](RtpHeaderExtensionBuilder& builder) {
        // 0x32 is id 3 with 3 bytes and 0x80 is id 8 with 1 byte. The new value has the old one's
        // length, so the block stays at two words and the padding is unchanged.
        EXPECT_TRUE(builder.WithElement(HeaderExtensionElementDataType::kAbsoluteSendTime, 0x123456));
    });
    EXPECT_EQ(ToHex(BytesOf(built->GetBuffer2())),
              "bede000232123456"
              "80010000"
              "ddee");

    // Both removed: the block goes.
    built = Rebuild(payload, [](RtpHeaderExtensionBuilder& builder) {
        // The payload is the one used above, still with both elements: a rebuild makes a new
        // payload and leaves its source alone.
        EXPECT_TRUE(builder.WithoutElement(HeaderExtensionElementDataType::kAbsoluteSendTime));
        EXPECT_TRUE(builder.WithoutElement(HeaderExtensionElementDataType::kExtMarker));
    });
    // An empty block is not written as a bare 4-byte header; the data starts directly with the
    // media.
    EXPECT_EQ(ToHex(BytesOf(built->GetBuffer2())), "ddee");
    EXPECT_EQ(built->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, 0u);

    // Two-byte form kept: ori-seq (7) of 8 bytes after toffset (2) of 3.
    built = Rebuild(PayloadOf("10000002 0203aabb cc000000", "ff"), [](RtpHeaderExtensionBuilder& builder) {
        // In the two-byte form id and length have a byte each, the length being written as it is:
        // 07 08. The elements take 5 + 10 = 15 bytes, padded to 16, so the word count is 4.
        EXPECT_TRUE(builder.WithElement(HeaderExtensionElementDataType::kOriSeq, 0x0102030405060708));
    });
    EXPECT_EQ(ToHex(BytesOf(built->GetBuffer2())),
              "100000040203aabbcc0708010203040506070800"
              "ff");
}

// Blocks come back from the pool only once no payload holds them: a held payload keeps its bytes
// while later ones are built, a longer block leaves nothing behind in a shorter one written over it,
// and a block past the pool's capacity is built all the same.
TEST_F(ExtendedPayloadBuilderTest, PooledBlocksAreReusedOnlyOnceReleased) {
    const auto sendTime = [](uint64_t value) {
        // The value is captured by copy because the inner function outlives this call's parameter.
        return [value](RtpHeaderExtensionBuilder& builder) {
            EXPECT_TRUE(builder.WithElement(HeaderExtensionElementDataType::kAbsoluteSendTime, value));
        };
    };
    const auto media = PayloadOf("", "ddee");
    const auto held = Rebuild(media, sendTime(0x111111));
    // Each later payload is gone at the end of its pass, so its block can be reused by the next,
    // while the held one must stay out of circulation throughout.
    for (uint64_t value = 0; value < 8; ++value) {
        const auto later = Rebuild(media, sendTime(0x222222 + value));
        EXPECT_NE(later->GetBuffer2().GetFragment(0).data, held->GetBuffer2().GetFragment(0).data);
        // Checked in each pass, since a block handed out twice would show up as changed bytes in
        // the payload still held.
        EXPECT_EQ(ToHex(BytesOf(held->GetBuffer2())), "bede000132111111ddee");
    }

    // Kept as an address to compare with; it is not read through once its payload is gone.
    const uint8_t* longBlock = nullptr;
    {
        const auto longer = Rebuild(media, [](RtpHeaderExtensionBuilder& builder) {
            EXPECT_TRUE(builder.WithElement(HeaderExtensionElementDataType::kOriSeq, 0x0102030405060708));
            EXPECT_TRUE(builder.WithElement(HeaderExtensionElementDataType::kPlayoutDelay, 0x064190));
        });
        // 1 + 8 bytes for the first element and 1 + 3 for the second make 13, padded to 16. With
        // the 4-byte header the block is 20 bytes, longer than the 8 of the one written over it
        // next.
        EXPECT_EQ(ToHex(BytesOf(longer->GetBuffer2())), "bede000477010203040506070852064190000000ddee");
        longBlock = longer->GetBuffer2().GetFragment(0).GetBytes();
    }
    // Must follow the end of the scope above, which releases the long block and makes it
    // available.
    const auto shorter = Rebuild(media, sendTime(0x333333));
    // The same address shows that the block really was reused; without that the next two checks
    // would say nothing about leftovers.
    EXPECT_EQ(shorter->GetBuffer2().GetFragment(0).GetBytes(), longBlock);
    EXPECT_EQ(ToHex(BytesOf(shorter->GetBuffer2())), "bede000132333333ddee");
    // The fragment covers the 8 bytes of the new block and not the 20 that were there before, so
    // the media follows directly.
    EXPECT_EQ(shorter->GetBuffer2().GetFragment(0).size, 8u);

    // Two-byte form with an opaque element of 60 bytes (id 14): past the pool's 64 bytes once sent.
    const std::string opaque = "0e3c" + std::string(120, 'a');
    // The old elements are 2 + 60 bytes and 2 of padding, 16 words (0x10). Send time adds 5 to the
    // 62, and 67 is padded to 68, or 17 words (0x11). With the header that makes 72 bytes.
    const auto large = Rebuild(PayloadOf("10000010" + opaque + "0000", "ff"), sendTime(0x444444));
    EXPECT_EQ(ToHex(BytesOf(large->GetBuffer2())), "10000011" + opaque + "030344444400" + "ff");
    EXPECT_EQ(large->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, 72u);
}

// The builder given a written block and the factory's build in one go make the same payload: the
// block's bytes, then the bytes after the old block, still shared; the extension size; every other
// field of the payload.
TEST_F(ExtendedPayloadBuilderTest, BlockWrittenByBuilderOrInOneGoGivesTheSamePayload) {
    const std::string opaque = "10000011" + std::string(120, 'a') + "030344444400";
    const struct {
        const char* name;
        std::string block;
        std::string rest;
        // The finished block handed to both ways of building, and also the start of the expected
        // data; empty means that the block is to be removed.
        std::string written;
    } cases[] = {
        {"a shorter block", "bede0002 32aabbcc 80010000", "ddee", "bede0001 80010000"},
        {"the block removed", "bede0002 32aabbcc 80010000", "ddee", ""},
        {"a block added", "", "ddee", "bede0001 32112233"},
        {"nothing after the block", "bede0001 32aabbcc", "", "bede0001 32112233"},
        {"nothing left", "bede0001 32aabbcc", "", ""},
        {"a block past the pool", "bede0001 32aabbcc", "ff", opaque},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pipeline::rtp::RtpPayloadInfo info;
        // The fields are given values that differ from one another and from zero, so that one lost
        // or mixed up on the way is noticed.
        info.type = 102;
        info.padding = true;
        info.contributingSrcCount = 1;
        info.contributingSrcs[0] = 0x01020304;
        // 12 fixed bytes plus 4 for the one contributing source. It must come through unchanged,
        // since replacing the extension block does not touch that part.
        info.headerSize = 16;
        info.extensionHeaderSize = static_cast<uint32_t>(FromHex(c.block).size());
        auto bytes = FromHex(c.block);
        const auto rest = FromHex(c.rest);
        // With neither old block nor rest... the data is the old block followed by the rest, so
        // the rest starts at the old block's length, which the sharing check below uses.
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        pipeline::PayloadBuilder source;
        const std::shared_ptr<Payload> payload =
            source.WithMediaType(pipeline::MediaType::kSrtp)
                .WithMediaData(protocol::test::BufferOf(bytes))
                .WithSequenceNumber(65537)
                .WithRtpTimeStamp(90000)
                .WithLocalTimeStamp(std::chrono::microseconds(1234))
                .WithTimeStamp(std::chrono::microseconds(5678))
                .WithDuration(std::chrono::microseconds(20000))
                .WithMarker(pipeline::MediaMarker::kLastPacketInFrame)
                .WithExtendedMarker(pipeline::ExtendedMediaMarker::kLastPacketInSegment)
                .WithPayloadIdentifier(pipeline::PayloadIdentifier(0x2a3b4c5d))
                .WithTraceFlag(true)
                .WithFragMarker(3)
                .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kSrtp))
                .BuildPayload();
        const auto written = FromHex(c.written);
        std::shared_ptr<Payload> byBuilder;
        // Asserted, because the result is dereferenced in the checks that follow.
        ASSERT_TRUE(factory.CreateExtendedPayloadBuilder()
                        .WithPayload(payload)
                        .WithHeaderExtensionBlock(written.data(), written.size())
                        .TryBuildPayload(&byBuilder));
        std::shared_ptr<Payload> inOneGo;
        ASSERT_TRUE(
            factory.TryBuildPayloadWithHeaderExtensionBlock(*payload, written.data(), written.size(), &inOneGo));
        // Both results go through the same checks against the source payload, which is stricter
        // than comparing them with each other: a field lost by both would still be found.
        for (const auto& built : {byBuilder, inOneGo}) {
            EXPECT_EQ(ToHex(BytesOf(built->GetBuffer2())), ToHex(written) + ToHex(rest));
            const memory::Buffer2& data = built->GetBuffer2();
            // With nothing behind the old block there is no fragment of media to look at.
            if (!rest.empty()) {
                // A written block is a fragment of its own in front of the media; with the block
                // removed the media moves up to fragment 0.
                const memory::BufferFragment& after = data.GetFragment(written.empty() ? 0 : 1);
                // The source is one fragment, so the shared bytes start at its beginning plus the
                // old block's length: 12 in the first case, 0 where there was no block.
                EXPECT_EQ(after.GetBytes(), payload->GetBuffer2().GetFragment(0).GetBytes() + FromHex(c.block).size())
                    << "the bytes after the block are shared";
            }
            const auto& builtInfo = built->GetPayloadInfo().GetRtpInfo();
            // The one field of the RTP info that changes; the rest must equal the source.
            EXPECT_EQ(builtInfo.extensionHeaderSize, written.size());
            EXPECT_EQ(builtInfo.type, 102);
            EXPECT_TRUE(builtInfo.padding);
            EXPECT_EQ(builtInfo.contributingSrcCount, 1);
            EXPECT_EQ(builtInfo.contributingSrcs[0], 0x01020304u);
            EXPECT_EQ(builtInfo.headerSize, 16u);
            // The media type is held in the payload info and in the payload itself, so both are
            // checked.
            EXPECT_EQ(built->GetPayloadInfo().GetMediaType(), pipeline::MediaType::kSrtp);
            EXPECT_EQ(built->GetMediaType(), pipeline::MediaType::kSrtp);
            EXPECT_EQ(built->GetSequenceNumber(), 65537u);
            EXPECT_EQ(built->GetRtpTimeStamp(), 90000u);
            EXPECT_EQ(built->GetLocalTimeStamp(), std::chrono::microseconds(1234));
            EXPECT_EQ(built->GetTimeStamp(), std::chrono::microseconds(5678));
            EXPECT_EQ(built->GetDuration(), std::chrono::microseconds(20000));
            EXPECT_EQ(built->GetMarker(), pipeline::MediaMarker::kLastPacketInFrame);
            EXPECT_EQ(built->GetExtendedMarker(), pipeline::ExtendedMediaMarker::kLastPacketInSegment);
            EXPECT_EQ(built->GetPayloadIdentifier().GetValue(), 0x2a3b4c5du);
            EXPECT_TRUE(built->GetTraceFlag());
            EXPECT_EQ(built->GetFragMarker(), 3);
        }
    }
}

TEST_F(ExtendedPayloadBuilderTest, RefusesWhatItCannotBuild) {
    // Has to exist before the first refusal, as each refusal below also raises a debug assertion,
    // and these are counted at the end.
    tavrin::test::ExpectedDebugAssertions expected;
    // An opaque profile carries no elements of ours.
    RtpHeaderExtensionBuilder builder(map);
    RtpHeaderExtension opaque;
    // Neither 0xbede nor the 0x1000 used for the two-byte form, so there is no element layout into
    // which a value could be written.
    opaque.definedByProfile = 0x0001;
    builder.WithHeaderExtension(std::move(opaque));
    EXPECT_FALSE(builder.WithElement(HeaderExtensionElementDataType::kAbsoluteSendTime, 1));
    // A kind the negotiated map leaves out.
    RtpHeaderExtensionBuilder unbound(std::make_shared<RtpHeaderExtensionMap>());
    // A default-constructed map binds no ids, in contrast to the fixture's CreateDefault one,
    // which accepts the same kind in the tests above.
    EXPECT_FALSE(unbound.WithElement(HeaderExtensionElementDataType::kAbsoluteSendTime, 1));
    // Data shorter than the extension size it claims.
    pipeline::rtp::RtpPayloadInfo info;
    // Claims 12 bytes of block while the data below has 8, so the media would begin past the end
    // of the buffer.
    info.extensionHeaderSize = 12;
    pipeline::PayloadBuilder payloadBuilder;
    const auto payload = payloadBuilder.WithMediaType(pipeline::MediaType::kRtp)
                             .WithMediaData(protocol::test::BufferOf(std::vector<uint8_t>(8)))
                             .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp))
                             .BuildPayload();
    auto extended = factory.CreateExtendedPayloadBuilder();
    std::shared_ptr<Payload> built;
    // The extension is empty, so there is nothing to write; the refusal comes from the old block,
    // which cannot be skipped.
    EXPECT_FALSE(extended.WithPayload(payload).WithHeaderExtension(RtpHeaderExtension()).TryBuildPayload(&built));
    EXPECT_EQ(built, nullptr);
    // One for each of the three refusals, so none of them goes by silently and none asserts twice.
    EXPECT_EQ(expected.Count(), 3u);
}

}  // namespace
}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
