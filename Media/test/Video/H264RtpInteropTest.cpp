// Packetizing and depacketizing H.264 streams made by libx264, checked against the source bytes and
// against the RTP packets that ffmpeg's own H.264 packetizer sends (STAP-A and FU-A).
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"
#include "Media/Video/H264PayloadDefragmentizer.h"
#include "Media/Video/H264PayloadFragmentizer.h"
#include "Media/Video/H264StapASubNalUnitsVisitor.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BitReader.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaMarker;
using pipeline::Payload;
using Bytes = std::vector<uint8_t>;

// The start code length is kept beside the bytes so that the source stream can be rebuilt exactly,
// with three-byte and four-byte codes where they were.
struct NalUnitInStream {
    size_t startCodeLength;
    Bytes bytes;
};

// Splits an Annex B byte stream at its start codes (three or four bytes).
std::vector<NalUnitInStream> SplitAnnexB(const std::string& stream) {
    std::vector<size_t> starts;  // positions of start codes
    // Adding to i rather than subtracting from the size keeps the unsigned comparison right for
    // streams shorter than three bytes.
    for (size_t i = 0; i + 3 <= stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            // A zero just before 00 00 01 is counted as part of the start code, not as the last
            // byte of the unit before it.
            starts.push_back(i > 0 && stream[i - 1] == 0 ? i - 1 : i);
            // Together with the loop's own step this moves past the three matched bytes.
            i += 2;
        }
    }
    std::vector<NalUnitInStream> units;
    for (size_t k = 0; k < starts.size(); ++k) {
        // The third byte of the code tells the length. In 00 00 00 01 67 the match is at 1 and the
        // start at 0; byte 2 is 0, so the code is four bytes long and the unit begins at 4.
        const size_t codeLength = stream[starts[k] + 2] == 1 ? 3 : 4;
        const size_t begin = starts[k] + codeLength;
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : stream.size();
        units.push_back({codeLength, Bytes(stream.begin() + static_cast<std::ptrdiff_t>(begin),
                                           stream.begin() + static_cast<std::ptrdiff_t>(end))});
    }
    return units;
}

Bytes BytesOf(const std::shared_ptr<const memory::IBuffer>& buffer) {
    Bytes bytes(buffer->GetSize());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = buffer->GetUInt8(i);
    }
    return bytes;
}

std::string Encode(const std::vector<std::string>& options) {
    // The input format comes first and applies to the next input, so the options must begin with
    // their "-i". The final "-" sends the raw stream to standard output, which becomes the result.
    std::vector<std::string> arguments{"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-f", "h264", "-"});
    const auto result = tavrin::test::ExternalProcess::Run(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

class H264RtpInteropTest : public testing::Test {
protected:
    std::shared_ptr<Payload> Make(const Bytes& bytes, uint64_t sequenceNumber, MediaMarker marker) {
        auto buffer = bufferFactory_->CreateBuffer(bytes.size(), bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i) {
            buffer->SetBytesAsIntegralType<uint8_t>(i, bytes[i]);
        }
        pipeline::PayloadBuilder builder;
        return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithMediaProtocol(pipeline::MediaProtocol::kH264)
            .WithSequenceNumber(sequenceNumber)
            .WithMarker(marker)
            .BuildPayload();
    }

    std::shared_ptr<H264PayloadDefragmentizer> NewDefragmentizer() {
        // No Golomb reader is passed, so this parser suits only fields of fixed width, such as
        // those of the NAL unit header.
        const auto parser = std::make_shared<H264BitStreamParser>(
            logger_,
            std::make_shared<memory::BitReader>(logger_,
                                                std::make_shared<H264EmulationPreventionByteSkippingBitDecoder>()),
            nullptr);
        return std::make_shared<H264PayloadDefragmentizer>(
            payloadFactory_, bufferFactory_,
            std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, payloadFactory_,
                                                             std::make_shared<tavrin::test::SettableTimeProvider>()),
            logger_, parser, std::make_shared<H264StapASubNalUnitsVisitor>(bufferFactory_, logger_));
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", boost::none, false);
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
};

TEST_F(H264RtpInteropTest, Libx264StreamsSurvivePacketizingAndDepacketizingByteExact) {
    // The encodings differ in profile, picture size, slices per picture and key frame distance, to
    // give a varied mix of small units and units above the packet limit.
    const std::vector<std::vector<std::string>> encodings = {
        {"-i", "testsrc=size=352x288:rate=25", "-frames:v", "12", "-profile:v", "baseline"},
        {"-i", "testsrc2=size=640x360:rate=30", "-frames:v", "8", "-profile:v", "main", "-slices", "4"},
        {"-i", "mandelbrot=size=322x242:rate=25", "-frames:v", "6", "-profile:v", "high", "-g", "3"},
    };
    for (const auto& encoding : encodings) {
        const std::string source = Encode(encoding);
        const auto units = SplitAnnexB(source);
        ASSERT_GT(units.size(), 4u) << encoding[1];
        size_t fragmented = 0;
        const auto fragmentizer = std::make_shared<H264PayloadFragmentizer>(payloadFactory_, bufferFactory_);
        const auto defragmentizer = NewDefragmentizer();
        std::vector<std::shared_ptr<Payload>> out;
        const pipeline::SharedPayloadSinkHandler collect(
            [&out](pipeline::SharedPayloadFlow payload) { out.push_back(payload); });
        // Each packet goes into the depacketizer from within the fragmentizer's call, so one loop
        // over the units drives both directions. Every packet must keep to the limit of 1050
        // bytes.
        const pipeline::SharedPayloadSinkHandler depacketize([&](pipeline::SharedPayloadFlow payload) {
            EXPECT_LE(payload->GetMediaData()->GetSize(), 1050u);
            // Type 28 in the low five bits is an FU-A fragment. 0x7C is that type with both
            // reference bits set.
            fragmented +=
                payload->GetMediaData()->GetUInt8(0) == 0x7C || (payload->GetMediaData()->GetUInt8(0) & 0x1F) == 28;
            defragmentizer->ApplyFilter(payload, collect);
        });
        for (const auto& unit : units) {
            // All units go in with number 0. The fragmentizer numbers its packets itself, and the
            // depacketizer relies on those numbers to join fragments.
            fragmentizer->ApplyFilter(Make(unit.bytes, 0, MediaMarker::kNone), depacketize);
        }
        EXPECT_GT(fragmented, 0u) << encoding[1] << ": the stream should hold NAL units above the limit";
        ASSERT_EQ(out.size(), units.size()) << encoding[1];
        std::string rebuilt;
        for (size_t i = 0; i < units.size(); ++i) {
            // A code of length 4 becomes three zeros and a one, a code of length 3 two zeros and a
            // one.
            rebuilt.append(units[i].startCodeLength - 1, '\0');
            rebuilt.push_back('\1');
            const Bytes bytes = BytesOf(out[i]->GetMediaData());
            rebuilt.append(bytes.begin(), bytes.end());
            // Numbers count the rebuilt units, not the packets that carried them.
            EXPECT_EQ(out[i]->GetSequenceNumber(), i);
        }
        EXPECT_TRUE(rebuilt == source) << encoding[1];
    }
}

// ffmpeg's RTP muxer aggregates the small NAL units of an access unit into STAP-A packets and splits
// large ones into FU-A fragments; our depacketizer must give back the NAL units of the source stream.
TEST_F(H264RtpInteropTest, DepacketizesTheRtpThatFfmpegSends) {
    tavrin::test::ScratchDirectory directory("h264rtp");
    const std::string source = Encode({"-i", "testsrc=size=352x288:rate=25", "-frames:v", "10", "-profile:v",
                                       "baseline", "-bsf:v", "h264_metadata=aud=remove"});
    const std::string file = directory.WriteFile("in.h264", source);

    const int socketFd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(socketFd, 0);
    int receiveBuffer = 4 << 20;
    setsockopt(socketFd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    sockaddr_in address{};
    // The port stays 0, so the kernel picks a free one; getsockname then reads it back for the
    // URL. The socket must be bound before ffmpeg starts, because the packets wait in it until the
    // process has ended, which is also why a large receive buffer is requested.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length);
    // Packets of at most 1200 bytes fit the 2048-byte datagram buffer, so recv cuts none short.
    const std::string url = "rtp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "?pkt_size=1200";

    // -readrate keeps the loopback socket from overflowing.
    const auto sent = tavrin::test::ExternalProcess::Run(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-readrate", "4", "-i", file, "-c", "copy", "-f", "rtp", url});
    ASSERT_EQ(sent.exitCode, 0) << sent.errors;

    const auto defragmentizer = NewDefragmentizer();
    std::vector<std::shared_ptr<Payload>> out;
    const pipeline::SharedPayloadSinkHandler collect(
        [&out](pipeline::SharedPayloadFlow payload) { out.push_back(payload); });
    size_t stapA = 0;
    size_t fuA = 0;
    uint64_t extended = 0;
    bool first = true;
    uint16_t last = 0;
    uint8_t datagram[2048];
    for (;;) {
        // The sender has already finished, so an empty queue means the end of the stream, and a
        // non-blocking read reports it with -1 instead of waiting.
        const ssize_t count = recv(socketFd, datagram, sizeof(datagram), MSG_DONTWAIT);
        if (count <= 0) {
            break;
        }
        // Twelve bytes of fixed RTP header and at least one byte of payload, which is read below
        // for its type.
        ASSERT_GE(count, 13);
        // The top two bits hold the RTP version, and the low four the number of four-byte source
        // entries that follow the fixed header.
        ASSERT_EQ(datagram[0] >> 6, 2);
        const size_t headerLength = 12 + 4 * (datagram[0] & 0x0F);
        const uint16_t sequence = static_cast<uint16_t>(datagram[2] << 8 | datagram[3]);
        // Widens the 16-bit RTP number to one that doesn't wrap. After 65535 comes 0: the
        // difference cast to 16 bits is 1, so the wide number grows by 1 instead of falling back
        // and looking like a loss.
        extended = first ? sequence : extended + static_cast<uint16_t>(sequence - last);
        first = false;
        last = sequence;
        const Bytes payload(datagram + headerLength, datagram + count);
        stapA += (payload[0] & 0x1F) == 24;
        fuA += (payload[0] & 0x1F) == 28;
        // The top bit of the second header byte is the RTP marker, which here becomes the marker
        // for the last packet of a frame.
        defragmentizer->ApplyFilter(
            Make(payload, extended, (datagram[1] & 0x80) ? MediaMarker::kLastPacketInFrame : MediaMarker::kNone),
            collect);
    }
    close(socketFd);

    // The stream must have used both packet forms, or the comparison below would say nothing about
    // one of them.
    EXPECT_GT(stapA, 0u);
    EXPECT_GT(fuA, 0u);
    const auto units = SplitAnnexB(source);
    // A key-frame request among the results would break this count, so a loss shows here too.
    ASSERT_EQ(out.size(), units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        EXPECT_EQ(out[i]->GetMediaType(), pipeline::MediaType::kVideo) << i;
        // Comparing inside EXPECT_TRUE makes a failure print the index alone rather than the bytes
        // of both units.
        EXPECT_TRUE(BytesOf(out[i]->GetMediaData()) == units[i].bytes) << "NAL unit " << i;
    }
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
