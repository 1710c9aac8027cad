// RTP padding removed from unprotected payloads of both filter forms: the count in the last byte
// sliced off, counts up to the media data accepted, larger counts and leftover footers dropped.
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Rtp/DepaddingRtpStreamDestination.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using PayloadForm = DepaddingRtpStreamDestination<const std::shared_ptr<pipeline::Payload>&>;
using ContainerForm = DepaddingRtpStreamDestination<pipeline::PayloadContainer&&>;

// Builds a payload of size bytes whose last byte is the padding count. The header fields claim 12
// + 8 = 20 bytes at the front, so 100 bytes without a footer leave 80 of media data.
std::shared_ptr<pipeline::Payload> Padded(size_t size, uint8_t lastByte, bool padding = true, uint32_t footer = 0,
                                          pipeline::MediaType type = pipeline::MediaType::kRtp) {
    std::string bytes(size, '\x5a');
    // Calling back() on an empty string is undefined, and one case asks for no data at all.
    if (size > 0) {
        bytes.back() = static_cast<char>(lastByte);
    }
    pipeline::rtp::RtpPayloadInfo info;
    info.padding = padding;
    info.headerSize = 12;
    info.extensionHeaderSize = 8;
    info.footerSize = footer;
    pipeline::PayloadBuilder builder;
    builder
        .WithMediaData(memory::BufferUtilities::CreateBufferWithData(std::make_shared<memory::BufferFactory>(), bytes))
        .WithMediaType(type)
        .WithPayloadInfo(pipeline::PayloadInfo(info, type));
    return builder.BuildPayloadWithMoving();
}

TEST(DepaddingRtpStreamDestinationTest, SlicesTheCountedBytesOrDropsThePayload) {
    struct Case {
        const char* name;
        std::shared_ptr<pipeline::Payload> payload;
        bool passed;
        // Counts the 20 header bytes as well, and is not looked at for dropped rows.
        size_t size;  // of the media data passed on
    };
    // The limit lies between the third and fourth rows. With 100 bytes and 20 of headers, a count
    // of 80 removes all the media data and leaves the 20 header bytes, while 81 would cut into the
    // headers and drops the payload. In the row of 10 bytes the headers alone are longer than the
    // data.
    const std::vector<Case> cases = {
        {"4 of 100", Padded(100, 4), true, 96},
        {"count 0: nothing removed", Padded(100, 0), true, 100},
        {"all of the media data", Padded(100, 80), true, 20},
        {"one more than the media data", Padded(100, 81), false, 0},
        {"a footer left", Padded(100, 4, true, 10), false, 0},
        {"headers beyond the data", Padded(10, 1), false, 0},
        {"no data at all", Padded(0, 0), false, 0},
    };
    const auto logger = std::make_shared<logging::Logger>("Test", boost::none, false);
    PayloadForm stage(logger);
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<pipeline::Payload>> out;
        stage.ApplyFilter(c.payload, [&out](const std::shared_ptr<pipeline::Payload>& p) { out.push_back(p); });
        // Fatal, because out[0] is read below.
        ASSERT_EQ(out.size(), c.passed ? 1u : 0u) << c.name;
        if (c.passed) {
            EXPECT_EQ(out[0]->GetMediaData()->GetSize(), c.size) << c.name;
            // The flag is cleared even when the count is 0 and no byte was removed.
            EXPECT_FALSE(out[0]->GetPayloadInfo().GetRtpInfo().padding) << c.name;
            EXPECT_EQ(out[0]->GetPayloadInfo().GetRtpInfo().headerSize, 12u);
            EXPECT_EQ(out[0]->GetMediaData()->GetUInt8(0), 0x5a);
        }
    }
}

TEST(DepaddingRtpStreamDestinationTest, UnpaddedAndOtherPayloadsPassAsTheyAreInBothForms) {
    const auto logger = std::make_shared<logging::Logger>("Test", boost::none, false);
    PayloadForm stage(logger);
    pipeline::PayloadBuilder rtcp;
    rtcp.WithMediaType(pipeline::MediaType::kRtcp).WithPayloadInfo(pipeline::PayloadInfo());
    // The first payload ends in a 4 but has its padding flag off, so the flag decides and not the
    // byte. The second is RTCP and carries no media data.
    for (const auto& payload : {Padded(100, 4, false), rtcp.BuildPayload()}) {
        std::shared_ptr<pipeline::Payload> passed;
        stage.ApplyFilter(payload, [&passed](const std::shared_ptr<pipeline::Payload>& p) { passed = p; });
        // Pointer equality: the stage hands on the same object, not a rebuilt one.
        EXPECT_EQ(passed, payload);
    }

    ContainerForm containers(logger);
    const auto assemblyLine = Padded(30, 0, false);
    std::vector<pipeline::PayloadContainer> out;
    containers.ApplyFilter(pipeline::PayloadContainer(Padded(100, 4), assemblyLine),
                           [&out](pipeline::PayloadContainer&& c) { out.push_back(std::move(c)); });
    // A count of 200 is more than the 80 bytes of media data, so this container is dropped and out
    // keeps only the first.
    containers.ApplyFilter(pipeline::PayloadContainer(Padded(100, 200)),
                           [&out](pipeline::PayloadContainer&& c) { out.push_back(std::move(c)); });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload->GetMediaData()->GetSize(), 96u);
    ASSERT_TRUE(out[0].assemblyLinePayload.has_value());
    // Only the main payload is rewritten; the assembly line payload travels along as the same
    // object.
    EXPECT_EQ(*out[0].assemblyLinePayload, assemblyLine);
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
