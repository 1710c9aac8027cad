/*
 * Pushes hand-made payloads through a PacketizerFilter and judges the transport packets by their
 * bytes: which PIDs come in which order, how continuity counters and sequence numbers run, and
 * what is passed on or dropped. Small builders make the input, Apply feeds it to a filter and
 * gathers what the sink receives, and Pids reduces that to one number per packet. A filter keeps
 * its counters from one Apply to the next, so the order of calls within a test matters. PID 0 is
 * the PAT and 35 the PMT, and these two are the "pair" the tests speak of.
 */
#include "MpegTsTestBytes.h"
#include "MpegTsWireFields.h"

#include "Media/MpegTs/BasicPackagingStrategy.h"
#include "Media/MpegTs/H264PackagingStrategy.h"
#include "Media/MpegTs/PacketizerFilter.h"
#include "Media/Video/H264AnnexBParsingIteratorFactory.h"
#include "Media/Video/H264BitStreamParser.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {
namespace {

using parsing::psi::pmt::ElementaryStream;
using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::video::VideoMediaMarker;
using std::chrono::microseconds;
using test::BytesOf;
using test::ReadWireFields;

std::shared_ptr<const memory::IBuffer> PacketizerFilterBufferOf(size_t size, uint8_t seed) {
    auto buffer = memory::BufferFactory().CreateBuffer(size, size);
    for (size_t i = 0; i < size; ++i) {
        // The cast keeps the low byte, so the pattern wraps: with seed 1, byte 36 is 253 and byte
        // 37 is 260 - 256 = 4.
        buffer->SetBytesAsIntegralType<uint8_t>(i, static_cast<uint8_t>(i * 7 + seed));
    }
    return buffer;
}

std::shared_ptr<Payload> Frame(MediaType type, MediaProtocol protocol, size_t size, uint8_t marker = 0) {
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(type)
        .WithMediaProtocol(protocol)
        .WithMediaData(PacketizerFilterBufferOf(size, 1))
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(9));
    // Only video payloads get a VideoPayloadInfo, so the marker argument has no effect on other
    // media types.
    if (type == MediaType::kVideo) {
        pipeline::video::VideoPayloadInfo info;
        info.marker = static_cast<VideoMediaMarker>(marker);
        builder.WithPayloadInfo(pipeline::PayloadInfo(info));
    }
    return builder.BuildPayload();
}

std::shared_ptr<Payload> PacketizerFilterNalUnit(uint8_t type, size_t size, microseconds timeStamp, uint8_t marker) {
    auto buffer = memory::BufferFactory().CreateBuffer(size, size);
    for (size_t i = 0; i < size; ++i) {
        buffer->SetBytesAsIntegralType<uint8_t>(i, static_cast<uint8_t>(i * 7 + 1));
    }
    // The start code and the NAL header go over the pattern, so they must be written after the
    // loop. Neighbouring pattern bytes differ by 7 and are never both zero, so no second start
    // code turns up and the buffer stays one NAL unit. Type 5 gives the header byte 0x65. A size
    // below 5 has no room for both.
    buffer->SetBytesAsIntegralType<uint32_t>(0, 1);
    buffer->SetBytesAsIntegralType<uint8_t>(4, static_cast<uint8_t>(0x60 | type));
    pipeline::video::VideoPayloadInfo info;
    info.marker = static_cast<VideoMediaMarker>(marker);
    return pipeline::PayloadBuilder()
        .WithMediaType(MediaType::kVideo)
        .WithMediaProtocol(MediaProtocol::kH264AnnexB)
        .WithTimeStamp(timeStamp)
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .BuildPayload();
}

// One output payload as seen on the wire.
struct Output {
    uint16_t pid;
    uint8_t continuityCounter;
    uint64_t sequenceNumber;
};

class PacketizerFilterTest : public ::testing::Test {
protected:
    std::vector<std::shared_ptr<Payload>> Apply(PacketizerFilter& filter,
                                                const std::vector<std::shared_ptr<Payload>>& input) {
        std::vector<std::shared_ptr<Payload>> out;
        // The sink appends to the local vector by reference, so it must not be called once Apply
        // has returned.
        const pipeline::SharedPayloadSinkHandler sink([&out](pipeline::SharedPayloadFlow p) { out.push_back(p); });
        for (const auto& payload : input) {
            filter.ApplyFilter(payload, sink);
        }
        return out;
    }

    static std::vector<uint16_t> Pids(const std::vector<std::shared_ptr<Payload>>& out) {
        std::vector<uint16_t> pids;
        for (const auto& payload : out) {
            pids.push_back(ReadWireFields(BytesOf(*payload->GetMediaData())).pid);
        }
        return pids;
    }

    // Basic strategies packetize on PID 33 while the H.264 test uses 32, so an expected PID list
    // also shows which strategy made the packets.
    std::shared_ptr<PacketizerFilter> MakeBasic(ElementaryStream type = ElementaryStream::kOpus) {
        return std::make_shared<PacketizerFilter>(std::make_unique<BasicPackagingStrategy>(33, type, buffers_, logger_),
                                                  logger_, buffers_);
    }

    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Packetizer", boost::none, true);
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
};

TEST_F(PacketizerFilterTest, AnH264StreamBeginsWithAProgramOfItsOneStream) {
    auto filter = std::make_shared<PacketizerFilter>(
        std::make_unique<H264PackagingStrategy>(
            32, std::make_shared<video::H264BitStreamParser>(logger_, nullptr, nullptr), buffers_, logger_,
            std::make_shared<video::H264AnnexBParsingIteratorFactory>(buffers_)),
        logger_, buffers_);
    const auto out = Apply(*filter, {PacketizerFilterNalUnit(5, 400, microseconds(0), 3),
                                     PacketizerFilterNalUnit(5, 400, microseconds(40000), 3)});
    // A packet carries at most 184 bytes after its header, so 400 bytes need at least three. Six
    // packets on PID 32 are therefore three for each access unit, after the single pair.
    ASSERT_EQ(Pids(out), (std::vector<uint16_t>{0, 35, 32, 32, 32, 32, 32, 32}))
        << "the key frame marker is cleared on H.264 output, so no pair precedes the second access unit";
    for (size_t i = 0; i < out.size(); ++i) {
        // Tables and media packets share one sequence that starts at 0.
        EXPECT_EQ(out[i]->GetSequenceNumber(), i);
        EXPECT_EQ(out[i]->GetMediaProtocol(), MediaProtocol::kMp2t);
    }
    const std::string pat = BytesOf(*out[0]->GetMediaData());
    uint16_t program = 0;
    EXPECT_EQ(test::ReadPatProgramMapPid(pat, &program), 35);
    EXPECT_EQ(program, 1);
    EXPECT_EQ(ReadWireFields(pat).continuityCounter, 0);
    const auto pmt = test::ReadPmt(BytesOf(*out[1]->GetMediaData()));
    EXPECT_EQ(pmt.programNumber, 1);
    EXPECT_EQ(pmt.pcrPid, 32);
    // 27 is 0x1B, the stream type of H.264. The PCR is carried on the video PID itself, as there
    // is no other stream.
    EXPECT_EQ(pmt.streams, (std::vector<std::pair<uint8_t, uint16_t>>{{27, 32}}));
    EXPECT_EQ(out[0]->GetTimeStamp(), out[2]->GetTimeStamp()) << "the pair copies the packet that follows it";
    std::ostringstream printed;
    filter->Print(&printed);
    // Six media packets have gone out and the counter reads 5: it counts those that followed the
    // first one after the pair. The flag is back to 0 because the pair has been sent.
    EXPECT_EQ(printed.str(), "PacketizerFilter[elementaryStreamPacketCounter_=[5],needToSendControlPackets_=[0]]");
}

TEST_F(PacketizerFilterTest, APairPrecedesEveryFortiethPacketAndEachPacketOfAKeyFrame) {
    // Audio frames of 600 bytes take four packets each: the eleventh frame's first packet is the 41st.
    auto audio = MakeBasic();
    std::vector<std::shared_ptr<Payload>> frames;
    for (int i = 0; i < 11; ++i) {
        frames.push_back(Frame(MediaType::kAudio, MediaProtocol::kOpus, 600));
    }
    auto out = Apply(*audio, frames);
    // Eleven frames of four packets make 44, and two pairs add four more. The first pair is at 0
    // and 1, forty media packets fill 2 to 41, the second pair is at 42 and 43, and the last frame
    // ends the list.
    ASSERT_EQ(out.size(), 2u + 44u + 2u);
    std::vector<uint16_t> expected = {0, 35};
    expected.insert(expected.end(), 40, 33);
    expected.insert(expected.end(), {0, 35, 33, 33, 33, 33});
    EXPECT_EQ(Pids(out), expected);
    // PAT and PMT count continuity separately, each on its own PID, so the second packet of either
    // carries 1.
    EXPECT_EQ(ReadWireFields(BytesOf(*out[42]->GetMediaData())).continuityCounter, 1);
    EXPECT_EQ(ReadWireFields(BytesOf(*out[43]->GetMediaData())).continuityCounter, 1);
    EXPECT_EQ(out.back()->GetSequenceNumber(), out.size() - 1);

    // VP8 through the basic strategy keeps its key frame marker: a pair before each of its packets.
    auto video = MakeBasic(ElementaryStream::kVp8);
    // The size is picked to give three packets: 162 bytes in the first, beside the headers it also
    // has to hold, a full 184 in the second, and the last 100 in the third.
    out = Apply(*video, {Frame(MediaType::kVideo, MediaProtocol::kVp8, 162 + 184 + 100, 1)});
    EXPECT_EQ(Pids(out), (std::vector<uint16_t>{0, 35, 33, 0, 35, 33, 0, 35, 33}));
    std::vector<int> counters;
    // The same filter goes on from the three pairs sent above, numbered 0 to 2. Each 100-byte key
    // frame fits one packet and so brings one pair, and fourteen of them run from 3 through 15 and
    // on to 0, as the counter has four bits.
    for (const auto& payload : Apply(*video, std::vector<std::shared_ptr<Payload>>(
                                                 14, Frame(MediaType::kVideo, MediaProtocol::kVp8, 100, 1)))) {
        const auto fields = ReadWireFields(BytesOf(*payload->GetMediaData()));
        if (fields.pid == 0) {
            counters.push_back(fields.continuityCounter);
        }
    }
    EXPECT_EQ(counters, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}))
        << "the sixteenth pair carries 15 and the seventeenth 0";
}

TEST_F(PacketizerFilterTest, ControlPayloadsPassAndUnsupportedOnesAreDropped) {
    tavrin::test::CapturingLogSink log;
    auto filter = MakeBasic();
    const auto control =
        pipeline::PayloadBuilder().WithMediaType(MediaType::kControl).WithSequenceNumber(99).BuildPayload();
    auto out = Apply(*filter, {control});
    ASSERT_EQ(out.size(), 1u);
    // The pointers are compared: the very same payload object comes out, with its own sequence
    // number 99 instead of one from the filter.
    EXPECT_EQ(out[0], control);
    EXPECT_EQ(out[0]->GetSequenceNumber(), 99u);
    // This filter was built for Opus, so H.264 payloads do not fit its strategy and nothing
    // reaches the sink, not even a pair.
    out = Apply(*filter,
                std::vector<std::shared_ptr<Payload>>(5, Frame(MediaType::kVideo, MediaProtocol::kH264AnnexB, 100)));
    EXPECT_TRUE(out.empty());
    size_t warnings = 0;
    for (const auto& line : log.Lines()) {
        warnings += line.message.find("]: an unsupported payload: [") != std::string::npos ? 1 : 0;
    }
    EXPECT_LE(warnings, 1u) << "one line in 2 seconds";
    // The control payload did not count: the first media packet still comes after a pair, numbered 0.
    out = Apply(*filter, {Frame(MediaType::kAudio, MediaProtocol::kOpus, 100)});
    EXPECT_EQ(Pids(out), (std::vector<uint16_t>{0, 35, 33}));
    // The five dropped payloads used up no sequence number either, and the pair was still waiting
    // for the first packet really sent.
    EXPECT_EQ(out[0]->GetSequenceNumber(), 0u);
}

}  // namespace
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
