#include "MediaObjectFactoryFixture.h"

#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"
#include "Media/IRenderDevice.h"
#include "Media/MpegTs/MpegTsDemultiplexerToRtpProcessingFilterFactory.h"
#include "Media/MpegTs/MpegTsSocketAudioSourceBuilder.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceAddressProvider.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceBuilder.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceBuilderProvider.h"
#include "Media/MpegTs/MpegTsSocketVideoSourceBuilder.h"
#include "Media/MpegTs/Parsing/Psi/Mpeg2ChecksumCalculator.h"
#include "Media/RenderDeviceState.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/LoopbackPorts.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/WaitUntil.h"

#include "Common/Memory/Buffer.h"
#include "Pipeline/Payload.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace tavrin {
namespace peer {
namespace test {
namespace {

const pipeline::PayloadIdentifier kVideo{1111};
const pipeline::PayloadIdentifier kAudio{2222};
const std::string kSeiUuidHex = "086f3693b7b34f2c965321492feee5b8";
const std::string kSeiText = "tavrin-sei-test";
// A splice_null() cue (SCTE 35 9.3.1) as the section of its one packet.
const std::string kCueHex = "fc301100000000000000fff0000000007a4fbfff";
// Keeps what is rendered to it.
class CollectingRenderDevice final : public media::IRenderDevice {
public:
    explicit CollectingRenderDevice(const std::shared_ptr<media::IRenderDeviceState>& state) : state_(state) {}

    void Render(const std::shared_ptr<pipeline::Payload>& payload) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        payloads_.push_back(payload);
    }
    std::shared_ptr<media::IRenderDeviceState> GetState() const override { return state_; }
    std::shared_ptr<media::IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    std::vector<std::shared_ptr<pipeline::Payload>> Payloads() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return payloads_;
    }

private:
    const std::shared_ptr<media::IRenderDeviceState> state_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<pipeline::Payload>> payloads_;
};

std::string FromHex(const std::string& hex) {
    const auto bytes = crypto::test::FromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

// A PSI packet of the PID carrying the section (table id up to the CRC), its CRC-32/MPEG-2 appended.
std::string SectionPacket(uint16_t pid, const std::string& sectionHex, uint8_t continuityCounter) {
    const std::string section = FromHex(sectionHex);
    auto buffer = memory::BufferFactory().CreateBuffer(section.size(), section.size());
    buffer->CopyDataToBuffer(0, section.data(), section.size());
    const uint32_t crc = media::mpegts::parsing::psi::Mpeg2ChecksumCalculator().CalculateCrc32(buffer);
    std::string packet = {0x47, static_cast<char>(0x40 | (pid >> 8)), static_cast<char>(pid & 0xFF),
                          static_cast<char>(0x10 | (continuityCounter & 0xF)), 0};
    packet += section;
    for (int shift = 24; shift >= 0; shift -= 8) {
        packet.push_back(static_cast<char>(crc >> shift));
    }
    packet.resize(188, static_cast<char>(0xFF));
    return packet;
}

// Whether a socket is bound to the loopback port: a second bind fails.
bool IsBound(uint16_t port) {
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0;
    close(probe);
    return bound;
}

// Whether a socket listens on the loopback port, as the kernel's table says: a probing connection would
// take the one connection a listening ffmpeg accepts.
bool IsListening(uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    std::ostringstream wanted;
    wanted << "0100007F:" << std::uppercase << std::hex;
    wanted.width(4);
    wanted.fill('0');
    wanted << port;
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local == wanted.str() && state == "0A") {
            return true;
        }
    }
    return false;
}

// What ffprobe reads of one stream of the file: its packets' presentation time stamps, in order.
std::vector<uint64_t> ProbedTimeStamps(const std::string& file, const std::string& stream) {
    auto probed = tavrin::test::ExternalProcess::Run(
        {"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "packet=pts", "-of", "csv=p=0", file});
    EXPECT_EQ(probed.exitCode, 0) << probed.errors;
    std::vector<uint64_t> timeStamps;
    std::istringstream lines(probed.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            timeStamps.push_back(std::stoull(line));
        }
    }
    return timeStamps;
}

class MediaObjectFactoryMpegTsSocketSourceTest : public MediaObjectFactoryFixture {
protected:
    MediaObjectFactoryMpegTsSocketSourceTest() {
        EXPECT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
        reader_ = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
        ancillaryDataOptions_ = std::make_shared<const network::AncillaryDataOptions>(
            fifo_, uint64_t{65536}, boost::none, boost::none, boost::none);
        mpegTsAddressProvider_ = std::make_shared<media::mpegts::MpegTsSocketMediaSourceAddressProvider>(address_);
    }
    ~MediaObjectFactoryMpegTsSocketSourceTest() override { close(reader_); }

    // The text the ancillary pipe has carried so far.
    std::string ReadPipe() {
        char chunk[4096];
        for (ssize_t got; (got = read(reader_, chunk, sizeof(chunk))) > 0;) {
            pipeText_.append(chunk, static_cast<size_t>(got));
        }
        return pipeText_;
    }

    tavrin::test::ScratchDirectory directory_{"mpegts-socket"};
    const std::string fifo_ = directory_.File("ancillary");
    const uint16_t port_ = tavrin::test::FreeLoopbackUdpPort();
    const std::string address_ = "udp://127.0.0.1:" + std::to_string(port_);
    int reader_ = -1;
    std::string pipeText_;
};

// ffmpeg makes libx264 video with a user-data SEI and AAC audio; its PMT is replaced by one that adds an
// SCTE-35 stream, which carries a splice_null cue. Sent over UDP to the socket source, the video source
// receives RTP of H.264 with one marked packet per frame ffprobe counts, each frame on its own time
// stamp; the audio source decoded PCM of each AAC frame; the ancillary pipe the SEI message and the cues.
TEST_F(MediaObjectFactoryMpegTsSocketSourceTest, RendersTheVideoAudioSeiAndCuesOfAStreamReceivedOnTheSocket) {
    const std::string ts = directory_.File("av.ts");
    auto made = tavrin::test::ExternalProcess::Run(
        {"ffmpeg",
         "-hide_banner",
         "-loglevel",
         "error",
         "-f",
         "lavfi",
         "-i",
         "testsrc=size=160x120:rate=25",
         "-f",
         "lavfi",
         "-i",
         "sine=frequency=440:sample_rate=48000",
         "-t",
         "1",
         "-c:v",
         "libx264",
         "-bf",
         "0",
         "-bsf:v",
         "h264_metadata=sei_user_data=086f3693-b7b3-4f2c-9653-21492feee5b8+" + kSeiText,
         "-c:a",
         "aac",
         "-pes_payload_size",
         "0",
         "-f",
         "mpegts",
         ts});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    const auto count = [&ts](const std::string& stream) {
        auto probed =
            tavrin::test::ExternalProcess::Run({"ffprobe", "-v", "error", "-select_streams", stream, "-count_packets",
                                                "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", ts});
        EXPECT_EQ(probed.exitCode, 0) << probed.errors;
        return std::stoul(probed.output);
    };
    const size_t videoFrames = count("v");
    const size_t audioFrames = count("a");

    // The PMT of H.264 on 256 and AAC on 257 gains SCTE-35 on 258 with the CUEI registration; a cue follows
    // every PMT.
    const std::string stream = directory_.ReadFile("av.ts");
    std::string sent;
    uint8_t cueCounter = 0;
    size_t cues = 0;
    for (size_t offset = 0; offset < stream.size(); offset += 188) {
        const std::string packet = stream.substr(offset, 188);
        const uint16_t pid = static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | static_cast<uint8_t>(packet[2]));
        if (pid != 0x1000) {
            sent += packet;
        } else {
            sent += SectionPacket(0x1000,
                                  "02b0220001c10000e100f006050443554549"
                                  "1be100f0000fe101f00086e102f000",
                                  static_cast<uint8_t>(packet[3]));
            std::string cue = {0x47, 0x41, 0x02, static_cast<char>(0x10 | (cueCounter++ & 0xF)), 0};
            cue += FromHex(kCueHex);
            cue.resize(188, static_cast<char>(0xFF));
            sent += cue;
            ++cues;
        }
    }

    const auto factory = Build();
    const auto builder = factory->mpegTsSocketMediaSourceBuilderProvider_->GetMpegTsSocketMediaSourceBuilder(address_);
    EXPECT_EQ(builder, factory->mpegTsSocketMediaSourceBuilderProvider_->GetMpegTsSocketMediaSourceBuilder(address_));
    media::mpegts::MpegTsSocketVideoSourceBuilder videoBuilder(factory->mpegTsSocketMediaSourceBuilderProvider_,
                                                               mpegTsAddressProvider_);
    media::mpegts::MpegTsSocketAudioSourceBuilder audioBuilder(factory->mpegTsSocketMediaSourceBuilderProvider_,
                                                               mpegTsAddressProvider_);
    videoBuilder.WithMediaSourceIdentifier(kVideo);
    audioBuilder.WithMediaSourceIdentifier(kAudio);
    const auto videoSource = videoBuilder.BuildMediaSource();
    const auto audioSource = audioBuilder.BuildMediaSource();
    EXPECT_EQ(videoSource->GetControls(), audioSource->GetControls()) << "one head";
    const auto events = common_->eventHandlerFactory_;
    const auto video = std::make_shared<CollectingRenderDevice>(std::make_shared<media::RenderDeviceState>(events));
    const auto audio = std::make_shared<CollectingRenderDevice>(std::make_shared<media::RenderDeviceState>(events));
    videoSource->Attach(video);
    audioSource->Attach(audio);
    videoSource->GetControls()->Start();
    // The worker opens the socket on its own thread; what is sent before is lost.
    ASSERT_TRUE(tavrin::test::WaitUntil([this] { return IsBound(port_); }, std::chrono::seconds(10)));

    const int sender = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Seven packets a datagram, as ffmpeg sends MPEG-TS over UDP; paced so that the loopback keeps all.
    for (size_t offset = 0; offset < sent.size(); offset += 7 * 188) {
        const size_t length = std::min<size_t>(7 * 188, sent.size() - offset);
        ASSERT_EQ(sendto(sender, sent.data() + offset, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)),
                  static_cast<ssize_t>(length));
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    close(sender);

    const auto markedPackets = [&video] {
        size_t marked = 0;
        for (const auto& payload : video->Payloads()) {
            marked += payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame ? 1 : 0;
        }
        return marked;
    };
    // Nothing follows the stream, so its last frames stay in the chains (the depacketizer waits for the next
    // PES packet, the time-stamp rebasing for a successor): of the video one or two, of the audio up to three.
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] { return markedPackets() + 2 >= videoFrames && audio->Payloads().size() + 3 >= audioFrames; },
        std::chrono::seconds(30)))
        << markedPackets() << " of " << videoFrames << " frames, " << audio->Payloads().size() << " of " << audioFrames
        << " audio frames";
    videoSource->GetControls()->Stop();

    // One time stamp per frame, 1/25 s (3600 ticks) apart, from the first frame on; audio frames of 1024
    // samples back to back.
    const auto packets = video->Payloads();
    std::set<uint64_t> frameTimeStamps;
    size_t marked = 0;
    for (const auto& payload : packets) {
        EXPECT_EQ(payload->GetMediaType(), pipeline::MediaType::kRtp);
        frameTimeStamps.insert(payload->GetRtpTimeStamp());
        marked += payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame ? 1 : 0;
    }
    EXPECT_GE(marked + 2, videoFrames);
    EXPECT_LT(marked, videoFrames);
    ASSERT_EQ(frameTimeStamps.size(), marked);
    EXPECT_EQ(*frameTimeStamps.rbegin() - *frameTimeStamps.begin(), 3600 * (frameTimeStamps.size() - 1));
    const auto decoded = audio->Payloads();
    EXPECT_GE(decoded.size() + 3, audioFrames);
    EXPECT_LT(decoded.size(), audioFrames);
    for (size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_EQ(decoded[i]->GetMediaType(), pipeline::MediaType::kAudio);
        EXPECT_EQ(decoded[i]->GetRtpTimeStamp(), decoded[0]->GetRtpTimeStamp() + 1024 * i);
    }

    // The pipe's records, read back by coreutils: the SEI message ffmpeg inserted and every cue.
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [this, cues] {
            const std::string text = ReadPipe();
            size_t seen = 0;
            for (size_t at = text.find("SCTE-35\n"); at != std::string::npos; at = text.find("SCTE-35\n", at + 1)) {
                ++seen;
            }
            return seen >= cues && text.find("H264_SEI 5\n") != std::string::npos;
        },
        std::chrono::seconds(10)));
    std::map<std::string, std::set<std::string>> records;
    std::map<std::string, size_t> recordCounts;
    std::istringstream lines(ReadPipe());
    for (std::string id, length, base64, empty; std::getline(lines, id) && std::getline(lines, length) &&
                                                std::getline(lines, base64) && std::getline(lines, empty);) {
        const auto decoded = tavrin::test::ExternalProcess::Run({"base64", "-d"}, base64);
        records[id].insert(decoded.output);
        ++recordCounts[id];
    }
    ASSERT_EQ(records.count("H264_SEI 5"), 1u) << ReadPipe();
    // h264_metadata writes the text with its terminating NUL.
    EXPECT_EQ(records["H264_SEI 5"].count(FromHex(kSeiUuidHex) + kSeiText + std::string(1, '\0')), 1u);
    // Each cue as its packet holds it: pointer field, section, stuffing.
    EXPECT_EQ(recordCounts["SCTE-35"], cues);
    std::string cue = std::string(1, '\0') + FromHex(kCueHex);
    cue.resize(184, static_cast<char>(0xFF));
    EXPECT_EQ(records["SCTE-35"], std::set<std::string>({cue}));
}

// ffmpeg serves a file of libx264 video and AAC audio on TCP in real time; the socket source connects to
// it as a client and reads until ffmpeg closes. TCP loses nothing, so the video frames are ffprobe's
// frames on its time stamps and the audio frames ffprobe's, 1024 samples apart; ffmpeg's close ends the
// stream, which flushes the chains, reaches the devices and stops the head.
TEST_F(MediaObjectFactoryMpegTsSocketSourceTest, RendersTheStreamOfATcpServerAsFfprobeReadsIt) {
    const std::string ts = directory_.File("tcp.ts");
    auto made = tavrin::test::ExternalProcess::Run({"ffmpeg",
                                                    "-hide_banner",
                                                    "-loglevel",
                                                    "error",
                                                    "-f",
                                                    "lavfi",
                                                    "-i",
                                                    "testsrc=size=160x120:rate=25",
                                                    "-f",
                                                    "lavfi",
                                                    "-i",
                                                    "sine=frequency=440:sample_rate=48000",
                                                    "-t",
                                                    "2",
                                                    "-c:v",
                                                    "libx264",
                                                    "-bf",
                                                    "0",
                                                    "-c:a",
                                                    "aac",
                                                    "-pes_payload_size",
                                                    "0",
                                                    "-f",
                                                    "mpegts",
                                                    ts});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    const std::vector<uint64_t> videoTimeStamps = ProbedTimeStamps(ts, "v");
    const size_t audioFrames = ProbedTimeStamps(ts, "a").size();
    ASSERT_GT(videoTimeStamps.size(), 40u);
    ASSERT_GT(audioFrames, 80u);

    const uint16_t port = tavrin::test::FreeLoopbackTcpPort();
    const std::string address = "tcp://127.0.0.1:" + std::to_string(port);
    tavrin::test::ExternalProcess server({"ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-i", ts, "-c", "copy",
                                          "-pes_payload_size", "0", "-f", "mpegts", address + "?listen=1"});
    ASSERT_TRUE(tavrin::test::WaitUntil([port] { return IsListening(port); }, std::chrono::seconds(10)))
        << server.ReadOutput();

    // The chains render into the tails of the configured address.
    mpegTsAddressProvider_ = std::make_shared<media::mpegts::MpegTsSocketMediaSourceAddressProvider>(address);
    const auto factory = Build();
    media::mpegts::MpegTsSocketVideoSourceBuilder videoBuilder(factory->mpegTsSocketMediaSourceBuilderProvider_,
                                                               mpegTsAddressProvider_);
    media::mpegts::MpegTsSocketAudioSourceBuilder audioBuilder(factory->mpegTsSocketMediaSourceBuilderProvider_,
                                                               mpegTsAddressProvider_);
    videoBuilder.WithMediaSourceIdentifier(kVideo);
    audioBuilder.WithMediaSourceIdentifier(kAudio);
    const auto videoSource = videoBuilder.BuildMediaSource();
    const auto audioSource = audioBuilder.BuildMediaSource();
    const auto events = common_->eventHandlerFactory_;
    const auto video = std::make_shared<CollectingRenderDevice>(std::make_shared<media::RenderDeviceState>(events));
    const auto audio = std::make_shared<CollectingRenderDevice>(std::make_shared<media::RenderDeviceState>(events));
    videoSource->Attach(video);
    audioSource->Attach(audio);
    tavrin::test::CapturingLogSink log;
    videoSource->GetControls()->Start();

    EXPECT_EQ(server.Wait(std::chrono::seconds(30)), 0) << server.ReadOutput();
    EXPECT_TRUE(
        tavrin::test::WaitUntil([&log] { return log.Contains("Stopping headMediaSource"); }, std::chrono::seconds(30)))
        << "the server's close ends the stream";
    const auto markedPackets = [&video] {
        size_t marked = 0;
        for (const auto& payload : video->Payloads()) {
            marked += payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame ? 1 : 0;
        }
        return marked;
    };
    const auto videoControls = [&video] {
        size_t controls = 0;
        for (const auto& payload : video->Payloads()) {
            controls += payload->GetMediaType() == pipeline::MediaType::kControl ? 1 : 0;
        }
        return controls;
    };
    // The end of the stream follows the last frames through the chain: stopping before it arrives would
    // race with it.
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] {
            return markedPackets() + 2 >= videoTimeStamps.size() && audio->Payloads().size() + 3 >= audioFrames &&
                   videoControls() >= 2;
        },
        std::chrono::seconds(30)))
        << markedPackets() << " of " << videoTimeStamps.size() << " frames, " << audio->Payloads().size() << " of "
        << audioFrames << " audio frames, " << videoControls() << " video controls";
    videoSource->GetControls()->Stop();

    // Frame n carries ffprobe's time stamp of frame n, counted from the first frame.
    std::vector<uint64_t> frameTimeStamps;
    size_t controls = 0;
    for (const auto& payload : video->Payloads()) {
        if (payload->GetMediaType() == pipeline::MediaType::kControl) {
            ++controls;
            continue;
        }
        EXPECT_EQ(payload->GetMediaType(), pipeline::MediaType::kRtp);
        if (frameTimeStamps.empty() || frameTimeStamps.back() != payload->GetRtpTimeStamp()) {
            frameTimeStamps.push_back(payload->GetRtpTimeStamp());
        }
    }
    EXPECT_EQ(controls, 2u) << "the end of the stream reaches the device";
    ASSERT_GE(frameTimeStamps.size() + 2, videoTimeStamps.size());
    ASSERT_LE(frameTimeStamps.size(), videoTimeStamps.size());
    for (size_t i = 0; i < frameTimeStamps.size(); ++i) {
        EXPECT_EQ(frameTimeStamps[i] - frameTimeStamps[0], videoTimeStamps[i] - videoTimeStamps[0]) << "frame " << i;
    }
    EXPECT_EQ(markedPackets(), frameTimeStamps.size()) << "one marked packet a frame";
    std::vector<std::shared_ptr<pipeline::Payload>> decoded;
    for (const auto& payload : audio->Payloads()) {
        if (payload->GetMediaType() != pipeline::MediaType::kControl) {
            decoded.push_back(payload);
        }
    }
    // Every frame ffprobe reads is decoded, 1024 samples after the one before.
    ASSERT_EQ(decoded.size(), audioFrames);
    for (size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_EQ(decoded[i]->GetMediaType(), pipeline::MediaType::kAudio);
        EXPECT_EQ(decoded[i]->GetRtpTimeStamp() - decoded[0]->GetRtpTimeStamp(), 1024 * i) << "frame " << i;
    }
}

// The chain of each elementary stream, by media type alone: H.264 video becomes RTP, everything else
// goes through the AAC decoder, the Nielsen extractor only when its tags are configured.
TEST_F(MediaObjectFactoryMpegTsSocketSourceTest, EachStreamGetsTheChainOfItsMediaType) {
    using Options = network::AncillaryDataOptions;
    auto tags = std::make_shared<Options::NielsenInfoTags>();
    tags->distributorId = "distributor";
    struct Case {
        const char* name;
        pipeline::MediaType mediaType;
        pipeline::MediaProtocol protocol;
        bool nielsen;
        std::vector<std::string> filters;
    };
    const std::vector<std::string> audioChain = {"DepacketizerFilter[", "RtpTimestampsRebasingFilter",
                                                 "AacAudioDecoder", "OpusSampleRateCompatibilityCheckFilter",
                                                 "GenericFilter[MPEG-TS payloads rendering]"};
    std::vector<std::string> nielsenChain = audioChain;
    nielsenChain.insert(nielsenChain.end() - 1, "AudioNielsenID3TagsExtractorFilter");
    const std::vector<Case> cases = {
        {"H.264 video",
         pipeline::MediaType::kVideo,
         pipeline::MediaProtocol::kMp2t,
         false,
         {"DepacketizerFilter[", "RtpTimestampsRebasingFilter", "H264AnnexBDepackagerFilter",
          "VideoInfoGeneratingFilter", "VideoDiscontinuitiesHealingFilter", "H264NalUnitTypeFilter",
          "H264TimestampsContinuityLoggingFilter", "H264SupplementalEnhancementInformationExtractionFilter",
          "H264PayloadFragmentizer", "RtpEncoderFilter", "GenericFilter[MPEG-TS payloads rendering]"}},
        {"AAC audio", pipeline::MediaType::kAudio, pipeline::MediaProtocol::kMp4aLatm, false, audioChain},
        {"opus audio: the protocol is not looked at", pipeline::MediaType::kAudio, pipeline::MediaProtocol::kOpus,
         false, audioChain},
        {"ad markers get the audio chain", pipeline::MediaType::kAdMarker, pipeline::MediaProtocol::kMp2t, false,
         audioChain},
        {"audio with Nielsen tags", pipeline::MediaType::kAudio, pipeline::MediaProtocol::kMp4aLatm, true,
         nielsenChain},
    };
    for (const auto& c : cases) {
        ancillaryDataOptions_ = std::make_shared<const Options>(
            std::string("pipe"), boost::none,
            c.nielsen ? boost::optional<std::shared_ptr<Options::NielsenInfoTags>>(tags) : boost::none, boost::none,
            boost::none);
        const auto factory = Build();
        const auto builder =
            factory->mpegTsSocketMediaSourceBuilderProvider_->GetMpegTsSocketMediaSourceBuilder(address_);
        const auto chain =
            builder->GetDemultiplexerFilterFactory()->CreateBuilder()->Create(kVideo, c.mediaType, c.protocol);
        std::ostringstream printed;
        chain->Print(&printed);
        const std::string text = printed.str();
        size_t at = 0;
        size_t found = 0;
        for (const auto& name : c.filters) {
            at = text.find(name, at);
            if (at == std::string::npos) {
                break;
            }
            ++found;
        }
        EXPECT_EQ(found, c.filters.size()) << c.name << ": " << text;
        const size_t rendering = text.find("GenericFilter[MPEG-TS payloads rendering]");
        EXPECT_EQ(text.find("RtpEncoder") != std::string::npos, c.mediaType == pipeline::MediaType::kVideo) << c.name;
        EXPECT_EQ(text.find("AudioNielsenID3TagsExtractorFilter") != std::string::npos, c.nielsen) << c.name;
        EXPECT_NE(rendering, std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
