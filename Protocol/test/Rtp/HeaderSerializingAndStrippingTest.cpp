// The RTP header written in place on the send side and taken off without copying on the receive
// side, checked byte by byte.
#include "Rtp/HeaderSerializingRtpStreamDestination.h"
#include "Rtp/HeaderStrippingRtpStreamDestination.h"
#include "Rtp/Parsing/RtpHeaderExtensionWriter.h"
#include "Rtp/Parsing/RtpMessageWriter.h"
#include "Rtp/RtpAssemblyLineCreatingFilter.h"
#include "Rtp/RtpAssemblyLineInitializingFilter.h"
#include "Rtp/RtpAssemblyLineUtilities.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadRewriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaMarker;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::PayloadContainer;
using pipeline::rtp::RtpPayloadInfo;
using ContainerSink = pipeline::MediaSinkHandler2<PayloadContainer&&>;
using SharedSink = pipeline::MediaSinkHandler2<const std::shared_ptr<Payload>&>;

// Copies the bytes out through a view over the whole buffer, so tests compare content without
// regard to fragments. Where sharing matters, they compare fragment addresses instead.
std::vector<uint8_t> BytesOf(const Payload& payload) {
    const memory::Buffer2& buffer = payload.GetBuffer2();
    std::vector<uint8_t> bytes(buffer.GetTotalSize());
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(buffer), bytes.data(), 0, bytes.size());
    return bytes;
}

// Builds a packet whose buffer is exactly data, header space included. The media type goes both on
// the payload and into its PayloadInfo, and the stripping test checks both after the filter. The
// low 32 bits of the fixed identifier, 0x11223344, are the SSRC that the expected headers carry.
std::shared_ptr<Payload> MakePacket(const std::vector<uint8_t>& data, const RtpPayloadInfo& info, uint64_t sequence,
                                    uint64_t rtpTimeStamp, MediaMarker marker, MediaType type = MediaType::kRtp) {
    memory::BufferFactory factory;
    // std::max keeps the second argument at 1 or more when data is empty.
    memory::Buffer2 buffer = factory.CreateBuffer2(data.size(), std::max<size_t>(data.size(), 1));
    memory::Buffer2ViewAccessor::WriteBytes(memory::Buffer2View<uint8_t*>(buffer), 0, data.data(), data.size());
    pipeline::PayloadBuilder builder;
    builder.WithMediaData(std::move(buffer))
        .WithMediaType(type)
        .WithSequenceNumber(sequence)
        .WithRtpTimeStamp(rtpTimeStamp)
        .WithMarker(marker)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(0xabcdef0011223344ull))
        .WithPayloadInfo(pipeline::PayloadInfo(info, type));
    return builder.BuildPayloadWithMoving();
}

// Holds the three filters in the order a packet meets them: creating, initializing, serializing.
// Open runs the first two and Serialize the last, so a test can alter the opened line in between.
class HeaderSerializingTest : public testing::Test {
protected:
    // The packet under assembly after the creating and initializing filters.
    PayloadContainer Open(const std::shared_ptr<Payload>& packet) {
        // The nested sinks write to this local by reference, so the result is there only because
        // both filters call their sinks before ApplyFilter returns.
        std::optional<PayloadContainer> out;
        creator_.ApplyFilter(PayloadContainer(packet), ContainerSink([&](PayloadContainer&& opened) {
                                 initializer_.ApplyFilter(std::move(opened), ContainerSink([&](PayloadContainer&& c) {
                                                              out = std::move(c);
                                                          }));
                             }));
        EXPECT_TRUE(out.has_value());
        return std::move(*out);
    }

    // For packets that should come through: a dropped one fails the expectation, and an empty
    // container is returned. The test that expects drops calls the filter itself.
    PayloadContainer Serialize(PayloadContainer&& container) {
        std::optional<PayloadContainer> out;
        serializer_.ApplyFilter(std::move(container), ContainerSink([&](PayloadContainer&& c) { out = std::move(c); }));
        EXPECT_TRUE(out.has_value());
        return out.has_value() ? std::move(*out) : PayloadContainer();
    }

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    RtpAssemblyLineCreatingFilter creator_{bufferFactory_, true, 0};
    RtpAssemblyLineInitializingFilter initializer_{
        RtpAssemblyLineInitializingFilter::CopyExtent::kThroughPayload, false, true, true, true, nullptr};
    HeaderSerializingRtpStreamDestination serializer_{
        nullptr, std::make_shared<parsing::RtpMessageWriter>(bufferFactory_, parsing::RtpHeaderExtensionWriter())};
};

// The whole buffer is compared, not just the header, so a write past the header or a shifted
// payload fails as well.
TEST_F(HeaderSerializingTest, WritesTheFixedHeaderAndContributingSourcesInPlace) {
    struct Case {
        std::string name;
        uint8_t sources;
        bool padding;
        uint32_t extension;
        MediaMarker marker;
        uint8_t type;
        uint64_t sequence;
        uint64_t rtpTimeStamp;
        std::vector<uint8_t> header;
    };
    // In the first byte version 2 gives 0x80, padding adds 0x20, an extension adds 0x10 and the
    // source count takes the low four bits: 0x92 is version 2, extension, two sources. The second
    // byte has the marker as 0x80 above the 7-bit type: 96 with the marker is 0xe0, 0xff without
    // it is 0x7f. Then follow the 16-bit sequence number, the 32-bit timestamp and the SSRC, all
    // big-endian.
    const Case cases[] = {
        {"two sources", 2, false, 0, MediaMarker::kNone, 96, 5, 0x01020304, {0x82, 0x60, 0x00, 0x05, 0x01, 0x02,
                                                                             0x03, 0x04, 0x11, 0x22, 0x33, 0x44,  //
                                                                             0xc0, 0x00, 0x00, 0x00, 0xc0, 0x00,
                                                                             0x00, 0x01}},
        {"two sources and an extension", 2, false, 4, MediaMarker::kNone, 96, 5, 0x01020304, {0x92, 0x60, 0x00,
                                                                                              0x05, 0x01, 0x02,
                                                                                              0x03, 0x04, 0x11,
                                                                                              0x22, 0x33, 0x44,  //
                                                                                              0xc0, 0x00, 0x00,
                                                                                              0x00, 0xc0, 0x00,
                                                                                              0x00, 0x01}},
        // Extended numbers keep their low bits: 65537 is 1, 2^32 + 7 is 7.
        {"marker, padding, wrapped numbers",
         0,
         true,
         0,
         MediaMarker::kLastPacketInFrame,
         96,
         65537,
         (uint64_t{1} << 32) + 7,
         {0xa0, 0xe0, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x11, 0x22, 0x33, 0x44}},
        {"payload type above 127 keeps 7 bits",
         0,
         false,
         0,
         MediaMarker::kNone,
         0xff,
         0xffff,
         0xffffffff,
         {0x80, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x11, 0x22, 0x33, 0x44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RtpPayloadInfo info;
        info.type = c.type;
        info.padding = c.padding;
        info.contributingSrcCount = c.sources;
        for (uint8_t i = 0; i < c.sources; ++i) {
            // The sources differ in their last byte, so writing them in the wrong order would
            // show.
            info.contributingSrcs[i] = 0xc0000000u + i;
        }
        // 12 fixed bytes and 4 for each source, so 20 for two. The extension is not counted here;
        // its size is kept apart in extensionHeaderSize and its bytes begin the body.
        info.headerSize = 12 + 4 * c.sources;
        info.extensionHeaderSize = c.extension;
        // The reserved space is filled with 0xee, so a header byte the serializer fails to write
        // stands out in the comparison.
        std::vector<uint8_t> data(info.headerSize, 0xee);
        // The first four bytes form an empty one-byte-header extension (RFC 8285: 0xbede, then a
        // length of zero words). Cases without an extension use the same body as plain payload.
        // The serializer must leave it alone either way; an extension shows only as a bit in the
        // first header byte.
        const std::vector<uint8_t> body = {0xbe, 0xde, 0x00, 0x00, 9, 8, 7};
        data.insert(data.end(), body.begin(), body.end());
        PayloadContainer container = Serialize(Open(MakePacket(data, info, c.sequence, c.rtpTimeStamp, c.marker)));
        const auto& line = RtpAssemblyLineUtilities::GetAssemblyLinePayload(container);
        std::vector<uint8_t> expected = c.header;
        expected.insert(expected.end(), body.begin(), body.end());
        EXPECT_EQ(BytesOf(*line), expected);
        // The header fills space the packet already had, so its recorded size must not change.
        EXPECT_EQ(line->GetPayloadInfo().GetRtpInfo().headerSize, info.headerSize);
    }
}

TEST_F(HeaderSerializingTest, DropsWhenTheHeaderDoesNotFillTheReservedSpaceAndNeverWritesPastIt) {
    tavrin::test::CapturingLogSink log;
    RtpPayloadInfo info;
    info.headerSize = 12;
    // A 12-byte header space and 8 bytes of payload, all 0x55, so a stray write into the payload
    // would change the pattern.
    const std::vector<uint8_t> data(12 + 8, 0x55);
    PayloadContainer container = Open(MakePacket(data, info, 1, 1, MediaMarker::kNone));
    struct Case {
        uint32_t reserved;
        uint8_t sources;
        std::string message;
    };
    const Case cases[] = {
        {16, 0, "Error with writing header - header size [12] doesn't match the allocated space [16]"},
        // Two sources need 20 bytes; the payload behind the 12 reserved ones stays untouched.
        {12, 2, "Error with writing header - header size [0] doesn't match the allocated space [12]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        {
            // The packet was opened with sizes that agree, and the mismatch is put in afterwards.
            // The edited rtpInfo is handed back by UpdateAssemblyLinePayload, and the block ends
            // both updaters before the container goes to the serializer.
            auto updater = RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(nullptr, &container);
            auto infoUpdater = updater.UsingUpdatedRtpInfo();
            infoUpdater.rtpInfo.headerSize = c.reserved;
            infoUpdater.rtpInfo.contributingSrcCount = c.sources;
            infoUpdater.UpdateAssemblyLinePayload();
        }
        // Dropped with a warning (the writer warns too of a view too short for the header).
        tavrin::test::ExpectedDebugAssertions expected;
        bool passed = false;
        // std::move only casts here. On a drop the filter must leave the container with its
        // caller: its bytes are read below, and the second case uses it again.
        serializer_.ApplyFilter(std::move(container), ContainerSink([&](PayloadContainer&&) { passed = true; }));
        EXPECT_GE(expected.Count(), 1u);
        EXPECT_FALSE(passed);
        const auto bytes = BytesOf(*RtpAssemblyLineUtilities::GetAssemblyLinePayload(container));
        // Bytes 16 to 19 lie behind the reserved space in both cases, 16 bytes in the first and 12
        // in the second. Starting at 16 leaves room for whatever the first case writes inside its
        // own space.
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.end()), std::vector<uint8_t>(4, 0x55));
    }
    // The first case's line (the second may fall within the warning's throttle).
    EXPECT_TRUE(log.Contains(cases[0].message));
}

TEST_F(HeaderSerializingTest, ControlPayloadsPassAndAClosedLineIsRefused) {
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(MediaType::kControl);
    const auto control = builder.BuildPayloadWithMoving();
    // A control payload comes out as the same object, although no assembly line was opened for it.
    PayloadContainer passed = Serialize(PayloadContainer(control));
    EXPECT_EQ(passed.payload, control);

    RtpPayloadInfo info;
    info.headerSize = 12;
    // This packet skipped Open, so there is no line under assembly to write into. That throws,
    // whereas a header that does not fit its space is dropped with a warning.
    EXPECT_THROW(
        serializer_.ApplyFilter(PayloadContainer(MakePacket(std::vector<uint8_t>(12), info, 1, 1, MediaMarker::kNone)),
                                ContainerSink([](PayloadContainer&&) {})),
        system::TavrinException);
}

TEST(HeaderStrippingTest, StripsTheHeaderSharingTheReceivedBytes) {
    RtpPayloadInfo info;
    info.headerSize = 12;
    // Of the 108 bytes behind the header, the first 8 count as extension. The stripper removes
    // only the 12 header bytes, so the extension stays at the front of the output and its size is
    // kept.
    info.extensionHeaderSize = 8;
    info.footerSize = 0;
    info.contributingSrcCount = 0;
    info.type = 100;
    std::vector<uint8_t> data(12, 0x80);
    // The values 0 to 107 are all different, so a cut in the wrong place changes the comparison.
    for (size_t i = 0; i < 108; ++i) {
        data.push_back(static_cast<uint8_t>(i));
    }
    const auto received = MakePacket(data, info, 77, 1234, MediaMarker::kLastPacketInFrame, MediaType::kSrtp);
    HeaderStrippingRtpStreamDestination stripper(nullptr);
    std::shared_ptr<Payload> out;
    stripper.ApplyFilter(received, SharedSink([&](const std::shared_ptr<Payload>& p) { out = p; }));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(BytesOf(*out), std::vector<uint8_t>(data.begin() + 12, data.end()));
    // Equal addresses show that nothing was copied. They also show that the received packet kept
    // its own view: had it been stripped itself, its first byte would have moved along and the 12
    // would not fit.
    EXPECT_EQ(out->GetBuffer2().GetFragment(0).GetBytes(), received->GetBuffer2().GetFragment(0).GetBytes() + 12);
    const RtpPayloadInfo& outInfo = out->GetPayloadInfo().GetRtpInfo();
    EXPECT_EQ(outInfo.headerSize, 0u);
    EXPECT_EQ(outInfo.extensionHeaderSize, 8u);
    EXPECT_EQ(outInfo.type, 100);
    EXPECT_EQ(out->GetMediaType(), MediaType::kSrtp);
    EXPECT_EQ(out->GetPayloadInfo().GetMediaType(), MediaType::kSrtp);
    EXPECT_EQ(out->GetSequenceNumber(), 77u);
    EXPECT_EQ(out->GetMarker(), MediaMarker::kLastPacketInFrame);

    // Already stripped: the same object passes on.
    std::shared_ptr<Payload> again;
    // The header size is 0 by now, so there is nothing to take off and no new payload is made.
    stripper.ApplyFilter(out, SharedSink([&](const std::shared_ptr<Payload>& p) { again = p; }));
    EXPECT_EQ(again, out);

    // Handed over by its maker and held by the stripper alone: stripped where it lies.
    const auto handedOver = MakePacket(data, info, 78, 1234, MediaMarker::kNone, MediaType::kSrtp);
    // HandOver lets the stripper change this payload itself instead of making another one,
    // although the test's own pointer still refers to it.
    pipeline::PayloadRewriter::HandOver(handedOver);
    // Both addresses are taken before the filter runs, because stripping in place moves the start
    // of this payload's bytes by 12.
    const Payload* const address = handedOver.get();
    const uint8_t* const bytes = handedOver->GetBuffer2().GetFragment(0).GetBytes();
    std::shared_ptr<Payload> inPlace;
    stripper.ApplyFilter(handedOver, SharedSink([&](const std::shared_ptr<Payload>& p) { inPlace = p; }));
    ASSERT_NE(inPlace, nullptr);
    EXPECT_EQ(inPlace.get(), address);
    EXPECT_EQ(inPlace->GetBuffer2().GetFragment(0).GetBytes(), bytes + 12);
    EXPECT_EQ(BytesOf(*inPlace), std::vector<uint8_t>(data.begin() + 12, data.end()));
    EXPECT_EQ(inPlace->GetPayloadInfo().GetRtpInfo().headerSize, 0u);
    EXPECT_EQ(inPlace->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, 8u);
    EXPECT_EQ(inPlace->GetSequenceNumber(), 78u);
}

TEST(HeaderStrippingTest, DropsDataShorterThanItsHeaderAndPassesOtherPayloads) {
    HeaderStrippingRtpStreamDestination stripper(nullptr);
    RtpPayloadInfo info;
    info.headerSize = 12;
    int passed = 0;
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // 8 bytes cannot hold the 12-byte header that the info claims. The packet is dropped with
        // one assertion and the sink is not called.
        stripper.ApplyFilter(MakePacket(std::vector<uint8_t>(8), info, 1, 1, MediaMarker::kNone),
                             SharedSink([&](const std::shared_ptr<Payload>&) { ++passed; }));
        EXPECT_EQ(expected.Count(), 1u);
    }
    EXPECT_EQ(passed, 0);

    pipeline::PayloadBuilder builder;
    builder.WithMediaType(MediaType::kControl);
    const auto control = builder.BuildPayloadWithMoving();
    std::shared_ptr<Payload> out;
    // A control payload has no RTP header to strip, so the same object must come out.
    stripper.ApplyFilter(control, SharedSink([&](const std::shared_ptr<Payload>& p) { out = p; }));
    EXPECT_EQ(out, control);
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
