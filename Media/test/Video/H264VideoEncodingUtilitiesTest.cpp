/*
 * Checks how one NAL unit is cut out of Annex B bytes and how units are then sent on as payloads.
 * A unit from TryCreateNalUnit first goes through MaybeFillSpsOrPpsBuffer, which stores parameter
 * sets in variables owned by the caller, and then through ProcessEncodedFrame, which sends slices
 * and puts the stored sets in front of IDR slices. The utilities object is const, so the caller
 * must keep the sets from one unit to the next.
 */
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264NaluParserFactory.h"
#include "Media/Video/H264VideoEncodingUtilities.h"

#include "CommonTest/CapturedWarnings.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using Bytes = std::vector<uint8_t>;
using pipeline::MediaMarker;
using pipeline::Payload;

// Supplies the parsers that the NAL unit parser factory asks for. They get null in place of a bit
// reader and a Golomb code reader, so a test that needs the fields inside a parameter set or slice
// must build its parser with real ones.
class ParserFactory final : public generic::IFactory<H264BitStreamParser, meta::TypeList<>> {
public:
    explicit ParserFactory(std::shared_ptr<logging::Logger> logger) : logger_(std::move(logger)) {}
    std::shared_ptr<H264BitStreamParser> Create() const override {
        return std::make_shared<H264BitStreamParser>(logger_, nullptr, nullptr);
    }

private:
    std::shared_ptr<logging::Logger> logger_;
};

// Copies the content out, so that buffers can be compared by value and printed by the test
// framework.
Bytes BytesOf(const std::shared_ptr<const memory::IBuffer>& buffer) {
    Bytes bytes(buffer->GetSize());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = buffer->GetUInt8(i);
    }
    return bytes;
}

class H264VideoEncodingUtilitiesTest : public testing::Test {
protected:
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", boost::none, false);
    const std::shared_ptr<H264NaluParserFactory> naluParsers_ =
        std::make_shared<H264NaluParserFactory>(logger_, std::make_shared<ParserFactory>(logger_));
    const H264VideoEncodingUtilities utilities_{std::make_shared<memory::BufferFactory>(),
                                                std::make_shared<pipeline::PayloadFactory>(), logger_, naluParsers_};
};

TEST_F(H264VideoEncodingUtilitiesTest, CutsOneNalUnitOutOfAnnexBOrReportsWhyNot) {
    struct Case {
        // The expected type is the low five bits of the byte after the start code: 0x67 gives 7
        // and 0x65 gives 5. The offset is the length of the start code, 4 or 3, and the rest is
        // the unit, so nine bytes with offset 4 leave a size of 5. A trailing zero byte stays in
        // the unit. 0xE5 has its top bit set, which a NAL header must not have, and is reported
        // with another code than a missing or incomplete start.
        Bytes data;
        bool found;
        uint8_t type;
        uint64_t offset;
        const char* warning;
    };
    const Case cases[] = {
        {{0x00, 0x00, 0x00, 0x01, 0x67, 0x42, 0x00, 0x1E, 0xAB}, true, 7, 4, nullptr},
        {{0x00, 0x00, 0x01, 0x65, 0x88, 0x84, 0x00}, true, 5, 3, nullptr},
        {{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, false, 0, 0, "Got unexpected NALU return code [3]"},
        {{0x00, 0x00, 0x01, 0xE5, 0x88}, false, 0, 0, "Got unexpected NALU return code [2]"},
        {{0x00, 0x00, 0x01}, false, 0, 0, "Got unexpected NALU return code [3]"},
        {{0x00, 0x00}, false, 0, 0, "Got unexpected NALU return code [3]"},
        {{}, false, 0, 0, "Got unexpected NALU return code [3]"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so a warning from an earlier one cannot satisfy the check.
        const tavrin::test::CapturedWarnings warnings;
        // An exact-size copy, so that a read past the data is caught by the sanitizer.
        const std::unique_ptr<uint8_t[]> data(new uint8_t[c.data.size()]);
        std::copy(c.data.begin(), c.data.end(), data.get());
        // An empty case passes a real null pointer, since even an array of length zero has an
        // address.
        const auto nal = utilities_.TryCreateNalUnit(c.data.empty() ? nullptr : data.get(), c.data.size());
        ASSERT_EQ(bool(nal), c.found) << testing::PrintToString(c.data);
        if (nal) {
            EXPECT_EQ(static_cast<uint8_t>(nal->type), c.type);
            EXPECT_EQ(nal->offset, c.offset);
            EXPECT_EQ(nal->size, c.data.size() - c.offset);
            EXPECT_EQ(BytesOf(nal->buffer),
                      Bytes(c.data.begin() + static_cast<std::ptrdiff_t>(c.offset), c.data.end()));
        } else {
            EXPECT_TRUE(warnings.Contains(c.warning)) << c.warning;
        }
    }
}

TEST_F(H264VideoEncodingUtilitiesTest, SendsTheLatestParameterSetsInFrontOfEveryIdrSlice) {
    pipeline::PayloadBuilder builder;
    const auto frame = builder.WithSequenceNumber(3).BuildPayload();
    // Both sets live outside the lambda, so what one unit stores is still there for the slices
    // that follow.
    H264VideoEncodingUtilities::ParameterSet sps;
    H264VideoEncodingUtilities::ParameterSet pps;
    std::vector<std::shared_ptr<Payload>> out;
    const auto collect = [&out](const std::shared_ptr<Payload>& payload) { out.push_back(payload); };
    const auto feed = [&](const Bytes& annexB) {
        const auto nal = utilities_.TryCreateNalUnit(annexB.data(), annexB.size());
        // Leaves only the lambda on failure, which is enough to keep the null result from being
        // dereferenced below.
        ASSERT_TRUE(nal);
        utilities_.MaybeFillSpsOrPpsBuffer(*nal, &sps, &pps);
        utilities_.ProcessEncodedFrame(frame, pipeline::video::VideoPayloadInfo(), *nal, sps, pps, collect);
    };
    feed({0, 0, 0, 1, 0x65, 1});  // no parameter sets yet: the slice alone
    // Parameter sets are stored and not sent when they arrive: this feed and the next two add
    // nothing to the output.
    feed({0, 0, 0, 1, 0x67, 1});
    feed({0, 0, 0, 1, 0x67, 2});  // replaces the first
    feed({0, 0, 0, 1, 0x68, 3});
    feed({0, 0, 0, 1, 0x65, 4});
    // A slice that is not IDR, type 1, goes out alone although both sets are known by now.
    feed({0, 0, 1, 0x41, 5});
    feed({0, 0, 1, 0x65, 6});
    std::vector<Bytes> bytes;
    std::vector<MediaMarker> markers;
    for (const auto& payload : out) {
        bytes.push_back(BytesOf(payload->GetMediaData()));
        markers.push_back(payload->GetMarker());
        // The added parameter sets take the sequence number of the same source frame as the slice.
        EXPECT_EQ(payload->GetSequenceNumber(), 3u);
    }
    // The IDR slices 4 and 6 each bring 0x67 and 0x68 along. The set {0x67, 1} never appears
    // because {0x67, 2} replaced it before a slice was sent.
    EXPECT_EQ(bytes, (std::vector<Bytes>{
                         {0x65, 1}, {0x67, 2}, {0x68, 3}, {0x65, 4}, {0x41, 5}, {0x67, 2}, {0x68, 3}, {0x65, 6}}));
    const auto none = MediaMarker::kNone;
    const auto last = MediaMarker::kLastPacketInFrame;
    // Only the slice ends the frame; a parameter set in front of it must not carry the last-packet
    // marker.
    EXPECT_EQ(markers, (std::vector<MediaMarker>{last, none, none, last, last, none, none, last}));
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
