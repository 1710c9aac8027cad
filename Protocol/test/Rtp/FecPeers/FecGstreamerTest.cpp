// GStreamer's ULPFEC in RED as a live peer on loopback, both ways, on a VP8 stream.
//
// GStreamer protects: rtpvp8pay ! rtpulpfecenc ! rtpredenc wraps every packet in a one-block RED
// payload, media and FEC alike, numbers FEC packets in the media's own sequence space right behind
// the frame they protect, and masks small overlapping groups of a frame's packets. We drop media
// packets, hand the rest through our RED reader to our FEC decoder, and every dropped packet that
// GStreamer's FEC can restore comes back byte for byte as rtpvp8pay made it.
//
// We protect: our FEC generator and RED writer protect a VP8 stream, we send it with media packets
// dropped through rtpreddec ! rtpstorage ! rtpjitterbuffer ! rtpulpfecdec, and every dropped packet
// that our FEC can restore comes back to us byte for byte; rtpulpfecdec logs it as recovered.
// rtpulpfecdec renumbers what it passes on (the FEC packets leave gaps it closes), so the sequence
// number is the only field it changes.
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/HostCapability.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "ProtocolTest/FecTestPackets.h"
#include "Rtp/Fec/FecDecoder.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecMaskArray.h"
#include "Rtp/Fec/FecMessageReader.h"
#include "Rtp/Fec/FecPayloadSetGenerator.h"
#include "Rtp/Fec/RedPayloadReader.h"
#include "Rtp/Fec/RedPayloadWriter.h"

#include "../../Rtcp/Peers/LoopbackDatagramSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {
namespace {

using namespace std::chrono_literals;
using protocol::rtcp::test::LoopbackDatagramSocket;
using protocol::test::FecTestMediaPacket;
using protocol::test::MakeFecTestPayload;
using Datagram = std::vector<uint8_t>;

constexpr uint8_t kVp8Type = 96;
constexpr uint8_t kRedType = 116;
constexpr uint8_t kFecType = 117;
constexpr uint32_t kSsrc = 0x4d2a1177;
constexpr size_t kRtpHeaderSize = 12;

uint16_t SequenceNumberOf(const Datagram& datagram) {
    return static_cast<uint16_t>(datagram[2] << 8 | datagram[3]);
}

// Widens 16-bit sequence numbers to the 64-bit ones the pipeline carries; the first lands in cycle 1.
class SequenceNumberUnroller {
public:
    uint64_t Unroll(uint16_t number) {
        if (!started_) {
            started_ = true;
            last_ = 65536u + number;
            return last_;
        }
        last_ = Near(last_, number);
        return last_;
    }
    // The 64-bit number of `number` nearest to `reference`.
    static uint64_t Near(uint64_t reference, uint16_t number) {
        return static_cast<uint64_t>(static_cast<int64_t>(reference) +
                                     static_cast<int16_t>(static_cast<uint16_t>(number - reference)));
    }

private:
    bool started_ = false;
    uint64_t last_ = 0;
};

// An RTP datagram without CSRCs or padding as the pipeline holds it after decryption.
FecTestMediaPacket ParseRtp(const Datagram& datagram, uint64_t sequenceNumber) {
    FecTestMediaPacket packet;
    EXPECT_GE(datagram.size(), kRtpHeaderSize);
    EXPECT_EQ(datagram[0] & 0xef, 0x80) << "version 2, no padding, no CSRCs";
    packet.sequenceNumber = sequenceNumber;
    packet.marker = (datagram[1] & 0x80) != 0;
    packet.payloadType = datagram[1] & 0x7f;
    packet.timestamp = static_cast<uint32_t>(datagram[4]) << 24 | static_cast<uint32_t>(datagram[5]) << 16 |
                       static_cast<uint32_t>(datagram[6]) << 8 | datagram[7];
    size_t offset = kRtpHeaderSize;
    if ((datagram[0] & 0x10) != 0) {
        const size_t words = static_cast<size_t>(datagram[offset + 2] << 8 | datagram[offset + 3]);
        packet.extension.assign(datagram.begin() + offset, datagram.begin() + offset + 4 + 4 * words);
        offset += packet.extension.size();
    }
    packet.payload.assign(datagram.begin() + offset, datagram.end());
    return packet;
}

std::vector<uint8_t> MediaDataOf(const pipeline::Payload& payload) {
    const memory::Buffer2& data = payload.GetBuffer2();
    std::vector<uint8_t> bytes(data.GetTotalSize());
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(data), bytes.data(), 0, bytes.size());
    return bytes;
}

// The datagram of a payload of our stream.
Datagram SerializeRtp(const pipeline::Payload& payload) {
    const auto& info = payload.GetPayloadInfo().GetRtpInfo();
    const uint64_t number = payload.GetSequenceNumber();
    const uint64_t timestamp = payload.GetRtpTimeStamp();
    Datagram datagram = {
        static_cast<uint8_t>(0x80 | (info.padding ? 0x20 : 0) | (info.extensionHeaderSize != 0 ? 0x10 : 0) |
                             info.contributingSrcCount),
        static_cast<uint8_t>((payload.GetMarker() == pipeline::MediaMarker::kLastPacketInFrame ? 0x80 : 0) | info.type),
        static_cast<uint8_t>(number >> 8),
        static_cast<uint8_t>(number),
        static_cast<uint8_t>(timestamp >> 24),
        static_cast<uint8_t>(timestamp >> 16),
        static_cast<uint8_t>(timestamp >> 8),
        static_cast<uint8_t>(timestamp),
        static_cast<uint8_t>(kSsrc >> 24),
        static_cast<uint8_t>(kSsrc >> 16),
        static_cast<uint8_t>(kSsrc >> 8),
        static_cast<uint8_t>(kSsrc)};
    const std::vector<uint8_t> data = MediaDataOf(payload);
    datagram.insert(datagram.end(), data.begin(), data.end());
    return datagram;
}

// A RED datagram of one block without extension, unwrapped: the block's type in the header.
Datagram UnwrapRed(const Datagram& red) {
    Datagram media(red.begin(), red.begin() + kRtpHeaderSize);
    media[1] = static_cast<uint8_t>((red[1] & 0x80) | red[kRtpHeaderSize]);
    media.insert(media.end(), red.begin() + kRtpHeaderSize + 1, red.end());
    return media;
}

// What one FEC packet protects, read from its ULPFEC headers by hand: the 16-bit mask, or the 48-bit
// one when L is set, from the base sequence number.
struct Protection {
    uint64_t fecSequenceNumber = 0;
    std::set<uint64_t> numbers;
    bool longMask = false;
};

Protection ReadProtection(const std::vector<uint8_t>& fecData, uint64_t fecSequenceNumber) {
    Protection protection;
    protection.fecSequenceNumber = fecSequenceNumber;
    EXPECT_GE(fecData.size(), 14u);
    protection.longMask = (fecData[0] & 0x40) != 0;
    EXPECT_EQ(fecData[0] & 0x80, 0) << "no extension flag";
    const uint64_t base =
        SequenceNumberUnroller::Near(fecSequenceNumber, static_cast<uint16_t>(fecData[2] << 8 | fecData[3]));
    const size_t maskBytes = protection.longMask ? 6 : 2;
    for (size_t byte = 0; byte < maskBytes; ++byte) {
        for (size_t bit = 0; bit < 8; ++bit) {
            if ((fecData[12 + byte] & (0x80 >> bit)) != 0) {
                protection.numbers.insert(base + byte * 8 + bit);
            }
        }
    }
    return protection;
}

// The dropped packets that single-loss recovery restores, recovered packets helping further.
std::set<uint64_t> Recoverable(const std::vector<Protection>& protections, const std::set<uint64_t>& dropped) {
    std::set<uint64_t> missing = dropped;
    std::set<uint64_t> recoverable;
    for (bool progress = true; progress;) {
        progress = false;
        for (const Protection& protection : protections) {
            std::vector<uint64_t> absent;
            for (const uint64_t number : protection.numbers) {
                if (missing.count(number) != 0) {
                    absent.push_back(number);
                }
            }
            if (absent.size() == 1) {
                missing.erase(absent[0]);
                recoverable.insert(absent[0]);
                progress = true;
            }
        }
    }
    return recoverable;
}

class FecGstreamerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* element : {"videotestsrc", "vp8enc", "rtpvp8pay", "rtpulpfecenc", "rtpredenc", "udpsink",
                                    "udpsrc", "rtpreddec", "rtpstorage", "rtpjitterbuffer", "rtpulpfecdec"}) {
            const auto probe = tavrin::test::ExternalProcess::Run({"gst-inspect-1.0", "--exists", element});
            if (probe.exitCode != 0) {
                TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY(std::string("GStreamer's ") + element +
                                                    " is not installed (gstreamer1.0-tools, -plugins-base, -good)");
            }
        }
    }

    std::shared_ptr<FecDecoder> MakeDecoder() const {
        return std::make_shared<FecDecoder>(
            kRedType, kFecType, FecDecoder::kDefaultMaxHoldSize,
            std::make_shared<FecPayloadWithAssociatePayloadsFactory>(
                std::make_shared<FecMessageReader>(std::make_shared<FecHeaderReader>())),
            std::make_shared<FecBasedPacketRecovery>(std::make_shared<PayloadRecoveryCacheBuilder>(bufferFactory_)),
            std::make_shared<RecoveredPayloadPostProcessor>(), FecDecoder::kDefaultPendingFecPayloadCapacity,
            std::make_shared<logging::Logger>("FecGstreamerTest", boost::none, false));
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const RedPayloadReader redReader_{kRedType};
    const RedPayloadWriter redWriter_{bufferFactory_};
};

TEST_F(FecGstreamerTest, RecoversWhatGstreamerProtected) {
    const LoopbackDatagramSocket socket;
    // Small packets make frames of many packets; the numbers wrap early in the stream.
    tavrin::test::ExternalProcess gstreamer({"gst-launch-1.0",
                                             "-q",
                                             "videotestsrc",
                                             "num-buffers=30",
                                             "!",
                                             "video/x-raw,width=320,height=240,framerate=30/1",
                                             "!",
                                             "vp8enc",
                                             "deadline=1",
                                             "!",
                                             "rtpvp8pay",
                                             "pt=96",
                                             "mtu=200",
                                             "seqnum-offset=65500",
                                             "ssrc=" + std::to_string(kSsrc),
                                             "!",
                                             "rtpulpfecenc",
                                             "pt=117",
                                             "percentage=50",
                                             "!",
                                             "rtpredenc",
                                             "pt=116",
                                             "allow-no-red-blocks=true",
                                             "!",
                                             "udpsink",
                                             "host=127.0.0.1",
                                             "port=" + std::to_string(socket.GetPort())});
    std::vector<Datagram> datagrams;
    for (auto datagram = socket.Receive(5s); !datagram.empty(); datagram = socket.Receive(500ms)) {
        datagrams.push_back(std::move(datagram));
    }
    ASSERT_EQ(gstreamer.Wait(2s), 0) << gstreamer.ReadOutput();
    ASSERT_GT(datagrams.size(), 60u);

    // Through our RED reader: media blocks unwrapped, FEC blocks kept in RED for the decoder.
    SequenceNumberUnroller unroller;
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
    std::map<uint64_t, Datagram> sentMedia;  // as rtpvp8pay made them
    std::vector<Protection> protections;
    std::set<uint64_t> dropped;
    size_t mediaIndex = 0;
    size_t longMasks = 0;
    for (const Datagram& datagram : datagrams) {
        SCOPED_TRACE(tavrin::crypto::test::ToHex(datagram));
        ASSERT_EQ(datagram[1] & 0x7f, kRedType) << "every packet in RED";
        const uint64_t number = unroller.Unroll(SequenceNumberOf(datagram));
        const auto red = MakeFecTestPayload(ParseRtp(datagram, number), kSsrc);
        RedPayload block;
        ASSERT_TRUE(redReader_.TryReadRedPayload(*red, &block));
        if (block.encodedMediaPacketType == kFecType) {
            const std::vector<uint8_t> data = MediaDataOf(*red);
            protections.push_back(ReadProtection(std::vector<uint8_t>(data.begin() + 1, data.end()), number));
            longMasks += protections.back().longMask ? 1 : 0;
            payloads.push_back(red);
            continue;
        }
        ASSERT_EQ(block.encodedMediaPacketType, kVp8Type);
        const auto media = redWriter_.WriteToEncodedMediaPayload(block, red);
        ASSERT_EQ(media->GetPayloadInfo().GetRtpInfo().type, kVp8Type);
        sentMedia[number] = UnwrapRed(datagram);
        ASSERT_EQ(SerializeRtp(*media), sentMedia[number]);
        // Every fourth packet, and a pair side by side.
        if (mediaIndex % 4 == 1 || mediaIndex == 30 || mediaIndex == 31) {
            dropped.insert(number);
        } else {
            payloads.push_back(media);
        }
        ++mediaIndex;
    }
    ASSERT_GT(protections.size(), 5u);
    const std::set<uint64_t> recoverable = Recoverable(protections, dropped);
    std::set<uint32_t> framesRecovered;
    for (const uint64_t number : recoverable) {
        framesRecovered.insert(ParseRtp(sentMedia.at(number), number).timestamp);
    }
    ASSERT_GE(framesRecovered.size(), 3u) << "losses in several FEC blocks";

    const auto decoder = MakeDecoder();
    std::vector<std::shared_ptr<pipeline::Payload>> out;
    const pipeline::MediaSinkHandler2<FecDecoder::Flow> sink(
        [&out](const std::shared_ptr<pipeline::Payload>& payload) { out.push_back(payload); });
    for (const auto& payload : payloads) {
        decoder->ApplyFilter(payload, sink);
    }
    std::set<uint64_t> recovered;
    size_t passedOn = 0;
    for (const auto& payload : out) {
        const uint64_t number = payload->GetSequenceNumber();
        if (dropped.count(number) == 0) {
            ++passedOn;
            continue;
        }
        SCOPED_TRACE(number);
        EXPECT_TRUE(recovered.insert(number).second) << "recovered once";
        EXPECT_EQ(tavrin::crypto::test::ToHex(SerializeRtp(*payload)), tavrin::crypto::test::ToHex(sentMedia[number]));
    }
    EXPECT_EQ(passedOn, payloads.size());
    EXPECT_EQ(recovered, recoverable);
    std::cout << "GStreamer sent " << sentMedia.size() << " media and " << protections.size() << " FEC packets ("
              << longMasks << " with the 48-bit mask); dropped " << dropped.size() << ", its FEC restores "
              << recoverable.size() << " in " << framesRecovered.size() << " frames; we recovered " << recovered.size()
              << "\n";
}

// A VP8-like stream: a payload descriptor, then bytes; frames of 1 to 20 packets, one timestamp each.
// Kept under some 80 sequence numbers: in longer runs this pipeline's jitter buffer was seen to stop
// passing anything on about 90 numbers in (GStreamer 1.22), whatever the frames.
std::vector<std::vector<FecTestMediaPacket>> MakeFrames() {
    const size_t packetsPerFrame[] = {3, 1, 5, 2, 20, 4, 7, 3, 2, 2};
    std::mt19937 random(29);
    std::vector<std::vector<FecTestMediaPacket>> frames;
    for (size_t frame = 0; frame < sizeof(packetsPerFrame) / sizeof(packetsPerFrame[0]); ++frame) {
        std::vector<FecTestMediaPacket> packets;
        for (size_t index = 0; index < packetsPerFrame[frame]; ++index) {
            FecTestMediaPacket packet;
            packet.timestamp = 0xfffe0000u + static_cast<uint32_t>(frame) * 3000u;
            packet.marker = index + 1 == packetsPerFrame[frame];
            packet.payloadType = kVp8Type;
            packet.payload.resize(20 + random() % 900);
            for (auto& byte : packet.payload) {
                byte = static_cast<uint8_t>(random());
            }
            packet.payload[0] = index == 0 ? 0x10 : 0x00;
            packets.push_back(packet);
        }
        frames.push_back(std::move(packets));
    }
    return frames;
}

TEST_F(FecGstreamerTest, GstreamerRecoversWhatWeProtected) {
    const LoopbackDatagramSocket back;
    const LoopbackDatagramSocket sender;
    uint16_t gstreamerPort = 0;
    {
        const LoopbackDatagramSocket free;
        gstreamerPort = free.GetPort();
    }
    std::ostringstream caps;
    caps << "application/x-rtp,media=video,clock-rate=90000,encoding-name=VP8,payload=96,ssrc=(uint)" << kSsrc;
    tavrin::test::ExternalProcess gstreamer({"env",
                                             "GST_DEBUG=rtpulpfecdec:5",
                                             "GST_DEBUG_NO_COLOR=1",
                                             "gst-launch-1.0",
                                             "udpsrc",
                                             "address=127.0.0.1",
                                             "port=" + std::to_string(gstreamerPort),
                                             "caps=" + caps.str(),
                                             "!",
                                             "rtpreddec",
                                             "pt=116",
                                             "!",
                                             "rtpstorage",
                                             "size-time=1000000000",
                                             "!",
                                             "rtpjitterbuffer",
                                             "do-lost=true",
                                             "latency=200",
                                             "!",
                                             "rtpulpfecdec",
                                             "pt=117",
                                             "!",
                                             "udpsink",
                                             "sync=false",
                                             "host=127.0.0.1",
                                             "port=" + std::to_string(back.GetPort())});

    // Our stream: each frame one FEC block, its FEC packets right behind it; the numbers wrap.
    const auto generator = std::make_shared<FecPayloadSetGenerator>(
        std::make_shared<FecPayloadGenerator>(bufferFactory_), bufferFactory_,
        FecMaskArrayFactory([] { return 2929u; }).CreateFecMaskArray(),
        std::make_shared<FecMessageReader>(std::make_shared<FecHeaderReader>()));
    std::vector<Datagram> stream;
    std::map<uint64_t, Datagram> sentMedia;  // plain VP8, before RED
    std::vector<Protection> protections;
    std::set<uint64_t> dropped;
    std::vector<std::vector<FecTestMediaPacket>> frames = MakeFrames();
    // The last frames carry the stream past what the jitter buffer still holds at its end; they are
    // sent whole and not checked.
    const size_t kCheckedFrames = frames.size() - 2;
    uint64_t next = 65530;
    size_t longMasks = 0;
    for (size_t frame = 0; frame < frames.size(); ++frame) {
        std::vector<std::shared_ptr<pipeline::Payload>> block;
        for (FecTestMediaPacket& packet : frames[frame]) {
            packet.sequenceNumber = next++;
            const auto media = MakeFecTestPayload(packet, kSsrc);
            block.push_back(media);
            if (frame < kCheckedFrames) {
                sentMedia[packet.sequenceNumber] = SerializeRtp(*media);
            }
            const auto red = redWriter_.WriteToRedPayload({kRedType, kVp8Type}, media);
            const Datagram datagram = SerializeRtp(*red);
            ASSERT_EQ(UnwrapRed(datagram), SerializeRtp(*media));
            stream.push_back(datagram);
        }
        // Half as many FEC packets as media packets, each media packet in one of them.
        const uint64_t count = (block.size() + 1) / 2;
        FecPayloadSetGenerator::FecPayloads fec;
        generator->BuildFecPayloads(block, kRedType, kFecType, count, 1, 0, &fec);
        ASSERT_FALSE(fec.empty());
        const size_t blockProtections = protections.size();
        for (const auto& payload : fec) {
            ASSERT_EQ(payload->GetSequenceNumber(), next) << "FEC numbers follow the block";
            ++next;
            const std::vector<uint8_t> data = MediaDataOf(*payload);
            ASSERT_EQ(data.at(0), kFecType);
            protections.push_back(
                ReadProtection(std::vector<uint8_t>(data.begin() + 1, data.end()), payload->GetSequenceNumber()));
            longMasks += protections.back().longMask ? 1 : 0;
            stream.push_back(SerializeRtp(*payload));
        }
        // One packet of every frame, never the first of the stream, which the jitter buffer cannot know
        // to be missing; in the long frames a second one, under another FEC packet.
        if (frame >= kCheckedFrames) {
            continue;
        }
        const uint64_t first = block[(frame + 1) % block.size()]->GetSequenceNumber();
        dropped.insert(first);
        for (size_t index = 12; block.size() > 10 && index < block.size(); ++index) {
            const uint64_t second = block[index]->GetSequenceNumber();
            const bool apart =
                std::none_of(protections.begin() + static_cast<long>(blockProtections), protections.end(),
                             [&](const Protection& protection) {
                                 return protection.numbers.count(first) != 0 && protection.numbers.count(second) != 0;
                             });
            if (apart) {
                dropped.insert(second);
                break;
            }
        }
    }
    ASSERT_GE(dropped.size(), kCheckedFrames + 1);
    EXPECT_GE(longMasks, 1u) << "blocks of more than 16 packets take the 48-bit mask";
    const std::set<uint64_t> recoverable = Recoverable(protections, dropped);
    ASSERT_EQ(recoverable, dropped) << "one loss per FEC packet";

    // The socket is bound once the live pipeline has been set to PAUSED.
    const auto deadline = std::chrono::steady_clock::now() + 8s;
    while (gstreamer.ReadOutput().find("does not need PREROLL") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << gstreamer.ReadOutput();
        ASSERT_EQ(gstreamer.Wait(10ms), -1) << gstreamer.ReadOutput();
    }
    // Paced as a live stream, a frame every 33 ms, so that the storage holds what the jitter buffer
    // declares lost.
    std::vector<Datagram> returned;
    SequenceNumberUnroller sentNumbers;
    const auto start = std::chrono::steady_clock::now();
    const uint32_t firstTimestamp = ParseRtp(stream.front(), 0).timestamp;
    for (const Datagram& datagram : stream) {
        const uint64_t number = sentNumbers.Unroll(SequenceNumberOf(datagram)) - 65536u;
        const uint32_t elapsed = ParseRtp(datagram, number).timestamp - firstTimestamp;
        std::this_thread::sleep_until(start + std::chrono::microseconds(elapsed * 100u / 9u));
        if (dropped.count(number) == 0) {
            sender.SendTo(gstreamerPort, datagram);
        }
        std::this_thread::sleep_for(1ms);
        for (auto packet = back.Receive(0ms); !packet.empty(); packet = back.Receive(0ms)) {
            returned.push_back(std::move(packet));
        }
    }
    // The jitter buffer declares the losses after its latency; rtpulpfecdec then restores them.
    for (auto packet = back.Receive(1s); !packet.empty(); packet = back.Receive(700ms)) {
        returned.push_back(std::move(packet));
    }
    const std::string log = gstreamer.ReadOutput();

    // rtpulpfecdec renumbers what it passes on: compare all but the sequence number.
    const auto withoutNumber = [](Datagram datagram) {
        datagram[2] = datagram[3] = 0;
        return tavrin::crypto::test::ToHex(datagram);
    };
    std::multiset<std::string> came;
    for (const Datagram& datagram : returned) {
        came.insert(withoutNumber(datagram));
    }
    EXPECT_LE(returned.size(), sentMedia.size() + 4);
    for (const auto& entry : sentMedia) {
        SCOPED_TRACE(entry.first);
        EXPECT_EQ(came.count(withoutNumber(entry.second)), 1u);
    }
    size_t logged = 0;
    for (const uint64_t number : dropped) {
        SCOPED_TRACE(number);
        std::ostringstream line;
        line << "Pushing recovered packet ssrc=0x" << std::hex << std::setw(8) << std::setfill('0') << kSsrc << std::dec
             << " seq=" << (number & 0xffff) << " ";
        const bool found = log.find(line.str()) != std::string::npos;
        EXPECT_TRUE(found) << line.str();
        logged += found ? 1 : 0;
    }
    std::cout << "We sent " << sentMedia.size() - dropped.size() << " of " << sentMedia.size() << " media and "
              << protections.size() << " FEC packets (" << longMasks << " with the 48-bit mask); GStreamer "
              << "restored " << logged << " of the " << dropped.size() << " dropped\n";
}

}  // namespace
}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
