#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FailureOf.h"
#include "CommonTest/ScratchDirectory.h"

#include "Common/Environment/ProcessUtilities.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Media/IUriAudioSourceReader.h"
#include "Media/IUriVideoSourceReader.h"
#include "Media/UriMediaSourceReader.h"
#include "Media/UriMediaSourceReaderFactory.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using pipeline::control::ControlPayloadType;
using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const Payload& payload) {
    const auto& data = payload.GetMediaData();
    Bytes bytes(data->GetSize());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = data->GetUInt8(i);
    }
    return bytes;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

bool IsControl(const Payload& payload, ControlPayloadType type) {
    return payload.GetMediaType() == MediaType::kControl &&
           payload.GetPayloadInfo().GetControlInfo().GetControlPayloadType() == type;
}

class UriMediaSourceReaderTest : public testing::Test {
protected:
    // Everything one source read until its end of stream.
    struct Track {
        std::vector<std::shared_ptr<Payload>> payloads;
        std::shared_ptr<Payload> endOfStream;
    };

    void Make(const std::string& uri,
              const std::function<void(UriMediaSourceCommandLineOptions::Options*)>& change = {}) {
        auto options = std::make_shared<UriMediaSourceCommandLineOptions::Options>();
        MediaUri::TryCreateMediaUri(uri, &options->uri);
        options->prerollDelay = std::chrono::milliseconds(0);
        if (change) {
            change(options.get());
        }
        video_ = factory_.GetVideoSourceReader(options, pipeline::PayloadIdentifier(7), {640, 480},
                                               pipeline::FramesPerSecond::from_value(30));
        audio_ = factory_.GetAudioSourceReader(
            options, pipeline::PayloadIdentifier(8), pipeline::audio::AudioChannels::kStereo,
            pipeline::FramesPerSecond::from_value(48000), pipeline::FramesPerSecond::from_value(50));
    }

    // Reads both tracks on their own threads until each ends.
    void ReadToTheEnd(Track* video, Track* audio) {
        auto read = [](const std::function<std::shared_ptr<Payload>()>& next, Track* track) {
            for (int i = 0; i < 100000 && !track->endOfStream; ++i) {
                auto payload = next();
                if (IsControl(*payload, ControlPayloadType::kEndOfStream)) {
                    track->endOfStream = payload;
                } else {
                    track->payloads.push_back(payload);
                }
            }
        };
        std::thread videoThread(
            read, [this] { return video_->ReadVideo(); }, video);
        std::thread audioThread(
            read, [this] { return audio_->ReadAudio(); }, audio);
        videoThread.join();
        audioThread.join();
    }

    // A file that ffmpeg makes: one second of test pattern at 25 fps and a 440 Hz tone.
    std::string MakeFile(const std::string& name, const std::vector<std::string>& codecs, bool withVideo = true,
                         bool withAudio = true) {
        const std::string path = folder_.File(name);
        std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-loglevel", "error"};
        if (withVideo) {
            command.insert(command.end(), {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25"});
        }
        if (withAudio) {
            command.insert(command.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"});
        }
        command.insert(command.end(), codecs.begin(), codecs.end());
        command.insert(command.end(), {"-t", "1", "-y", path});
        EXPECT_EQ(tavrin::test::ExternalProcess::Run(command).exitCode, 0);
        return path;
    }

    // ffmpeg's own decode of the file into the raw format the reader asks for.
    Bytes Reference(const std::string& path, const std::vector<std::string>& output) {
        const std::string raw = folder_.File("reference.raw");
        std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", path};
        command.insert(command.end(), output.begin(), output.end());
        command.insert(command.end(), {"-y", raw});
        EXPECT_EQ(tavrin::test::ExternalProcess::Run(command).exitCode, 0);
        return ReadFile(raw);
    }

    tavrin::test::ScratchDirectory folder_;
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("UriReaderTest", boost::none, false);
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<environment::TimeProvider> clock_ = std::make_shared<environment::TimeProvider>();
    UriMediaSourceReaderFactory factory_{std::make_shared<pipeline::PayloadFactory>(),
                                         std::make_shared<pipeline::ControlPacketFactory>(
                                             buffers_, std::make_shared<pipeline::PayloadFactory>(), clock_),
                                         buffers_,
                                         clock_,
                                         std::make_shared<const environment::ProcessUtilities>(),
                                         logger_};
    std::shared_ptr<IUriVideoSourceReader> video_;
    std::shared_ptr<IUriAudioSourceReader> audio_;
};

TEST_F(UriMediaSourceReaderTest, AFileIsReadWholeAsFfmpegDecodesIt) {
    const std::string path = MakeFile("it's a $(file).mp4", {"-c:v", "libx264", "-c:a", "aac"});
    Make("file://" + path);
    EXPECT_EQ(static_cast<const void*>(video_.get()) != nullptr, true);
    EXPECT_EQ(dynamic_cast<UriMediaSourceReader*>(video_.get()), dynamic_cast<UriMediaSourceReader*>(audio_.get()));
    Track video;
    Track audio;
    ReadToTheEnd(&video, &audio);

    ASSERT_FALSE(video.payloads.empty());
    // The frame rate first, then the frames numbered from 0, 40 ms apart.
    ASSERT_TRUE(IsControl(*video.payloads.front(), ControlPayloadType::kSetFramesPerSecond));
    EXPECT_EQ(video.payloads.front()->GetPayloadInfo().GetControlInfo().GetUint64Value(), 25u);
    const Bytes expectedVideo =
        Reference(path, {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "320x240", "-r", "25/1"});
    const size_t frameSize = 320 * 240 * 3 / 2;
    // The first track to meet the end stops both, so the other may lose its last frames.
    ASSERT_LE(video.payloads.size() - 1, expectedVideo.size() / frameSize);
    ASSERT_GE(video.payloads.size() - 1, expectedVideo.size() / frameSize - 3);
    for (size_t i = 1; i < video.payloads.size(); ++i) {
        const auto& frame = *video.payloads[i];
        ASSERT_EQ(frame.GetSequenceNumber(), i - 1);
        EXPECT_EQ(frame.GetTimeStamp() - video.payloads[1]->GetTimeStamp(), std::chrono::microseconds(40000 * (i - 1)));
        EXPECT_EQ(frame.GetPayloadIdentifier().GetValue(), 7u);
        EXPECT_EQ(frame.GetMediaProtocol(), pipeline::MediaProtocol::kI420);
        const Bytes bytes = BytesOf(frame);
        ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), expectedVideo.begin() + (i - 1) * frameSize))
            << "frame " << i - 1;
    }
    const std::string videoEnd = video.endOfStream->GetPayloadInfo().GetControlInfo().GetCStringValue();
    EXPECT_TRUE(videoEnd == "End of File" || videoEnd == "Ok") << videoEnd;
    EXPECT_EQ(video.endOfStream->GetPayloadIdentifier().GetValue(), 7u);

    // Mono 48 kHz in 20-ms frames, whatever channel count the source asked for.
    const Bytes expectedAudio =
        Reference(path, {"-f", "s16le", "-ac", "1", "-ar", "48000", "-af", "aresample=async=1:first_pts=0"});
    ASSERT_FALSE(audio.payloads.empty());
    Bytes audioBytes;
    for (size_t i = 0; i < audio.payloads.size(); ++i) {
        EXPECT_EQ(audio.payloads[i]->GetRtpTimeStamp(), 960u * i);
        const Bytes bytes = BytesOf(*audio.payloads[i]);
        ASSERT_EQ(bytes.size(), 1920u);
        audioBytes.insert(audioBytes.end(), bytes.begin(), bytes.end());
    }
    // Whole frames of the decoded audio, exactly, up to the end of either track.
    ASSERT_LE(audioBytes.size(), expectedAudio.size());
    EXPECT_TRUE(std::equal(audioBytes.begin(), audioBytes.end(), expectedAudio.begin()));
    EXPECT_GE(audioBytes.size() + 5 * 1920, expectedAudio.size());
    EXPECT_NE(audio.endOfStream, nullptr);

    // After its end, a track gives black frames at once.
    const auto black = video_->ReadVideo();
    ASSERT_EQ(black->GetMediaType(), MediaType::kVideo);
    const Bytes blackBytes = BytesOf(*black);
    EXPECT_EQ(blackBytes.front(), 16);
    EXPECT_EQ(blackBytes.back(), 128);
    EXPECT_TRUE(log_.Contains("Starting ffmpeg: [ffmpeg -loglevel quiet -analyzeduration 50M -i '"));
}

TEST_F(UriMediaSourceReaderTest, AnAudioOnlyFileGivesBlackFramesAlongsideItsAudio) {
    const std::string path = MakeFile("audio.ts", {"-c:a", "mp2"}, false, true);
    Make("file://" + path);
    Track video;
    Track audio;
    ReadToTheEnd(&video, &audio);
    EXPECT_TRUE(log_.Contains("Detected streams: video: [0], audio: [1]"));
    ASSERT_GT(video.payloads.size(), 1u);
    // The source builder's size stays: 640x480.
    EXPECT_EQ(BytesOf(*video.payloads[1]).size(), 640u * 480u * 3u / 2u);
    EXPECT_GT(audio.payloads.size(), 40u);
    EXPECT_STREQ(audio.endOfStream->GetPayloadInfo().GetControlInfo().GetCStringValue(), "End of File");
}

TEST_F(UriMediaSourceReaderTest, AnInputThatCannotBeProbedEndsBothTracks) {
    Make("file://" + folder_.File("missing.mp4"), [](UriMediaSourceCommandLineOptions::Options* o) { o->retry = 0; });
    EXPECT_TRUE(IsControl(*video_->ReadVideo(), ControlPayloadType::kSetFramesPerSecond));
    const auto videoEnd = video_->ReadVideo();
    ASSERT_TRUE(IsControl(*videoEnd, ControlPayloadType::kEndOfStream));
    EXPECT_STREQ(videoEnd->GetPayloadInfo().GetControlInfo().GetCStringValue(), "Ok");
    EXPECT_TRUE(IsControl(*audio_->ReadAudio(), ControlPayloadType::kEndOfStream));
    EXPECT_TRUE(log_.Contains("Failed to detect streams on last try: [1]"));
    EXPECT_EQ(audio_->ReadAudio()->GetMediaType(), MediaType::kAudio);
}

TEST_F(UriMediaSourceReaderTest, AHostileTemporaryFolderNameInjectsNothing) {
    const std::string marker = folder_.File("injected");
    const std::string hostile = folder_.File("a'b $(touch " + marker + ") `touch " + marker + "` c");
    ASSERT_EQ(tavrin::test::ExternalProcess::Run({"mkdir", "-p", hostile}).exitCode, 0);
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("TMPDIR", hostile.c_str(), 1);
    const std::string path = MakeFile("short.mkv", {"-c:v", "libvpx", "-c:a", "libopus"});
    Make("file://" + path);
    previous != nullptr ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");

    const auto* reader = dynamic_cast<UriMediaSourceReader*>(video_.get());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetVideoPipePath().rfind(hostile + "/TAVRIN_", 0), 0u) << reader->GetVideoPipePath();
    const std::string folder = reader->GetPipeFolder();
    Track video;
    Track audio;
    ReadToTheEnd(&video, &audio);
    EXPECT_GT(video.payloads.size(), 20u);
    EXPECT_FALSE(std::ifstream(marker).good());
    video_.reset();
    audio_.reset();
    // The reader's private folder goes with it.
    EXPECT_NE(::access(folder.c_str(), F_OK), 0);
}

TEST_F(UriMediaSourceReaderTest, OneReaderPerUriTextWhileASourceHoldsIt) {
    const std::string path = MakeFile("one.mp4", {"-c:v", "libx264", "-c:a", "aac"});
    Make("file://" + path);
    auto first = video_;
    Make("file://" + path);
    EXPECT_EQ(first, video_);
    auto options = std::make_shared<UriMediaSourceCommandLineOptions::Options>();
    EXPECT_THAT(tavrin::test::FailureOf([&] {
                    factory_.GetVideoSourceReader(options, pipeline::PayloadIdentifier(1), {1, 1},
                                                  pipeline::FramesPerSecond::from_value(1));
                }),
                testing::EndsWith("Uri is not set"));
    first.reset();
    video_.reset();
    audio_.reset();
    Make("file://" + path);
    EXPECT_NE(video_.get(), nullptr);
}

// Serves the file's bytes to every connection on a loopback port.
class FileServer {
public:
    explicit FileServer(Bytes bytes) : bytes_(std::move(bytes)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        socklen_t length = sizeof(address);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        EXPECT_EQ(::listen(listener_, 4), 0);
        thread_ = std::thread([this] {
            for (;;) {
                const int connection = ::accept(listener_, nullptr, nullptr);
                if (connection < 0) {
                    return;
                }
                ++connections_;
                for (size_t sent = 0; sent < bytes_.size();) {
                    const ssize_t step = ::send(connection, bytes_.data() + sent, bytes_.size() - sent, MSG_NOSIGNAL);
                    if (step <= 0) {
                        break;
                    }
                    sent += static_cast<size_t>(step);
                }
                ::close(connection);
            }
        });
    }
    ~FileServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    uint16_t GetPort() const { return port_; }
    int GetConnections() const { return connections_.load(); }

private:
    const Bytes bytes_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<int> connections_{0};
    std::thread thread_;
};

TEST_F(UriMediaSourceReaderTest, MpegTsOverTcpComesThroughOurStreamReader) {
    const std::string path = MakeFile("served.ts", {"-c:v", "mpeg2video", "-q:v", "2", "-c:a", "mp2"});
    FileServer server(ReadFile(path));
    const char* previous = std::getenv("PATH");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("PATH", (std::string(TAVRIN_TOOLS_DIR) + ":" + saved).c_str(), 1);
    Make("mpegtstcp://127.0.0.1:" + std::to_string(server.GetPort()));
    Track video;
    Track audio;
    ReadToTheEnd(&video, &audio);
    ::setenv("PATH", saved.c_str(), 1);

    // One connection for the probe, one for the decoder.
    EXPECT_EQ(server.GetConnections(), 2);
    const Bytes expected = Reference(path, {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "320x240", "-r", "25/1"});
    const size_t frameSize = 320 * 240 * 3 / 2;
    ASSERT_GE(video.payloads.size(), 20u);
    for (size_t i = 1; i < video.payloads.size(); ++i) {
        const Bytes bytes = BytesOf(*video.payloads[i]);
        ASSERT_EQ(bytes.size(), frameSize);
        ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin() + (i - 1) * frameSize)) << i - 1;
    }
    EXPECT_TRUE(log_.Contains("MpegTsTcpStreamReaderExe --host '127.0.0.1' --port "));
}

}  // namespace
}  // namespace media
}  // namespace tavrin
