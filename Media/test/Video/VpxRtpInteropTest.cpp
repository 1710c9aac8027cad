// VP8 and VP9 over RTP against independent peers: streams encoded by ffmpeg (libvpx) in IVF,
// packetized and depacketized by GStreamer (rtpvp8pay/rtpvp9pay, rtpvp8depay/rtpvp9depay); every
// frame must come through our fragmentizer and defragmentizer byte for byte, both ways, and the key
// frames we find must be those ffprobe names.
#include "Video/VideoPayloadDefragmentizer.h"
#include "Video/VideoPayloadFragmentizer.h"
#include "Video/Vp8PayloadFragmentationStrategy.h"
#include "Video/Vp9PayloadFragmentationStrategy.h"
#include "VpxPayloadBytes.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Logging/Logger.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>
#include <boost/none.hpp>

#include <cctype>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaMarker;
using pipeline::MediaProtocol;
using pipeline::MediaType;
using tavrin::test::ExternalProcess;
using test::BufferOf;
using test::BytesOf;
using Bytes = std::vector<uint8_t>;

// Goes only into the caps handed to GStreamer; together with kFrameDuration it fixes the frame
// rate the time stamps express.
constexpr uint32_t kClockRate = 90000;
// 90000 ticks a second divided by 3000 gives 30 frames a second, the rate Encode asks of testsrc.
// Frame 2 is therefore stamped 6000.
constexpr uint32_t kFrameDuration = 3000;

// One row of the table both tests loop over. The name does triple duty: it forms the scratch file
// names, the caps' encoding-name as it stands, and, once lowercased, the GStreamer element names.
struct Codec {
    std::string name;  // as GStreamer's caps and elements spell it
    std::string ffmpegEncoder;
    MediaProtocol protocol;
    std::shared_ptr<const IVideoPayloadFragmentationStrategy> strategy;
};

// Each call makes new strategy objects; within one loop pass the same strategy serves the direct
// descriptor checks and the filters under test.
std::vector<Codec> Codecs() {
    return {{"VP8", "libvpx", MediaProtocol::kVp8, std::make_shared<Vp8PayloadFragmentationStrategy>()},
            {"VP9", "libvpx-vp9", MediaProtocol::kVp9, std::make_shared<Vp9PayloadFragmentationStrategy>()}};
}

// Reads four bytes from offset, lowest first, so 10 27 00 00 gives 0x2710, or 10000. The caller
// must ensure that offset + 4 lies within data, since the index is not checked.
uint32_t LittleEndian32(const std::string& data, size_t offset) {
    uint32_t value = 0;
    for (size_t index = 0; index < 4; ++index) {
        // The inner cast to uint8_t has to come first: where char is signed, a byte of 0x80 or
        // more would otherwise widen with its upper bits set and spoil the bytes above it.
        value |= static_cast<uint32_t>(static_cast<uint8_t>(data[offset + index])) << (8 * index);
    }
    return value;
}

// The frames of an IVF file: a 32-byte file header, then a 12-byte header (size, time stamp) per frame.
std::vector<Bytes> IvfFrames(const std::string& file) {
    std::vector<Bytes> frames;
    // The helpers that return a value use EXPECT, because gtest's ASSERT macros return without one
    // and compile only in void functions.
    EXPECT_EQ(file.substr(0, 4), "DKIF");
    size_t offset = 32;
    while (offset + 12 <= file.size()) {
        const size_t size = LittleEndian32(file, offset);
        // Only the size field of the frame header is used; the eight time stamp bytes are stepped
        // over. A first frame of 5000 bytes lies at 44 to 5043, and the next header starts at
        // 5044.
        frames.emplace_back(file.begin() + static_cast<long>(offset + 12),
                            file.begin() + static_cast<long>(offset + 12 + size));
        offset += 12 + size;
    }
    // Holds only when the last frame ends exactly at the end of the file. A leftover of fewer than
    // 12 bytes ends the loop quietly and is caught here.
    EXPECT_EQ(offset, file.size());
    return frames;
}

// The parts of an RTP packet that the tests check or write back. Payload type, SSRC, CSRCs and
// header extension are dropped on reading, and payload starts with the codec's own payload
// descriptor.
struct RtpPacket {
    uint16_t sequenceNumber;
    uint32_t timeStamp;
    bool marker;
    Bytes payload;
};

// RTP packets framed as RFC 4571 does (a 16-bit length before each), as rtpstreampay writes them.
std::vector<RtpPacket> ReadRtpStream(const std::string& stream) {
    std::vector<RtpPacket> packets;
    size_t offset = 0;
    while (offset + 2 <= stream.size()) {
        // The length is big-endian and does not count its own two bytes: 03 E8 announces a packet
        // of 1000 bytes, and the next prefix follows 1002 bytes after this one.
        const size_t length = static_cast<uint8_t>(stream[offset]) << 8 | static_cast<uint8_t>(stream[offset + 1]);
        const Bytes packet(stream.begin() + static_cast<long>(offset + 2),
                           stream.begin() + static_cast<long>(offset + 2 + length));
        offset += 2 + length;
        // The fixed header takes 12 bytes, and the low four bits of the first byte count CSRC
        // entries of four bytes each, so two of them move the payload to 20.
        size_t header = 12 + 4 * (packet[0] & 0x0F);
        // With the extension bit set, a four-byte extension header follows the CSRCs, and its last
        // two bytes count 32-bit words. With no CSRCs and a count of 1, header grows from 12 to
        // 20.
        if ((packet[0] & 0x10) != 0) {
            header += 4 + 4 * (packet[header + 2] << 8 | packet[header + 3]);
        }
        // The top bit of the second byte is the marker; sequence number and time stamp are
        // big-endian.
        packets.push_back({static_cast<uint16_t>(packet[2] << 8 | packet[3]),
                           static_cast<uint32_t>(packet[4] << 24 | packet[5] << 16 | packet[6] << 8 | packet[7]),
                           (packet[1] & 0x80) != 0, Bytes(packet.begin() + static_cast<long>(header), packet.end())});
    }
    EXPECT_EQ(offset, stream.size());
    return packets;
}

// The counterpart of ReadRtpStream for our own packets, using the plain 12-byte RTP header without
// CSRCs or extension.
std::string WriteRtpStream(const std::vector<RtpPacket>& packets) {
    std::string stream;
    for (const auto& packet : packets) {
        // Counts the RTP header and payload but not the prefix: a payload of 1000 bytes is
        // announced as 1012, or 03 F4. The 16-bit field holds payloads of up to 65523 bytes.
        const size_t length = 12 + packet.payload.size();
        // Two prefix bytes, then RTP: 0x80 is version 2 with no padding, extension or CSRCs.
        // Payload type 96 must match the payload=96 in the caps of the depacketizing pipeline, and
        // the last four bytes are one constant SSRC, so that all packets belong to a single
        // stream.
        const uint8_t header[14] = {static_cast<uint8_t>(length >> 8),
                                    static_cast<uint8_t>(length),
                                    0x80,
                                    static_cast<uint8_t>((packet.marker ? 0x80 : 0) | 96),
                                    static_cast<uint8_t>(packet.sequenceNumber >> 8),
                                    static_cast<uint8_t>(packet.sequenceNumber),
                                    static_cast<uint8_t>(packet.timeStamp >> 24),
                                    static_cast<uint8_t>(packet.timeStamp >> 16),
                                    static_cast<uint8_t>(packet.timeStamp >> 8),
                                    static_cast<uint8_t>(packet.timeStamp),
                                    0x12,
                                    0x34,
                                    0x56,
                                    0x78};
        stream.append(reinterpret_cast<const char*>(header), sizeof(header));
        stream.append(packet.payload.begin(), packet.payload.end());
    }
    return stream;
}

// gtest builds a new fixture for each test, so the factories and the scratch directory object are
// not shared between the two tests.
class VpxRtpInteropTest : public ::testing::Test {
protected:
    // 40 frames of 320x240 with a key frame every 15, as libvpx makes them in real time.
    std::string Encode(const Codec& codec) {
        const std::string file = scratch_.File(codec.name + ".ivf");
        // Zero lag-in-frames turns off the encoder's lookahead. The test source is RGB, so yuv420p
        // pins the 4:2:0 layout, the only one VP8 has. With -y ffmpeg overwrites an existing file
        // instead of asking.
        const auto result = ExternalProcess::Run({"ffmpeg",
                                                  "-v",
                                                  "error",
                                                  "-f",
                                                  "lavfi",
                                                  "-i",
                                                  "testsrc=size=320x240:rate=30",
                                                  "-frames:v",
                                                  "40",
                                                  "-c:v",
                                                  codec.ffmpegEncoder,
                                                  "-deadline",
                                                  "realtime",
                                                  "-cpu-used",
                                                  "8",
                                                  "-lag-in-frames",
                                                  "0",
                                                  "-pix_fmt",
                                                  "yuv420p",
                                                  "-g",
                                                  "15",
                                                  "-b:v",
                                                  "600k",
                                                  "-y",
                                                  file});
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        return file;
    }

    // ffprobe's key-frame flag of every packet.
    static std::vector<bool> KeyFrames(const std::string& file) {
        // With p=0 the csv writer leaves out the section name, so each line starts with the flags
        // themselves and a key frame's line starts with K.
        const auto result =
            ExternalProcess::Run({"ffprobe", "-v", "error", "-show_entries", "packet=flags", "-of", "csv=p=0", file});
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        std::vector<bool> keyFrames;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            // An empty line still adds an entry, so a stray one shows up as a size mismatch in the
            // tests rather than being skipped.
            keyFrames.push_back(!line.empty() && line[0] == 'K');
        }
        return keyFrames;
    }

    // Feeds the packets, in the order given, to a new defragmentizer and returns what it passed
    // on. Nothing carries over from one codec or call to the next.
    std::vector<std::shared_ptr<pipeline::Payload>> Defragmentize(const Codec& codec,
                                                                  const std::vector<RtpPacket>& packets) {
        VideoPayloadDefragmentizer defragmentizer(payloadFactory_, bufferFactory_, controlPacketFactory_,
                                                  codec.strategy, logger_);
        pipeline::test::Collector collector;
        // Starts past the 16-bit range and rises by one for each packet. The packets' own
        // sequenceNumber is not used here, so the defragmentizer sees an unbroken run whatever
        // numbering the stream had.
        uint64_t sequenceNumber = 1 << 16;
        for (const auto& packet : packets) {
            pipeline::PayloadBuilder builder;
            builder.WithMediaType(MediaType::kVideo)
                .WithMediaProtocol(codec.protocol)
                .WithSequenceNumber(sequenceNumber++)
                .WithRtpTimeStamp(packet.timeStamp)
                .WithMarker(packet.marker ? MediaMarker::kLastPacketInFrame : MediaMarker::kNone)
                .WithMediaData(BufferOf(packet.payload));
            defragmentizer.ApplyFilter(builder.BuildPayload(), collector.Sink());
        }
        return collector.Received();
    }

    tavrin::test::ScratchDirectory scratch_{"vpx-rtp"};
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    // Must stay declared before controlPacketFactory_, whose initializer reads it: members are
    // initialized in declaration order.
    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_ =
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, std::make_shared<pipeline::PayloadFactory>(),
                                                         std::make_shared<tavrin::test::SettableTimeProvider>());
    std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("VpxRtpInteropTest", boost::none, false);
};

// Checks GStreamer's packets in two passes: first the strategy alone, packet by packet, against
// the marker and ffprobe's flags; then the whole defragmentizer, frame by frame, against the IVF
// contents.
TEST_F(VpxRtpInteropTest, GStreamerPacketsOfFfmpegStreamsBecomeTheEncodedFramesAgain) {
    for (const auto& codec : Codecs()) {
        SCOPED_TRACE(codec.name);
        const std::string ivf = Encode(codec);
        const std::string rtp = scratch_.File(codec.name + ".rtp");
        // Element names are lowercase, as in rtpvp8pay, while the codec's name is uppercase.
        std::string pay = "rtp" + codec.name + "pay";
        for (auto& c : pay) {
            c = static_cast<char>(std::tolower(c));
        }
        // 15-bit picture IDs and, for VP9, the scalability structure on key frames: descriptors longer
        // than ours, which must be measured exactly.
        const auto result = ExternalProcess::Run({"gst-launch-1.0", "-q", "filesrc", "location=" + ivf, "!", "ivfparse",
                                                  "!", pay, "mtu=1000", "picture-id-mode=15-bit", "seqnum-offset=100",
                                                  "!", "rtpstreampay", "!", "filesink", "location=" + rtp});
        ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
        const auto frames = IvfFrames(scratch_.ReadFile(codec.name + ".ivf"));
        const auto keyFrames = KeyFrames(ivf);
        ASSERT_EQ(frames.size(), 40u);
        ASSERT_EQ(keyFrames.size(), frames.size());
        const auto packets = ReadRtpStream(scratch_.ReadFile(codec.name + ".rtp"));
        // More packets than frames means that at least one frame was split, so the joining below
        // has something to join.
        ASSERT_GT(packets.size(), frames.size());

        // Index of the frame the current packet belongs to. It moves on only after a packet that
        // ends a frame, so a packet that both begins and ends one is still compared with its own
        // key-frame flag. For two packets of frame 0 and a lone packet of frame 1, the flags read
        // are 0 and 1, and frame finishes at 2.
        size_t frame = 0;
        std::vector<uint32_t> frameTimeStamps;
        for (const auto& packet : packets) {
            bool begins = false;
            bool ends = false;
            ASSERT_TRUE(codec.strategy->TryExtractPayloadDescriptorFirstLastFlags(
                BufferOf(packet.payload), packet.marker ? MediaMarker::kLastPacketInFrame : MediaMarker::kNone, &begins,
                &ends));
            EXPECT_EQ(ends, packet.marker);
            if (begins) {
                EXPECT_EQ(codec.strategy->IsFirstFragmentOfKeyFrame(BufferOf(packet.payload)), keyFrames[frame])
                    << "frame " << frame;
            }
            if (ends) {
                frameTimeStamps.push_back(packet.timeStamp);
                ++frame;
            }
        }
        EXPECT_EQ(frame, frames.size());

        const auto joined = Defragmentize(codec, packets);
        // An ASSERT, since the loop below indexes joined and frameTimeStamps by frame number.
        ASSERT_EQ(joined.size(), frames.size());
        for (size_t index = 0; index < frames.size(); ++index) {
            EXPECT_EQ(BytesOf(joined[index]->GetMediaData()), frames[index]) << "frame " << index;
            EXPECT_EQ(joined[index]->GetRtpTimeStamp(), frameTimeStamps[index]);
        }
    }
}

// Fragments the encoded frames ourselves, then hands the same packets to GStreamer and to our
// defragmentizer, so a mistake shared by our two halves would still show against the independent
// peer.
TEST_F(VpxRtpInteropTest, OurPacketsOfFfmpegStreamsAreDepacketizedByGStreamerAndByUs) {
    for (const auto& codec : Codecs()) {
        SCOPED_TRACE(codec.name);
        const std::string ivf = Encode(codec);
        const auto frames = IvfFrames(scratch_.ReadFile(codec.name + ".ivf"));
        const auto keyFrames = KeyFrames(ivf);
        ASSERT_EQ(keyFrames.size(), frames.size());

        VideoPayloadFragmentizer fragmentizer(payloadFactory_, bufferFactory_, codec.strategy);
        pipeline::test::Collector collector;
        for (size_t index = 0; index < frames.size(); ++index) {
            // No sequence number or marker is set on the input; those read further down come from
            // the fragmentizer's output.
            pipeline::PayloadBuilder builder;
            builder.WithMediaType(MediaType::kVideo)
                .WithMediaProtocol(codec.protocol)
                .WithRtpTimeStamp(kFrameDuration * index)
                .WithMediaData(BufferOf(frames[index]));
            fragmentizer.ApplyFilter(builder.BuildPayload(), collector.Sink());
        }
        std::vector<RtpPacket> packets;
        size_t frame = 0;
        for (const auto& payload : collector.Received()) {
            const Bytes bytes = BytesOf(payload->GetMediaData());
            // The limit applies to the whole payload, descriptor included.
            ASSERT_LE(bytes.size(), VideoPayloadFragmentizer::kMaximumPayloadSize);
            bool begins = false;
            bool ends = false;
            ASSERT_TRUE(codec.strategy->TryExtractPayloadDescriptorFirstLastFlags(
                payload->GetMediaData(), payload->GetMarker(), &begins, &ends));
            if (begins) {
                EXPECT_EQ(codec.strategy->IsFirstFragmentOfKeyFrame(payload->GetMediaData()), keyFrames[frame]);
            }
            frame += ends ? 1 : 0;
            // The constant shift keeps the steps between packets, and the cast wraps it to the 16
            // bits RTP has.
            packets.push_back({static_cast<uint16_t>(payload->GetSequenceNumber() + 500),
                               static_cast<uint32_t>(payload->GetRtpTimeStamp()),
                               payload->GetMarker() == MediaMarker::kLastPacketInFrame, bytes});
        }
        EXPECT_EQ(frame, frames.size());

        // The filesink writes the depacketized frames back to back with no boundaries, so the
        // comparison needs them joined. Where each frame ends is checked afterwards through
        // Defragmentize.
        Bytes allFrames;
        for (const auto& bytes : frames) {
            allFrames.insert(allFrames.end(), bytes.begin(), bytes.end());
        }
        scratch_.WriteFile(codec.name + ".ours.rtp", WriteRtpStream(packets));
        std::string depay = "rtp" + codec.name + "depay";
        for (auto& c : depay) {
            c = static_cast<char>(std::tolower(c));
        }
        // A raw file carries no type, so the caps must describe the stream to rtpstreamdepay. Here
        // encoding-name keeps its uppercase spelling.
        const auto result = ExternalProcess::Run(
            {"gst-launch-1.0", "-q", "filesrc", "location=" + scratch_.File(codec.name + ".ours.rtp"), "!",
             "application/x-rtp-stream,media=video,clock-rate=" + std::to_string(kClockRate) +
                 ",encoding-name=" + codec.name + ",payload=96",
             "!", "rtpstreamdepay", "!", depay, "!", "filesink", "location=" + scratch_.File(codec.name + ".raw")});
        ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
        const std::string raw = scratch_.ReadFile(codec.name + ".raw");
        EXPECT_EQ(Bytes(raw.begin(), raw.end()), allFrames);

        const auto joined = Defragmentize(codec, packets);
        ASSERT_EQ(joined.size(), frames.size());
        for (size_t index = 0; index < frames.size(); ++index) {
            EXPECT_EQ(BytesOf(joined[index]->GetMediaData()), frames[index]) << "frame " << index;
        }
    }
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
