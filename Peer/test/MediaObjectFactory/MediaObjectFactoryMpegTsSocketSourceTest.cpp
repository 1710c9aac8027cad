#include "MediaObjectFactoryFixture.h"

#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"
#include "Media/IRenderDevice.h"
#include "Media/MpegTs/MpegTsSocketAudioSourceBuilder.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceAddressProvider.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceBuilder.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceBuilderProvider.h"
#include "Media/MpegTs/MpegTsSocketVideoSourceBuilder.h"
#include "Media/RenderDeviceState.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HexBytes.h"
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

uint16_t FreeUdpPort() {
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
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
    const uint16_t port_ = FreeUdpPort();
    const std::string address_ = "udp://127.0.0.1:" + std::to_string(port_);
    int reader_ = -1;
    std::string pipeText_;
};

// ffmpeg makes libx264 video with a user-data SEI and AAC audio. Sent over UDP to the socket source, the
// video source receives RTP of H.264 with one marked packet per frame ffprobe counts, each frame on its
// own time stamp; the audio source decoded PCM of each AAC frame; the ancillary pipe the SEI message.
TEST_F(MediaObjectFactoryMpegTsSocketSourceTest, RendersTheVideoAudioAndSeiOfAStreamReceivedOnTheSocket) {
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

    const std::string sent = directory_.ReadFile("av.ts");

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
    // Nothing follows the stream: its last frame waits in the depacketizer for the next PES packet and the
    // one before it in the time-stamp rebasing for its successor; of the audio, three frames stay behind.
    const size_t videoHeld = 2;
    const size_t audioHeld = 3;
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] {
            return markedPackets() + videoHeld >= videoFrames && audio->Payloads().size() + audioHeld >= audioFrames;
        },
        std::chrono::seconds(30)))
        << markedPackets() << " of " << videoFrames << " frames, " << audio->Payloads().size() << " of " << audioFrames
        << " audio frames";
    videoSource->GetControls()->Stop();

    // One time stamp per frame, 1/25 s (3600 ticks) apart; audio frames of 1024 samples back to back.
    std::set<uint64_t> frameTimeStamps;
    for (const auto& payload : video->Payloads()) {
        EXPECT_EQ(payload->GetMediaType(), pipeline::MediaType::kRtp);
        frameTimeStamps.insert(payload->GetRtpTimeStamp());
    }
    EXPECT_EQ(markedPackets(), videoFrames - videoHeld);
    ASSERT_EQ(frameTimeStamps.size(), videoFrames - videoHeld);
    EXPECT_EQ(*frameTimeStamps.rbegin() - *frameTimeStamps.begin(), 3600 * (frameTimeStamps.size() - 1));
    const auto decoded = audio->Payloads();
    ASSERT_EQ(decoded.size(), audioFrames - audioHeld);
    for (size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_EQ(decoded[i]->GetMediaType(), pipeline::MediaType::kAudio);
        EXPECT_EQ(decoded[i]->GetRtpTimeStamp(), decoded[0]->GetRtpTimeStamp() + 1024 * i);
    }

    // The pipe's records: the SEI message ffmpeg inserted, read back by coreutils.
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [this] {
            return ReadPipe().find(kSeiText) != std::string::npos || ReadPipe().find("H264_SEI 5") != std::string::npos;
        },
        std::chrono::seconds(10)));
    std::map<std::string, std::set<std::string>> records;
    std::istringstream lines(ReadPipe());
    for (std::string id, length, base64, empty; std::getline(lines, id) && std::getline(lines, length) &&
                                                std::getline(lines, base64) && std::getline(lines, empty);) {
        const auto decoded = tavrin::test::ExternalProcess::Run({"base64", "-d"}, base64);
        records[id].insert(decoded.output);
    }
    ASSERT_EQ(records.count("H264_SEI 5"), 1u) << ReadPipe();
    // h264_metadata writes the text with its terminating NUL.
    EXPECT_EQ(records["H264_SEI 5"].count(FromHex(kSeiUuidHex) + kSeiText + std::string(1, '\0')), 1u);
}

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
