#include "MpegTsTestBytes.h"
#include "MpegTsWireFields.h"

#include "Media/MpegTs/BasicPackagingStrategy.h"
#include "Media/MpegTs/H264PackagingStrategy.h"
#include "Media/Video/H264AnnexBParsingIteratorFactory.h"
#include "Media/Video/H264BitStreamParser.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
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
using pipeline::video::VideoMediaMarker;
using std::chrono::microseconds;
using test::BytesOf;
using test::ReadWireFields;
using test::WireFields;

constexpr uint8_t kKey = 1;
constexpr uint8_t kFirst = 2;

std::string Pattern(size_t size, uint8_t seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    }
    return bytes;
}

std::shared_ptr<const memory::IBuffer> BufferOf(const std::string& bytes) {
    auto buffer = memory::BufferFactory().CreateBuffer(bytes.size(), bytes.size());
    buffer->CopyDataToBuffer(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return buffer;
}

std::shared_ptr<Payload> AudioFrame(const std::string& bytes, microseconds timeStamp) {
    return pipeline::PayloadBuilder()
        .WithMediaType(MediaType::kAudio)
        .WithMediaProtocol(MediaProtocol::kOpus)
        .WithTimeStamp(timeStamp)
        .WithSequenceNumber(77)
        .WithMediaData(BufferOf(bytes))
        .BuildPayload();
}

// One Annex B NAL unit of the type, size bytes in all with its 4-byte start code.
std::shared_ptr<Payload> NalUnit(uint8_t type, size_t size, microseconds timeStamp, uint8_t marker) {
    std::string bytes = std::string("\x00\x00\x00\x01", 4) + static_cast<char>(0x60 | type);
    bytes += Pattern(size - bytes.size(), type);
    // No start code inside: the pattern never holds two zero bytes in a row.
    pipeline::video::VideoPayloadInfo info;
    info.marker = static_cast<VideoMediaMarker>(marker);
    info.displayDimensions = {320, 240};
    return pipeline::PayloadBuilder()
        .WithMediaType(MediaType::kVideo)
        .WithMediaProtocol(MediaProtocol::kH264AnnexB)
        .WithTimeStamp(timeStamp)
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .WithMediaData(BufferOf(bytes))
        .BuildPayload();
}

uint64_t Ticks(int64_t microseconds) {
    return static_cast<uint64_t>(std::llround(microseconds * 0.09));
}

class PackagingStrategyTest : public ::testing::Test {
protected:
    std::vector<std::shared_ptr<Payload>> Packetize(IPackagingStrategy& strategy,
                                                    const std::shared_ptr<Payload>& payload) {
        std::vector<std::shared_ptr<Payload>> out;
        strategy.Packetize(payload, [&out](const std::shared_ptr<Payload>& p) { out.push_back(p); });
        return out;
    }

    static std::vector<WireFields> Fields(const std::vector<std::shared_ptr<Payload>>& packets) {
        std::vector<WireFields> fields;
        for (const auto& packet : packets) {
            fields.push_back(ReadWireFields(BytesOf(*packet->GetMediaData())));
        }
        return fields;
    }

    std::unique_ptr<BasicPackagingStrategy> MakeBasic() {
        return std::make_unique<BasicPackagingStrategy>(33, ElementaryStream::kOpus, buffers_, logger_);
    }

    std::unique_ptr<H264PackagingStrategy> MakeH264() {
        return std::make_unique<H264PackagingStrategy>(
            32, std::make_shared<video::H264BitStreamParser>(logger_, nullptr, nullptr), buffers_, logger_,
            std::make_shared<video::H264AnnexBParsingIteratorFactory>(buffers_));
    }

    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Packaging", boost::none, true);
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
};

// How one transport packet of a PES packet is laid out.
struct Layout {
    bool payloadUnitStart;
    uint8_t adaptationFieldControl;
    int adaptationFieldLength;
    uint8_t flags;
    size_t dataBytes;
};

void ExpectLayouts(const std::vector<WireFields>& fields, const std::vector<Layout>& layouts, uint16_t pid,
                   const std::string& name) {
    ASSERT_EQ(fields.size(), layouts.size()) << name;
    for (size_t i = 0; i < fields.size(); ++i) {
        const WireFields& f = fields[i];
        const Layout& l = layouts[i];
        ASSERT_TRUE(f.valid) << name << " packet " << i;
        EXPECT_EQ(f.pid, pid) << name << " " << i;
        EXPECT_EQ(f.payloadUnitStart, l.payloadUnitStart) << name << " " << i;
        EXPECT_EQ(f.adaptationFieldControl, l.adaptationFieldControl) << name << " " << i;
        EXPECT_EQ(f.adaptationFieldLength, l.adaptationFieldLength) << name << " " << i;
        EXPECT_EQ(f.adaptationFieldFlags, l.flags) << name << " " << i;
        EXPECT_TRUE(f.stuffingIsAllOnes) << name << " " << i;
        EXPECT_EQ(f.data.size(), l.dataBytes) << name << " " << i;
        EXPECT_EQ(f.continuityCounter, i & 0xF) << name << " " << i;
    }
}

TEST_F(PackagingStrategyTest, BasicStrategyCutsAFrameIntoPacketsThatFill188Bytes) {
    struct Case {
        size_t size;
        std::vector<Layout> layouts;
    };
    const std::vector<Case> cases = {
        {100, {{true, 3, 69, 0x20, 100}}},
        {169, {{true, 3, 0, 0x00, 169}}},
        {170, {{true, 3, 7, 0x70, 162}, {false, 3, 175, 0x20, 8}}},
        {345, {{true, 3, 7, 0x70, 162}, {false, 3, 0, 0x00, 183}}},
        {346, {{true, 3, 7, 0x70, 162}, {false, 1, -1, 0x00, 184}}},
        {600, {{true, 3, 7, 0x70, 162}, {false, 1, -1, 0, 184}, {false, 1, -1, 0, 184}, {false, 3, 113, 0x20, 70}}},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.size) + " bytes";
        auto strategy = MakeBasic();
        const std::string frame = Pattern(c.size, 3);
        const auto packets = Packetize(*strategy, AudioFrame(frame, microseconds(5000000)));
        const auto fields = Fields(packets);
        ExpectLayouts(fields, c.layouts, 33, name);
        std::string joined;
        for (const auto& f : fields) {
            joined += f.data;
        }
        EXPECT_EQ(joined, frame) << name;
        ASSERT_FALSE(fields.empty());
        EXPECT_EQ(fields[0].pesStreamId, 0xC0) << name;
        EXPECT_EQ(fields[0].pesPacketLength, static_cast<int>(c.size + 8)) << name;
        EXPECT_EQ(fields[0].pts, boost::optional<uint64_t>(0)) << name;
        for (const auto& packet : packets) {
            EXPECT_EQ(packet->GetMediaProtocol(), MediaProtocol::kMp2t) << name;
            EXPECT_EQ(packet->GetMediaType(), MediaType::kAudio) << name;
            EXPECT_EQ(packet->GetTimeStamp(), microseconds(5000000)) << name;
            EXPECT_EQ(packet->GetSequenceNumber(), 77u) << name;
        }
    }
}

TEST_F(PackagingStrategyTest, BasicStrategyWritesTheFirstPacketOfAFrameByteForByte) {
    auto strategy = MakeBasic();
    const std::string frame = Pattern(100, 9);
    const auto packets = Packetize(*strategy, AudioFrame(frame, microseconds(123)));
    ASSERT_EQ(packets.size(), 1u);
    std::string expected = std::string("\x47\x40\x21\x30\x45\x20", 6) + std::string(68, '\xFF') +
                           std::string("\x00\x00\x01\xC0\x00\x6C\x80\x80\x05\x21\x00\x01\x00\x01", 14) + frame;
    EXPECT_EQ(BytesOf(*packets[0]->GetMediaData()), expected);
    const auto next = Fields(Packetize(*strategy, AudioFrame(frame, microseconds(123))));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].continuityCounter, 1);
}

TEST_F(PackagingStrategyTest, BasicStrategyCountsTimeFromTheFirstFrameAndWrapsItsCounter) {
    auto strategy = MakeBasic();
    Packetize(*strategy, AudioFrame(Pattern(10, 1), microseconds(7000000)));
    auto fields = Fields(Packetize(*strategy, AudioFrame(Pattern(400, 1), microseconds(8000000))));
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].pts, boost::optional<uint64_t>(90000));
    EXPECT_EQ(fields[0].pcrBase, boost::optional<uint64_t>(90000));
    EXPECT_EQ(fields[0].pcrReserved, 0x3F);
    EXPECT_EQ(fields[0].pcrExtension, 0);
    std::ostringstream printed;
    strategy->Print(&printed);
    EXPECT_EQ(
        printed.str(),
        "BasicPackagingStrategy[initialPlaybackTime_=[@7000000us],playbackTime_=[1000000us]streamType_=[" +
            [] {
                std::ostringstream type;
                type << ElementaryStream::kOpus;
                return type.str();
            }() +
            "]]");

    // A frame earlier than the first wraps within the 33 bits of PTS and PCR.
    fields = Fields(Packetize(*strategy, AudioFrame(Pattern(400, 1), microseconds(6000000))));
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].pts, boost::optional<uint64_t>(((uint64_t{1} << 33) - 90000)));

    // Counters so far 0 to 6; nine one-packet frames reach 15, the next is 0 again.
    std::vector<int> counters;
    for (int i = 0; i < 13; ++i) {
        counters.push_back(
            Fields(Packetize(*strategy, AudioFrame(Pattern(20, 1), microseconds(9000000))))[0].continuityCounter);
    }
    EXPECT_EQ(counters, (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3}));

    // A PES_packet_length above 65535 is written as 0.
    EXPECT_EQ(Fields(Packetize(*strategy, AudioFrame(Pattern(65527, 1), microseconds(0))))[0].pesPacketLength, 65535);
    EXPECT_EQ(Fields(Packetize(*strategy, AudioFrame(Pattern(65528, 1), microseconds(0))))[0].pesPacketLength, 0);
}

TEST_F(PackagingStrategyTest, BasicStrategyTakesVp8VideoAndOpusOrAacAudioOnly) {
    auto strategy = MakeBasic();
    struct Case {
        MediaType type;
        MediaProtocol protocol;
        bool supported;
    };
    for (const Case& c : std::vector<Case>{{MediaType::kVideo, MediaProtocol::kVp8, true},
                                           {MediaType::kAudio, MediaProtocol::kOpus, true},
                                           {MediaType::kAudio, MediaProtocol::kMp4aLatm, true},
                                           {MediaType::kVideo, MediaProtocol::kH264AnnexB, false},
                                           {MediaType::kAudio, MediaProtocol::kVp8, false},
                                           {MediaType::kVideo, MediaProtocol::kOpus, false},
                                           {MediaType::kControl, MediaProtocol::kOpus, false}}) {
        const auto payload =
            pipeline::PayloadBuilder().WithMediaType(c.type).WithMediaProtocol(c.protocol).BuildPayload();
        EXPECT_EQ(strategy->IsSupportedFormat(payload), c.supported) << c.type << " " << c.protocol;
    }
    EXPECT_EQ(strategy->GetPacketId(), 33);
    EXPECT_EQ(strategy->GetElementaryStream(), ElementaryStream::kOpus);
}

// Splits packets into their PES packets, at each payload unit start.
std::vector<std::vector<WireFields>> PesPackets(const std::vector<WireFields>& fields) {
    std::vector<std::vector<WireFields>> groups;
    for (const auto& f : fields) {
        if (f.payloadUnitStart || groups.empty()) {
            groups.emplace_back();
        }
        groups.back().push_back(f);
    }
    return groups;
}

TEST_F(PackagingStrategyTest, H264StrategyCutsAnAccessUnitIntoPacketsWithTheFirstCarryingThePcr) {
    struct Case {
        size_t size;
        bool keyFrame;
        std::vector<Layout> layouts;
    };
    const std::vector<Case> cases = {
        {100, true, {{true, 3, 69, 0x70, 100}}},
        {100, false, {{true, 3, 69, 0x50, 100}}},
        {163, true, {{true, 3, 7, 0x70, 162}, {false, 3, 182, 0x20, 1}}},
        {163, false, {{true, 3, 7, 0x50, 162}, {false, 3, 182, 0x00, 1}}},
        {345, true, {{true, 3, 7, 0x70, 162}, {false, 3, 0, 0x00, 183}}},
        {346, true, {{true, 3, 7, 0x70, 162}, {false, 1, -1, 0x00, 184}}},
        {530, false, {{true, 3, 7, 0x50, 162}, {false, 1, -1, 0, 184}, {false, 1, -1, 0, 184}}},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.size) + (c.keyFrame ? " bytes, key frame" : " bytes");
        auto strategy = MakeH264();
        const auto unit = NalUnit(c.keyFrame ? 5 : 1, c.size, microseconds(2000000), kFirst | (c.keyFrame ? kKey : 0));
        EXPECT_TRUE(Packetize(*strategy, unit).empty()) << name << ": held until the next access unit starts";
        const auto packets = Packetize(*strategy, NalUnit(1, 50, microseconds(2040000), kFirst));
        const auto groups = PesPackets(Fields(packets));
        ASSERT_FALSE(groups.empty()) << name;
        ExpectLayouts(groups[0], c.layouts, 32, name);
        std::string joined;
        for (const auto& f : groups[0]) {
            joined += f.data;
        }
        EXPECT_EQ(joined, BytesOf(*unit->GetMediaData())) << name;
        EXPECT_EQ(groups[0][0].pesStreamId, 0xE0) << name;
        EXPECT_EQ(groups[0][0].pesPacketLength, 0) << name;
        EXPECT_EQ(groups[0][0].pcrBase, boost::optional<uint64_t>(0))
            << name << ": the first access unit is the origin";
        for (size_t i = 0; i < groups[0].size(); ++i) {
            const auto& packet = packets[i];
            EXPECT_EQ(packet->GetMediaProtocol(), MediaProtocol::kMp2t) << name;
            EXPECT_EQ(packet->GetMediaType(), MediaType::kVideo) << name;
            EXPECT_EQ(packet->GetTimeStamp(), microseconds(2000000)) << name;
            EXPECT_EQ(packet->GetPayloadInfo().GetVideoInfo().marker, VideoMediaMarker::kNone) << name;
            EXPECT_EQ(packet->GetPayloadInfo().GetVideoInfo().displayDimensions.width, 320u) << name;
        }
    }
}

TEST_F(PackagingStrategyTest, H264PresentationTimeLiesNearTheNextAccessUnit) {
    auto strategy = MakeH264();
    const microseconds ts0(3000000);
    Packetize(*strategy, NalUnit(5, 10000, ts0, kFirst | kKey));
    const auto groups = PesPackets(Fields(Packetize(*strategy, NalUnit(1, 50, ts0 + microseconds(33333), kFirst))));
    ASSERT_EQ(groups.size(), 2u) << "a one-slice key frame enters low latency; the next slice goes at once";
    ASSERT_EQ(groups[0].size(), 55u);  // 10,340 bytes of packets
    EXPECT_EQ(groups[0][0].pcrBase, boost::optional<uint64_t>(0));
    EXPECT_EQ(groups[0][0].pts, boost::optional<uint64_t>(Ticks(33333 - 32)));
    // Low latency: T is the slice's time plus the interval of the first two access units.
    EXPECT_EQ(groups[1][0].pcrBase, boost::optional<uint64_t>(Ticks(33333)));
    EXPECT_EQ(groups[1][0].pts, boost::optional<uint64_t>(Ticks(2 * 33333 - 10 * 33333 / 188)));
    std::ostringstream printed;
    strategy->Print(&printed);
    EXPECT_EQ(printed.str(), "H264PackagingStrategy[initialPresentationTime_=[@3000000us],]");
}

// The outputs of each payload in turn, as the number of access units each call sent.
std::vector<size_t> AccessUnitsPerCall(const std::vector<std::vector<WireFields>>& perCall) {
    std::vector<size_t> counts;
    for (const auto& fields : perCall) {
        counts.push_back(PesPackets(fields).size());
    }
    return counts;
}

TEST_F(PackagingStrategyTest, H264StrategyChoosesItsLatencyFromTheFirstKeyFrame) {
    struct Unit {
        uint8_t type;
        uint8_t marker;
    };
    struct Case {
        const char* name;
        std::vector<Unit> units;  // each access unit starts at a unit marked first, 40 ms apart
        std::vector<size_t> accessUnitsSent;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"SPS, PPS, IDR: low latency",
         {{7, kFirst | kKey}, {8, kKey}, {5, kKey}, {1, kFirst}, {1, kFirst}},
         {0, 0, 0, 2, 1},
         "Entering low-latency mode."},
        {"SPS, PPS, IDR, IDR: 1-frame latency",
         {{7, kFirst | kKey}, {8, kKey}, {5, kKey}, {5, kKey}, {1, kFirst}, {1, kFirst}},
         {0, 0, 0, 0, 1, 1},
         "Found multiple H.264 slices in an Access Unit. Staying in 1-frame latency mode permanently."},
        {"a first access unit without a key frame decides nothing",
         {{1, kFirst}, {5, kFirst | kKey}, {1, kFirst}, {1, kFirst}},
         {0, 1, 2, 1},
         "Entering low-latency mode."},
        {"low latency, then an access unit of two slices",
         {{5, kFirst | kKey}, {6, kFirst}, {1, 0}, {1, 0}, {9, 0}, {1, kFirst}, {1, 0}, {1, kFirst}},
         // The SEI waits for its slice; the second slice turns 1-frame latency on and is dropped with
         // what follows up to the next access unit, which waits for the one after it.
         {0, 1, 1, 0, 0, 0, 0, 1},
         "H.264 Access Unit with multiple slices encountered after entering low-latency mode. Expect corruption. "
         "Entering 1-frame latency mode. Will recover on next key-frame."},
    };
    for (const auto& c : cases) {
        tavrin::test::CapturingLogSink log;
        auto strategy = MakeH264();
        std::vector<std::vector<WireFields>> perCall;
        int64_t time = 1000000;
        bool started = false;
        for (const auto& unit : c.units) {
            if ((unit.marker & kFirst) != 0 && started) {
                time += 40000;
            }
            started = true;
            perCall.push_back(Fields(Packetize(*strategy, NalUnit(unit.type, 60, microseconds(time), unit.marker))));
        }
        EXPECT_EQ(AccessUnitsPerCall(perCall), c.accessUnitsSent) << c.name;
        EXPECT_TRUE(log.Contains(c.line)) << c.name;
    }
}

TEST_F(PackagingStrategyTest, H264StrategyDropsAPayloadWhoseNalTypeCannotBeRead) {
    tavrin::test::CapturingLogSink log;
    auto strategy = MakeH264();
    auto unreadable = pipeline::PayloadBuilder(NalUnit(5, 20, microseconds(0), kFirst | kKey))
                          .WithMediaData(BufferOf(std::string("\x00\x00\x00\x01\xE5\x01", 6)))
                          .BuildPayload();
    EXPECT_TRUE(Packetize(*strategy, unreadable).empty());
    EXPECT_TRUE(log.Contains("Failed to parse NAL unit type in payload [00 00 00 01 E5 01]."));
    // Nothing is pending: the next access unit start sends nothing.
    EXPECT_TRUE(Packetize(*strategy, NalUnit(5, 20, microseconds(40000), kFirst | kKey)).empty());
    EXPECT_FALSE(strategy->IsSupportedFormat(AudioFrame("a", microseconds(0))));
    EXPECT_TRUE(strategy->IsSupportedFormat(unreadable));
    EXPECT_EQ(strategy->GetElementaryStream(), ElementaryStream::kH264);
}

}  // namespace
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
