#include "MpegTsTestBytes.h"

#include "Media/MpegTs/Parsing/PacketReader.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/ScratchDirectory.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/InputDropCounter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace {

std::shared_ptr<const memory::IBuffer> Bytes(const std::string& bytes) {
    auto buffer = memory::BufferFactory().CreateBuffer(bytes.size(), bytes.size());
    if (!bytes.empty()) {
        buffer->CopyDataToBuffer(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    return buffer;
}

// A packet from its header and the bytes after it, filled up to 188 bytes with 0xFF.
std::string Packet188(const std::string& hexStart) {
    const std::vector<uint8_t> start = crypto::test::FromHex(hexStart);
    std::string packet(start.begin(), start.end());
    packet.resize(188, static_cast<char>(0xFF));
    return packet;
}

class PacketReaderTest : public ::testing::Test {
protected:
    boost::optional<Packet> Read(const std::string& bytes, PacketType type = PacketType::kElementaryStream) {
        return reader_.TryParseAsType(Bytes(bytes), type, boost::none);
    }

    PacketReader reader_{std::make_shared<logging::Logger>("PacketReader", boost::none, true)};
};

TEST_F(PacketReaderTest, ElementaryStreamPacketsGiveThePayloadAfterTheHeaders) {
    struct Case {
        const char* name;
        std::string packet;
        uint16_t pid;
        bool unitStart;
        size_t payloadSize;
    };
    const std::vector<Case> cases = {
        {"no unit start, payload only", Packet188("47010010"), 0x100, false, 184},
        {"unit start, PES header with a PTS (14 bytes)",
         Packet188("47410010"
                   "000001e00000848005"
                   "2100010001"),
         0x100, true, 170},
        {"unit start, 8-byte adaptation field with a PCR, then the PES header",
         Packet188("47410030"
                   "0710000000007e00"
                   "000001e00000848005"
                   "2100010001"),
         0x100, true, 162},
        {"adaptation field only, of length 183",
         Packet188("47011f20"
                   "b7"),
         0x11f, false, 0},
        {"adaptation field past the packet: an empty payload",
         Packet188("47010130"
                   "ff00"),
         0x101, false, 0},
        {"PES stream without an optional header (padding)",
         Packet188("47400110"
                   "000001be00b2"),
         0x001, true, 178},
    };
    for (const auto& c : cases) {
        const auto packet = Read(c.packet);
        ASSERT_TRUE(packet) << c.name;
        EXPECT_EQ(packet->packetType, PacketType::kElementaryStream) << c.name;
        EXPECT_EQ(packet->header.syncByte, 0x47) << c.name;
        EXPECT_EQ(packet->header.packetId, c.pid) << c.name;
        EXPECT_EQ(packet->header.payloadUnitStartIndicator, c.unitStart) << c.name;
        ASSERT_TRUE(packet->payload) << c.name;
        EXPECT_FALSE(packet->payloads) << c.name << ": no buffer list besides the view";
        EXPECT_EQ(packet->payload->GetSize(), c.payloadSize) << c.name;
        EXPECT_EQ(packet->payload->GetOffset() + c.payloadSize, 188u) << c.name;
    }
}

// The payload is a view of the packet read: it keeps the packet's bytes when the caller's buffer is
// gone, every way of reading it gives the bytes after the headers, and nothing past its end is read.
TEST_F(PacketReaderTest, PayloadViewOutlivesTheCallersBuffer) {
    std::string bytes = Packet188(
        "47010030"  // adaptation field then payload
        "0700");    // 7 bytes of adaptation field, no flags, stuffing
    bytes.resize(12);
    for (size_t i = bytes.size(); i < 188; ++i) {
        bytes.push_back(static_cast<char>(i));
    }
    boost::optional<Packet> packet;
    {
        const auto buffer = Bytes(bytes);
        packet = reader_.TryParseAsType(buffer, PacketType::kElementaryStream, boost::none);
    }
    ASSERT_TRUE(packet && packet->payload);
    const PayloadView& payload = *packet->payload;
    const std::string expected = bytes.substr(12);
    ASSERT_EQ(payload.GetSize(), expected.size());
    EXPECT_EQ(payload.GetOffset(), 12u);
    std::string read;
    for (size_t i = 0; i < payload.GetSize(); ++i) {
        read.push_back(static_cast<char>(payload.GetUInt8(i)));
    }
    EXPECT_EQ(read, expected);
    std::string visited;
    payload.Visit([&visited](const uint8_t* data, size_t length) {
        visited.append(reinterpret_cast<const char*>(data), length);
    });
    EXPECT_EQ(visited, expected);
    const auto slice = payload.ToBuffer();
    ASSERT_EQ(slice->GetSize(), expected.size());
    EXPECT_EQ(slice->GetUInt8(0), static_cast<uint8_t>(expected.front()));
    EXPECT_EQ(slice->GetUInt8(slice->GetSize() - 1), static_cast<uint8_t>(expected.back()));
    EXPECT_ANY_THROW(payload.GetUInt8(payload.GetSize())) << "the byte after the view is the buffer's end";

    const PayloadView empty(Bytes(bytes), 188);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.ToBuffer()->GetSize(), 0u);
    EXPECT_EQ(PayloadView(Bytes(bytes), 500).GetSize(), 0u) << "an offset past the end is cut to the end";
}

// Outside data the reader refuses: each kind is counted under its reason and written through the drop
// lines' throttle, no assertion fires, and the next good packet is read as usual.
TEST_F(PacketReaderTest, RefusesWhatIsNoSuchPacket) {
    mpegts::test::CapturedDropLines expected;
    struct Case {
        const char* name;
        std::string packet;
        PacketType type;
        const char* reason;
        const char* report;
    };
    const std::vector<Case> cases = {
        {"187 bytes: truncated", Packet188("47010010").substr(0, 187), PacketType::kElementaryStream,
         "mpegts-packet-size", "Incoming buffer size [187] should be equal [188]"},
        {"3 bytes: shorter than a header", Packet188("47010010").substr(0, 3), PacketType::kElementaryStream,
         "mpegts-packet-size", "Incoming buffer size [3] should be equal [188]"},
        {"376 bytes: oversized", Packet188("47010010") + Packet188("47010010"), PacketType::kElementaryStream,
         "mpegts-packet-size", "Incoming buffer size [376] should be equal [188]"},
        {"garbage: no sync byte", Packet188("46010010"), PacketType::kElementaryStream, "mpegts-sync-byte",
         "MPEG-TS header sync byte [70] isn't valid, should be [71] Transport Packet [46 01 00 10 FF"},
        {"unit start without a PES start code", Packet188("474100100000"), PacketType::kElementaryStream,
         "mpegts-pes-header",
         "Packetized elementary stream header start code third byte [255] isn't valid, should be [1]"},
        {"PES header longer than the packet",
         Packet188("47410010"
                   "000001e00000"
                   "8080ff"),
         PacketType::kElementaryStream, "mpegts-pes-header", "runs past"},
        {"adaptation field announcing a PCR without room for it",
         Packet188("47010030"
                   "0510"),
         PacketType::kElementaryStream, "mpegts-adaptation-field",
         "Program clock reference flag set but program clock reference data doesn't fit by the adaptation field "
         "length [4], needs to have at least ProgramClockReference structure size [6]"},
        {"adaptation field past the packet, then a PES header",
         Packet188("47410030"
                   "ff"),
         PacketType::kElementaryStream, "mpegts-pes-header",
         "Incoming buffer size [0] isn't big enough for a packetized elementary stream header [6]"},
        {"out of order: a PSI packet that continues a section",
         Packet188("47000010"
                   "00"),
         PacketType::kProgramSpecificInformation, "mpegts-psi",
         "TS stream contains PSI sections fragmented across multiple transport packets"},
        {"a PSI packet whose section does not parse",
         Packet188("47400010"
                   "0000a00d"),
         PacketType::kProgramSpecificInformation, "mpegts-psi", "Wrong reserved bits [2] should be [3]"},
        {"null PID with unit start", Packet188("475fff10"), PacketType::kNull, "mpegts-header",
         "Wrong NULL payload unit start indicator [1] should be [0]"},
        {"PCR whose reserved bits are 0",
         Packet188("47010030"
                   "0710"
                   "000000010000"),
         PacketType::kElementaryStream, "mpegts-adaptation-field", "Wrong reserved bits [0] should be [63]"},
        {"null packet: skipped, not refused", Packet188("471fff10"), PacketType::kNull, nullptr, nullptr},
    };
    const std::vector<std::string> reasons = {"mpegts-packet-size",      "mpegts-sync-byte",  "mpegts-header",
                                              "mpegts-adaptation-field", "mpegts-pes-header", "mpegts-psi"};
    for (const auto& c : cases) {
        std::vector<uint64_t> counts;
        for (const auto& reason : reasons) {
            counts.push_back(system::InputDropCounter::CountOf(reason));
        }
        const size_t before = c.report ? expected.CountContaining(c.report) : 0;
        const size_t linesBefore = expected.Count();
        EXPECT_FALSE(Read(c.packet, c.type)) << c.name;
        for (size_t i = 0; i < reasons.size(); ++i) {
            const bool counted = c.reason && reasons[i] == c.reason;
            EXPECT_EQ(system::InputDropCounter::CountOf(reasons[i]), counts[i] + (counted ? 1 : 0))
                << c.name << ": " << reasons[i];
        }
        if (c.report) {
            EXPECT_EQ(expected.CountContaining(c.report), before + 1) << c.name;
        } else {
            EXPECT_EQ(expected.Count(), linesBefore) << c.name << ": no line";
        }
        const auto next = Read(Packet188("47010010"));
        ASSERT_TRUE(next && next->payload) << c.name << ": the next good packet is read";
        EXPECT_EQ(next->payload->GetSize(), 184u) << c.name;
    }
    std::ostringstream printed;
    printed << PacketType::kProgramSpecificInformation << "|" << PacketType::kElementaryStream << "|"
            << PacketType::kNull << "|" << static_cast<PacketType>(2);
    EXPECT_EQ(printed.str(),
              "PSI packet|Elementary stream packet|Null packet|[Unknown tavrin::media::mpegts::PacketType=2]");
}

// ffmpeg's MPEG-TS muxer packs a libx264 stream; the payloads of its video PID, read here, are the
// stream that ffmpeg's own demuxer takes out of the same file.
TEST_F(PacketReaderTest, ThePayloadsOfAVideoPidAreTheStreamFfmpegDemultiplexes) {
    tavrin::test::ScratchDirectory directory("mpegts");
    const std::string ts = directory.File("x264.ts");
    auto made = tavrin::test::ExternalProcess::Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                                    "testsrc=size=160x120:rate=25", "-frames:v", "25", "-c:v",
                                                    "libx264", "-f", "mpegts", ts});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    const std::string h264 = directory.File("copy.h264");
    auto copied = tavrin::test::ExternalProcess::Run(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", ts, "-c:v", "copy", "-f", "h264", h264});
    ASSERT_EQ(copied.exitCode, 0) << copied.errors;

    const std::string stream = directory.ReadFile("x264.ts");
    ASSERT_EQ(stream.size() % 188, 0u);
    std::string payloads;
    size_t unitStarts = 0;
    for (size_t offset = 0; offset < stream.size(); offset += 188) {
        const std::string bytes = stream.substr(offset, 188);
        const uint16_t pid = static_cast<uint16_t>(((bytes[1] & 0x1F) << 8) | static_cast<uint8_t>(bytes[2]));
        if (pid != 0x100) {
            continue;  // PSI and the SDT
        }
        const auto packet = Read(bytes);
        ASSERT_TRUE(packet) << "packet at " << offset;
        unitStarts += packet->header.payloadUnitStartIndicator ? 1 : 0;
        const auto& payload = *packet->payload;
        for (size_t i = 0; i < payload.GetSize(); ++i) {
            payloads.push_back(static_cast<char>(payload.GetUInt8(i)));
        }
    }
    EXPECT_EQ(unitStarts, 25u) << "one PES packet per frame";
    const std::string expected = directory.ReadFile("copy.h264");
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(payloads == expected) << payloads.size() << " bytes read, ffmpeg demultiplexed " << expected.size();
}

}  // namespace
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
