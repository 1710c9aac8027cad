/*
 * Checks MuxerFilter by feeding it real MPEG-TS packets and reading back the bytes it emits. The
 * fixture turns synthetic video and audio into 188-byte packets with two packaging strategies,
 * Apply pushes them through a filter and collects the output, and Fields decodes the wire headers
 * for comparison. Streams have to be registered first, then a PAT and PMT have to arrive before
 * video packets can be placed, and audio is held back until a key frame has passed. Both
 * strategies keep state between calls, so the order in which a test calls Video decides which
 * packets it gets back.
 */
#include "MpegTsTestBytes.h"
#include "MpegTsWireFields.h"

#include "Media/MpegTs/BasicPackagingStrategy.h"
#include "Media/MpegTs/H264PackagingStrategy.h"
#include "Media/MpegTs/MuxerFilter.h"
#include "Media/MpegTs/PacketFactory.h"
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
#include "Pipeline/TimeStampRepresentation.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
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
using pipeline::PayloadIdentifier;
using pipeline::video::VideoMediaMarker;
using std::chrono::microseconds;
using test::BytesOf;
using test::ReadWireFields;
using test::WireFields;
using Payloads = std::vector<std::shared_ptr<Payload>>;

// Given to the filters at construction and expected on every packet of the muxed output, the PAT
// and PMT included.
const PayloadIdentifier kMuxed{4242};

// Builds a sample that can pass as an Annex B access unit: a four-byte start code, then first as
// the NAL header, then filler. Sizes of 4 or less get filler alone, because the header would not
// fit.
std::shared_ptr<const memory::IBuffer> Bytes(size_t size, uint8_t first) {
    auto buffer = memory::BufferFactory().CreateBuffer(size, size);
    for (size_t i = 0; i < size; ++i) {
        // Neighbouring filler bytes differ by 7 modulo 256, so two zeros are never adjacent (i =
        // 73 gives 512, stored as 0, and i = 74 gives 7). The filler therefore cannot imitate a
        // start code and split the slice.
        buffer->SetBytesAsIntegralType<uint8_t>(i, static_cast<uint8_t>(i * 7 + 1));
    }
    if (size > 4) {
        buffer->SetBytesAsIntegralType<uint32_t>(0, 1);
        buffer->SetBytesAsIntegralType<uint8_t>(4, first);
    }
    return buffer;
}

// Wraps raw bytes as a payload without checking them. The protocol can be overridden and the
// length is free, which lets a test send a mislabelled or short packet.
std::shared_ptr<Payload> Mp2t(const std::string& bytes, MediaProtocol protocol = MediaProtocol::kMp2t) {
    auto buffer = memory::BufferFactory().CreateBuffer(bytes.size(), bytes.size());
    buffer->CopyDataToBuffer(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return pipeline::PayloadBuilder()
        .WithMediaType(MediaType::kUndefined)
        .WithMediaProtocol(protocol)
        .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
        .WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .BuildPayload();
}

// GoogleTest builds a new fixture for each test, so packets held by the strategies and their
// counters do not leak from one test to the next.
class MuxerFilterTest : public ::testing::Test {
protected:
    Payloads Apply(MuxerFilter& filter, const Payloads& input) {
        Payloads out;
        // The sink writes into a local vector by reference, so it is valid only until Apply
        // returns. Only what the filter emits during these calls is collected.
        const pipeline::SharedPayloadSinkHandler sink([&out](pipeline::SharedPayloadFlow p) { out.push_back(p); });
        for (const auto& payload : input) {
            filter.ApplyFilter(payload, sink);
        }
        return out;
    }

    // The packet ids 32 and 33 must match those given to video_ and audio_ below, since the filter
    // receives the packets those strategies produce.
    std::shared_ptr<MuxerFilter> MakeRegistered() {
        auto filter = std::make_shared<MuxerFilter>(logger_, buffers_, kMuxed);
        EXPECT_TRUE(filter->TryRegisterElementaryStream(ElementaryStream::kH264, 32));
        EXPECT_TRUE(filter->TryRegisterElementaryStream(ElementaryStream::kAdtsAac, 33));
        return filter;
    }

    // The transport packets of one H.264 access unit (one IDR or non-IDR slice of size bytes) at a time.
    Payloads Video(size_t size, microseconds timeStamp, bool keyFrame) {
        // The result may hold packets of an earlier call: the strategy can keep an access unit
        // until the next one starts, so an empty vector is a normal outcome. The keyFrame flag
        // drives both the marker and the NAL header, which keeps them in agreement: 0x65 & 0x1F is
        // 5, an IDR slice, and 0x61 & 0x1F is 1, a non-IDR slice.
        pipeline::video::VideoPayloadInfo info;
        info.marker = static_cast<VideoMediaMarker>(keyFrame ? 3 : 2);
        Payloads out;
        video_.Packetize(pipeline::PayloadBuilder()
                             .WithMediaType(MediaType::kVideo)
                             .WithMediaProtocol(MediaProtocol::kH264AnnexB)
                             .WithTimeStamp(timeStamp)
                             .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
                             .WithPayloadInfo(pipeline::PayloadInfo(info))
                             .WithMediaData(Bytes(size, keyFrame ? 0x65 : 0x61))
                             .BuildPayload(),
                         [&out](const std::shared_ptr<Payload>& p) { out.push_back(p); });
        return out;
    }

    // Unlike Video, the tests rely on each call returning its own sample's packets at once.
    Payloads Audio(size_t size, microseconds timeStamp) {
        Payloads out;
        audio_.Packetize(pipeline::PayloadBuilder()
                             .WithMediaType(MediaType::kAudio)
                             .WithMediaProtocol(MediaProtocol::kMp4aLatm)
                             .WithTimeStamp(timeStamp)
                             .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
                             .WithMediaData(Bytes(size, 0))
                             .BuildPayload(),
                         [&out](const std::shared_ptr<Payload>& p) { out.push_back(p); });
        return out;
    }

    // The PAT and PMT of the single-stream video input.
    static Payloads VideoProgram() {
        // Announces only H.264 on packet id 32, with the program map on 35. The muxer's own tables
        // list both streams, so the two can be told apart.
        return {Mp2t(test::PacketBytes(PacketFactory::CreatePatPacket(0, 35))),
                Mp2t(test::PacketBytes(PacketFactory::CreatePmtPacket(0, 35, 32, ElementaryStream::kH264)))};
    }

    static std::vector<WireFields> Fields(const Payloads& payloads) {
        std::vector<WireFields> fields;
        for (const auto& payload : payloads) {
            fields.push_back(ReadWireFields(BytesOf(*payload->GetMediaData())));
        }
        return fields;
    }

    // logger_ and buffers_ must stay declared before the strategies, because members are
    // initialised in declaration order and both strategies take them.
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Muxer", boost::none, true);
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    H264PackagingStrategy video_{32, std::make_shared<video::H264BitStreamParser>(logger_, nullptr, nullptr), buffers_,
                                 logger_, std::make_shared<video::H264AnnexBParsingIteratorFactory>(buffers_)};
    BasicPackagingStrategy audio_{33, ElementaryStream::kAdtsAac, buffers_, logger_};
};

TEST_F(MuxerFilterTest, TakesOneVideoAndOneAudioStream) {
    tavrin::test::CapturingLogSink log;
    struct Registration {
        ElementaryStream type;
        uint16_t pid;
        bool registered;
        const char* line;
    };
    // The first case fills both places, so a third stream is refused whatever its type. The second
    // offers H.264 again under another packet id, 40 instead of 32, and is refused because that
    // type is already present. Each refusal has its own log text.
    const std::vector<std::vector<Registration>> cases = {
        {{ElementaryStream::kH264, 32, true, "]: Try to register ["},
         {ElementaryStream::kAdtsAac, 33, true, "] stream with MPEG-TS packet id [33]"},
         {ElementaryStream::kOpus, 34, false,
          "] stream with MPEG-TS packet id [34], but audio and video MPEG-TS elementary streams have already "
          "registered"}},
        {{ElementaryStream::kH264, 32, true, "[MuxerFilter[]]: Try to register ["},
         {ElementaryStream::kH264, 40, false, "] stream with MPEG-TS packet id [40], but it already added"}},
    };
    for (const auto& registrations : cases) {
        // A new filter for each case, so registrations do not carry over.
        MuxerFilter filter(logger_, buffers_, kMuxed);
        for (const auto& r : registrations) {
            EXPECT_EQ(filter.TryRegisterElementaryStream(r.type, r.pid), r.registered) << r.pid;
            EXPECT_TRUE(log.Contains(r.line)) << r.line;
        }
    }

    // With one stream, or with the wrong protocol or size, nothing goes out.
    MuxerFilter lonely(logger_, buffers_, kMuxed);
    lonely.TryRegisterElementaryStream(ElementaryStream::kH264, 32);
    EXPECT_TRUE(Apply(lonely, VideoProgram()).empty());
    EXPECT_TRUE(log.Contains("[MuxerFilter[]]: Audio and video streams are not registered"));
    auto filter = MakeRegistered();
    const std::string pat = test::PacketBytes(PacketFactory::CreatePatPacket(0, 35));
    // Each payload breaks one condition only: the first is a full PAT under the wrong protocol,
    // the second has the right protocol but is one byte short. The two log lines below show that
    // both checks were reached.
    EXPECT_TRUE(Apply(*filter, {Mp2t(pat, MediaProtocol::kH264), Mp2t(pat.substr(0, 187))}).empty());
    EXPECT_TRUE(log.Contains("[MuxerFilter[]]: Unexpected payload type [H264] should be [MP2T]"));
    EXPECT_TRUE(log.Contains("Incoming payload data size [187] should be equal [188]"));
    // A control payload passes.
    const auto control = pipeline::PayloadBuilder().WithMediaType(MediaType::kControl).BuildPayload();
    const auto out = Apply(*filter, {control});
    ASSERT_EQ(out.size(), 1u);
    // Compares pointers, so the very same payload object has to come out, even though this filter
    // has seen no PAT or key frame.
    EXPECT_EQ(out[0], control);
}

TEST_F(MuxerFilterTest, PutsBothStreamsOnOneClockAndAudioAfterTheFirstKeyFrame) {
    auto filter = MakeRegistered();
    const Payloads early = Audio(400, microseconds(9000000));
    const Payloads first = Video(400, microseconds(10000000), true);  // sent when the next one starts
    const Payloads second = Video(400, microseconds(10500000), false);
    ASSERT_TRUE(first.empty());
    // Each 400-byte access unit needs three packets, since two carry at most 2 * 184 = 368 bytes.
    // Entries 0 to 2 are the key frame at 10 s and 3 to 5 the non-key frame at 10.5 s.
    ASSERT_EQ(second.size(), 6u);  // low latency: both access units
    const Payloads audio = Audio(400, microseconds(10200000));

    // Of these 14 packets, the two tables and three early audio packets are dropped. The nine left
    // plus a new PAT and PMT make the 11 expected.
    Payloads input = VideoProgram();
    input.insert(input.end(), early.begin(), early.end());
    input.insert(input.end(), second.begin(), second.begin() + 3);
    input.insert(input.end(), audio.begin(), audio.end());
    input.insert(input.end(), second.begin() + 3, second.end());
    const Payloads out = Apply(*filter, input);
    const auto fields = Fields(out);
    std::vector<uint16_t> pids;
    for (const auto& f : fields) {
        pids.push_back(f.pid);
    }
    EXPECT_EQ(pids, (std::vector<uint16_t>{0, 35, 32, 32, 32, 33, 33, 33, 32, 32, 32}))
        << "the input's own tables and the audio before the key frame are dropped";
    ASSERT_EQ(out.size(), 11u);

    uint16_t program = 0;
    EXPECT_EQ(test::ReadPatProgramMapPid(BytesOf(*out[0]->GetMediaData()), &program), 35);
    EXPECT_EQ(fields[0].continuityCounter, 0);
    EXPECT_EQ(fields[1].continuityCounter, 0);
    const auto pmt = test::ReadPmt(BytesOf(*out[1]->GetMediaData()));
    // The PMT names the audio packet id as the PCR source, though the checks below find a PCR on
    // video packets too. Stream type 15 is ADTS AAC and 27 is H.264.
    EXPECT_EQ(pmt.pcrPid, 33);
    EXPECT_EQ(pmt.streams, (std::vector<std::pair<uint8_t, uint16_t>>{{15, 33}, {27, 32}}));

    // One origin, the first forwarded payload: both streams' PTS and PCR from it.
    EXPECT_EQ(fields[2].pts, boost::optional<uint64_t>(0));
    EXPECT_EQ(fields[2].pcrBase, boost::optional<uint64_t>(0));
    // Ticks of the 90 kHz clock counted from the key frame at 10 s: 0.2 s * 90000 = 18000 for the
    // audio, and 0.5 s * 90000 = 45000 for the second video frame.
    EXPECT_EQ(fields[5].pts, boost::optional<uint64_t>(18000));
    EXPECT_EQ(fields[5].pcrBase, boost::optional<uint64_t>(18000));
    EXPECT_EQ(fields[8].pts, boost::optional<uint64_t>(45000));
    EXPECT_EQ(fields[8].pcrBase, boost::optional<uint64_t>(45000));
    // The six reserved bits between the PCR base and its extension must all be ones.
    EXPECT_EQ(fields[8].pcrReserved, 0x3F);

    // Continuations go byte for byte; every output is the muxer's, numbered in order.
    EXPECT_EQ(BytesOf(*out[3]->GetMediaData()), BytesOf(*second[1]->GetMediaData()));
    // Output 2 to 4 comes from second[0] to second[2], and output 8 to 10 from second[3] to
    // second[5]. Equal bytes also mean that these packets keep the continuity counters set by the
    // strategy.
    EXPECT_EQ(BytesOf(*out[10]->GetMediaData()), BytesOf(*second[5]->GetMediaData()));
    for (size_t i = 0; i < out.size(); ++i) {
        // The sequence numbers run over tables and stream packets alike, starting at 0.
        EXPECT_EQ(out[i]->GetSequenceNumber(), i);
        EXPECT_EQ(out[i]->GetPayloadIdentifier(), kMuxed);
        EXPECT_EQ(out[i]->GetMediaProtocol(), MediaProtocol::kMp2t);
    }
    EXPECT_EQ(out[0]->GetTimeStamp(), microseconds(10000000)) << "the pair copies the packet after it";

    // Nine elementary stream packets so far; the 41st is preceded by the second pair.
    Payloads more;
    // Each 100-byte sample fits one packet, so these are stream packets 10 to 41. The first 31
    // fill later[0] to later[30], the table pair takes 31 and 32, and the 41st packet lands at 33,
    // giving 34 in total.
    for (int i = 0; i < 32; ++i) {
        const Payloads frame = Audio(100, microseconds(10300000 + i * 1000));
        more.insert(more.end(), frame.begin(), frame.end());
    }
    const auto later = Fields(Apply(*filter, more));
    ASSERT_EQ(later.size(), 34u);
    EXPECT_EQ(later[31].pid, 0);
    // PAT and PMT each have their own continuity counter, so both go from 0 to 1 here.
    EXPECT_EQ(later[31].continuityCounter, 1);
    EXPECT_EQ(later[32].pid, 35);
    EXPECT_EQ(later[32].continuityCounter, 1);
    EXPECT_EQ(later[33].pid, 33);
}

TEST_F(MuxerFilterTest, VideoBeforeTheKeyFrameGoesOnButAudioWaits) {
    tavrin::test::CapturingLogSink log;
    auto filter = MakeRegistered();
    // Each access unit leaves the strategy when the next one starts, or at once in low latency.
    EXPECT_TRUE(Video(100, microseconds(0), false).empty());
    // What comes back is the non-key unit of time 0 held since the previous call. The key frame
    // passed in here stays behind until the next call.
    const Payloads nonKey = Video(100, microseconds(40000), true);
    ASSERT_EQ(nonKey.size(), 1u);
    const Payloads key = Video(100, microseconds(80000), false);
    ASSERT_EQ(key.size(), 2u) << "the key frame, then the next access unit in low latency";

    // Before any PAT an elementary stream packet cannot be placed.
    EXPECT_TRUE(Apply(*filter, nonKey).empty());
    EXPECT_TRUE(log.Contains("[MuxerFilter[]]: Failed to parse MPEG-TS packet ["));
    // The output is not needed: this call only teaches the filter the program layout, after which
    // the packet refused above is accepted.
    Apply(*filter, VideoProgram());
    auto out = Apply(*filter, nonKey);
    EXPECT_EQ(out.size(), 3u) << "pair and the non-key packet";
    EXPECT_TRUE(Apply(*filter, Audio(100, microseconds(50000))).empty());
    // Two packets and no tables, as the pair sent before the non-key packet is not due again yet.
    EXPECT_EQ(Apply(*filter, key).size(), 2u);
    EXPECT_TRUE(log.Contains("[MuxerFilter[]]: The first keyframe received "));
    // The origin is the non-key access unit of time 0, the first packet forwarded.
    EXPECT_TRUE(log.Contains("[MuxerFilter[]]: Set initial timestamp to [@0us]"));
    EXPECT_EQ(Apply(*filter, Audio(100, microseconds(90000))).size(), 1u);
    EXPECT_EQ(Apply(*filter, Video(100, microseconds(120000), false)).size(), 1u);
    // A non-key frame went through just before, so this shows that audio does not have to wait for
    // another key frame.
    EXPECT_EQ(Apply(*filter, Audio(100, microseconds(130000))).size(), 1u) << "the key frame flag stays";
}

}  // namespace
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
