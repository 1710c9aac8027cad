/*
 * Runs the URI media reader against real ffmpeg and ffprobe processes on media generated for each
 * test. One reader object serves a video and an audio track from a single decoder through two
 * pipes, so the tracks are mostly read on two threads, and when one ends or is stopped the other
 * ends too. What comes out is compared byte for byte with a separate ffmpeg decode of the same
 * input. Other tests cover timeouts, drift between the tracks, missing programs and the release of
 * processes and folders. The last ones drive whole media sources, whose options must be set in the
 * provider before the builders are made.
 */
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FailureOf.h"
#include "CommonTest/LoopbackPorts.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include "Common/Environment/ProcessUtilities.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Media/Audio/UriAudioSourceBuilder.h"
#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"
#include "Media/IRenderDevice.h"
#include "Media/IUriAudioSourceReader.h"
#include "Media/IUriVideoSourceReader.h"
#include "Media/MediaStatus.h"
#include "Media/UriMediaSourceOptionsProvider.h"
#include "Media/UriMediaSourceReader.h"
#include "Media/UriMediaSourceReaderFactory.h"
#include "Media/Video/UriVideoSourceBuilder.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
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

// Copies the media data out through the buffer's byte accessor, so that it can be compared with a
// reference held in a vector.
Bytes BytesOf(const Payload& payload) {
    const auto& data = payload.GetMediaData();
    Bytes bytes(data->GetSize());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = data->GetUInt8(i);
    }
    return bytes;
}

// Reads in binary mode. A file that cannot be opened gives an empty result, which the callers
// notice by its size.
Bytes ReadFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The media type is tested first, so control information is asked only of a control payload.
bool IsControl(const Payload& payload, ControlPayloadType type) {
    return payload.GetMediaType() == MediaType::kControl &&
           payload.GetPayloadInfo().GetControlInfo().GetControlPayloadType() == type;
}

// Returns the reason an end of stream carries. The tests meet "End of File" and "Timeout" on the
// track that ran into them, and "Ok" on a track that was ended along with the other.
std::string EndStatus(const Payload& payload) {
    EXPECT_TRUE(IsControl(payload, ControlPayloadType::kEndOfStream));
    return payload.GetPayloadInfo().GetControlInfo().GetCStringValue();
}

// The real steady clock, moved on by the test when it wants time to pass at once.
class ShiftedClock : public environment::TimeProvider {
public:
    SteadyClockTimePoint GetSteadyClockTimePoint() const override {
        return TimeProvider::GetSteadyClockTimePoint() + std::chrono::microseconds(offset_.load());
    }
    // Steps add up and stay in force for the life of the clock. The clock itself keeps running in
    // between.
    void Advance(std::chrono::seconds step) { offset_ += std::chrono::microseconds(step).count(); }

private:
    // Atomic because the test moves the clock while reader threads may be asking for the time.
    std::atomic<int64_t> offset_{0};
};

// The child of this process running the named program, or 0.
pid_t FindChild(const std::string& name) {
    // On Linux each process has a folder in /proc named after its id, whose stat file begins with
    // the id, the program name in parentheses, the state and the parent's id.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        // Skips entries that are no process and processes that ended during the scan.
        if (!std::getline(stat, text)) {
            continue;
        }
        const size_t open = text.find('(');
        // The name itself may contain parentheses, so the last one closes it. In "1234 (ffmpeg) S
        // 1200" the parentheses are at 5 and 12, which leaves the six characters of the name
        // between them.
        const size_t close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos ||
            text.substr(open + 1, close - open - 1) != name) {
            continue;
        }
        // Goes past the closing parenthesis and the space after it, to the state letter and the
        // parent's id.
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        // Accepts direct children only, so an ffmpeg that something else on the machine runs is
        // not taken for the test's decoder.
        if (parent == ::getpid()) {
            return static_cast<pid_t>(std::stol(entry.path().filename().string()));
        }
    }
    return 0;
}

// Holds the services that a reader needs and the two track interfaces under test. The readers are
// declared last and so are destroyed first, while the factory, the clock, the log and the scratch
// folder still exist.
class UriMediaSourceReaderTest : public testing::Test {
protected:
    // For tests that leave the audio track unread while they read video: at 8 kHz the whole audio of a
    // small file fits in its pipe, so ffmpeg never stops writing video on a full audio pipe. At 48 kHz
    // it may run as little as 160 ms of video ahead of the audio it wrote, depending on the load.
    static constexpr uint64_t kSmallAudioRate = 8000;

    // Everything one source read until its end of stream.
    struct Track {
        // Everything before the end, control packets included. For video the first entry is the
        // frame rate announcement, so frame n is at index n + 1.
        std::vector<std::shared_ptr<Payload>> payloads;
        // Null until the end of stream arrives; the reading loop stops on it.
        std::shared_ptr<Payload> endOfStream;
    };

    // Obtains the video and the audio side of the reader for this URI. As long as something holds
    // the reader of a URI, the factory returns that same reader, so a test that wants a fresh one
    // for the same file must first reset both members.
    void Make(const std::string& uri,
              const std::function<void(UriMediaSourceCommandLineOptions::Options*)>& change = {},
              uint64_t audioSampleRate = 48000) {
        auto options = std::make_shared<UriMediaSourceCommandLineOptions::Options>();
        MediaUri::TryCreateMediaUri(uri, &options->uri);
        // Set before the change runs, so a test can still choose a delay of its own.
        options->prerollDelay = std::chrono::milliseconds(0);
        if (change) {
            change(options.get());
        }
        // Size and rate are what the source asks for. A file with a video track brings its own,
        // and only without one do the black frames have 640x480.
        video_ = factory_.GetVideoSourceReader(options, pipeline::PayloadIdentifier(7), {640, 480},
                                               pipeline::FramesPerSecond::from_value(30));
        // 48000 samples per second at 50 frames per second make 960 samples a frame, or 1920 bytes
        // of 16-bit mono. The stereo asked for here does not change that.
        audio_ = factory_.GetAudioSourceReader(
            options, pipeline::PayloadIdentifier(8), pipeline::audio::AudioChannels::kStereo,
            pipeline::FramesPerSecond::from_value(audioSampleRate), pipeline::FramesPerSecond::from_value(50));
    }

    // Reads both tracks on their own threads until each ends.
    void ReadToTheEnd(Track* video, Track* audio) {
        // Stops at the first end of stream, because a track goes on giving frames after it. The
        // limit of 100000 reads keeps a track that never ends from holding up the run; its end of
        // stream then stays null.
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
        // The decoder fills both pipes from one process. Reading one track to its end before the
        // other would leave it blocked on the full pipe of the unread track.
        std::thread videoThread(
            read, [this] { return video_->ReadVideo(); }, video);
        std::thread audioThread(
            read, [this] { return audio_->ReadAudio(); }, audio);
        // Both threads write into tracks owned by the caller, so they must be finished before this
        // returns.
        videoThread.join();
        audioThread.join();
    }

    // The reader's log, to tell a failing run from its cause.
    void TearDown() override {
        if (HasFailure()) {
            for (const auto& line : log_.Lines()) {
                std::cerr << "log: " << line.message << "\n";
            }
        }
    }

    // The announcement, then the first frame of each track, read together as the start requires.
    void StartBoth() {
        // The announcement comes without the audio track being read. The assertion leaves the
        // method before the thread exists, so no unjoined thread can be left behind.
        ASSERT_TRUE(IsControl(*video_->ReadVideo(), ControlPayloadType::kSetFramesPerSecond));
        std::thread audioThread([this] { EXPECT_EQ(audio_->ReadAudio()->GetSequenceNumber(), 0u); });
        EXPECT_EQ(video_->ReadVideo()->GetSequenceNumber(), 0u);
        audioThread.join();
    }

    size_t CountLines(const std::string& prefix) const {
        size_t count = 0;
        // Searching backwards from position 0 can match only at the start of the message, which
        // makes this a test for the prefix.
        for (const auto& line : log_.Lines()) {
            count += line.message.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }

    // A file that ffmpeg makes: seconds of test pattern at 25 fps and a 440 Hz tone.
    std::string MakeFile(const std::string& name, const std::vector<std::string>& codecs, bool withVideo = true,
                         bool withAudio = true, int seconds = 1, const std::string& size = "320x240") {
        const std::string path = folder_.File(name);
        // The command is a list of arguments, so file names with quotes, spaces or dollar signs
        // need no quoting here.
        std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-loglevel", "error"};
        if (withVideo) {
            command.insert(command.end(), {"-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=25"});
        }
        if (withAudio) {
            command.insert(command.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"});
        }
        // The codec options follow both inputs, so ffmpeg applies them to the output file.
        command.insert(command.end(), codecs.begin(), codecs.end());
        // Both generators run without end. Placed after the inputs, the duration limits the output
        // and so ends the run.
        command.insert(command.end(), {"-t", std::to_string(seconds), "-y", path});
        EXPECT_EQ(tavrin::test::ExternalProcess::Run(command).exitCode, 0);
        return path;
    }

    // Small frames, finely interleaved: either track can run a few hundred milliseconds ahead of
    // the other before the decoder blocks on the pipe of the one left behind.
    std::string MakeSmallTransportStream(const std::string& name, int seconds = 2) {
        // A 64x48 frame in yuv420p takes 64 * 48 * 3 / 2 = 4608 bytes, so a Linux pipe of the
        // default 65536 bytes holds 14 of them, or 560 ms at 25 fps. A 320x240 frame of 115200
        // bytes would not fit even once.
        return MakeFile(name, {"-c:v", "mpeg2video", "-c:a", "mp2", "-muxdelay", "0.05"}, true, true, seconds, "64x48");
    }

    // ffmpeg's own decode of the file into the raw format the reader asks for.
    Bytes Reference(const std::string& path, const std::vector<std::string>& output) {
        // Every call overwrites the same file, which is why the content is returned and not the
        // path.
        const std::string raw = folder_.File("reference.raw");
        std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", path};
        command.insert(command.end(), output.begin(), output.end());
        command.insert(command.end(), {"-y", raw});
        EXPECT_EQ(tavrin::test::ExternalProcess::Run(command).exitCode, 0);
        return ReadFile(raw);
    }

    // Declared first and so removed last, after the readers that may still have files of it open.
    tavrin::test::ScratchDirectory folder_;
    // Ahead of the logger, so that it captures from the logger's first message on.
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("UriReaderTest", boost::none, false);
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    // Shared by the control packet factory and the reader, so one step by the test moves the time
    // for both.
    std::shared_ptr<ShiftedClock> clock_ = std::make_shared<ShiftedClock>();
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

// Reads a one-second file to its end and checks every frame's number, time, format and bytes
// against ffmpeg's own decode.
TEST_F(UriMediaSourceReaderTest, AFileIsReadWholeAsFfmpegDecodesIt) {
    // The quote, the spaces and the dollar sign in the name must come through the whole path from
    // the URI to the decoder's argument.
    const std::string path = MakeFile("it's a $(file).mp4", {"-c:v", "libx264", "-c:a", "aac"});
    Make("file://" + path);
    EXPECT_EQ(static_cast<const void*>(video_.get()) != nullptr, true);
    // The two interfaces must belong to one object, since a reader for each track would mean two
    // decoders.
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
    // A yuv420p frame is a full luma plane and two chroma planes of a quarter of its size: 320 *
    // 240 * 3 / 2 = 115200 bytes.
    const size_t frameSize = 320 * 240 * 3 / 2;
    // The first track to meet the end stops both, so the other may lose its last frames.
    ASSERT_LE(video.payloads.size() - 1, expectedVideo.size() / frameSize);
    // One payload is the announcement. If the reference has 25 frames, from 22 to 25 frames pass.
    ASSERT_GE(video.payloads.size() - 1, expectedVideo.size() / frameSize - 3);
    // Starts behind the announcement. Payload 3, for example, is frame 2: it is 80000 microseconds
    // after the first frame and matches the reference from byte 230400 on.
    for (size_t i = 1; i < video.payloads.size(); ++i) {
        const auto& frame = *video.payloads[i];
        ASSERT_EQ(frame.GetSequenceNumber(), i - 1);
        // Only the distance to the first frame is checked, which leaves the start value open.
        EXPECT_EQ(frame.GetTimeStamp() - video.payloads[1]->GetTimeStamp(), std::chrono::microseconds(40000 * (i - 1)));
        EXPECT_EQ(frame.GetPayloadIdentifier().GetValue(), 7u);
        EXPECT_EQ(frame.GetMediaProtocol(), pipeline::MediaProtocol::kI420);
        const Bytes bytes = BytesOf(frame);
        ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), expectedVideo.begin() + (i - 1) * frameSize))
            << "frame " << i - 1;
    }
    const std::string videoEnd = video.endOfStream->GetPayloadInfo().GetControlInfo().GetCStringValue();
    // The track that meets the end of its pipe reports "End of File"; if the other track met it
    // first, this one is stopped with "Ok". Which of them is first depends on timing.
    EXPECT_TRUE(videoEnd == "End of File" || videoEnd == "Ok") << videoEnd;
    EXPECT_EQ(video.endOfStream->GetPayloadIdentifier().GetValue(), 7u);

    // Mono 48 kHz in 20-ms frames, whatever channel count the source asked for.
    const Bytes expectedAudio =
        Reference(path, {"-f", "s16le", "-ac", "1", "-ar", "48000", "-af", "aresample=async=1:first_pts=0"});
    ASSERT_FALSE(audio.payloads.empty());
    Bytes audioBytes;
    for (size_t i = 0; i < audio.payloads.size(); ++i) {
        // RTP time counts samples: 20 ms at 48000 Hz are 960, and each sample takes two bytes,
        // which gives the 1920 checked below.
        EXPECT_EQ(audio.payloads[i]->GetRtpTimeStamp(), 960u * i);
        const Bytes bytes = BytesOf(*audio.payloads[i]);
        ASSERT_EQ(bytes.size(), 1920u);
        audioBytes.insert(audioBytes.end(), bytes.begin(), bytes.end());
    }
    // Whole frames of the decoded audio, exactly, up to the end of either track.
    ASSERT_LE(audioBytes.size(), expectedAudio.size());
    EXPECT_TRUE(std::equal(audioBytes.begin(), audioBytes.end(), expectedAudio.begin()));
    // Up to five audio frames, or 100 ms, may be missing when the video track ended first.
    EXPECT_GE(audioBytes.size() + 5 * 1920, expectedAudio.size());
    EXPECT_NE(audio.endOfStream, nullptr);

    // After its end, a track gives black frames at once.
    const auto black = video_->ReadVideo();
    ASSERT_EQ(black->GetMediaType(), MediaType::kVideo);
    const Bytes blackBytes = BytesOf(*black);
    // The first byte is luma and the last one chroma; 16 and 128 are black in limited-range YUV.
    EXPECT_EQ(blackBytes.front(), 16);
    EXPECT_EQ(blackBytes.back(), 128);
    // Matches up to the opening quote of the input, leaving out the path, which differs from run
    // to run.
    EXPECT_TRUE(log_.Contains("Starting ffmpeg: [ffmpeg -loglevel quiet -analyzeduration 50M -i '"));
}

// Without a video track the video side still delivers, so a consumer of both tracks does not stall
// on a file that has only sound.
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
    // One second holds about 50 frames of 20 ms; the margin allows for some lost at either end.
    EXPECT_GT(audio.payloads.size(), 40u);
    // Audio has the only real pipe here, so it is the track that must meet the end of the file.
    EXPECT_STREQ(audio.endOfStream->GetPayloadInfo().GetControlInfo().GetCStringValue(), "End of File");
}

// A failed probe is no exception: both tracks end normally, and the video side still announces its
// frame rate before that.
TEST_F(UriMediaSourceReaderTest, AnInputThatCannotBeProbedEndsBothTracks) {
    // No retries, so the first failed probe is also the last and the test need not wait for
    // further ones.
    Make("file://" + folder_.File("missing.mp4"), [](UriMediaSourceCommandLineOptions::Options* o) { o->retry = 0; });
    EXPECT_TRUE(IsControl(*video_->ReadVideo(), ControlPayloadType::kSetFramesPerSecond));
    const auto videoEnd = video_->ReadVideo();
    ASSERT_TRUE(IsControl(*videoEnd, ControlPayloadType::kEndOfStream));
    EXPECT_STREQ(videoEnd->GetPayloadInfo().GetControlInfo().GetCStringValue(), "Ok");
    EXPECT_TRUE(IsControl(*audio_->ReadAudio(), ControlPayloadType::kEndOfStream));
    EXPECT_TRUE(log_.Contains("Failed to detect streams on last try: [1]"));
    // A read after the end still returns an audio payload and neither blocks nor fails.
    EXPECT_EQ(audio_->ReadAudio()->GetMediaType(), MediaType::kAudio);
}

// The temporary folder's name becomes part of the pipe paths. It holds command substitutions that
// would create a marker file if a shell ever expanded them.
TEST_F(UriMediaSourceReaderTest, AHostileTemporaryFolderNameInjectsNothing) {
    const std::string marker = folder_.File("injected");
    const std::string hostile = folder_.File("a'b $(touch " + marker + ") `touch " + marker + "` c");
    ASSERT_EQ(tavrin::test::ExternalProcess::Run({"mkdir", "-p", hostile}).exitCode, 0);
    const char* previous = std::getenv("TMPDIR");
    // Copied at once, because setting the variable may invalidate the pointer that getenv
    // returned.
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("TMPDIR", hostile.c_str(), 1);
    const std::string path = MakeFile("short.mkv", {"-c:v", "libvpx", "-c:a", "libopus"});
    // The reader chooses its pipe folder when it is made, so it must be created while the variable
    // points to the unusual folder. The next line restores the variable before anything is read.
    Make("file://" + path);
    previous != nullptr ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");

    const auto* reader = dynamic_cast<UriMediaSourceReader*>(video_.get());
    ASSERT_NE(reader, nullptr);
    // Proves that the unusual folder is really in use; otherwise the missing marker would say
    // nothing.
    EXPECT_EQ(reader->GetVideoPipePath().rfind(hostile + "/TAVRIN_", 0), 0u) << reader->GetVideoPipePath();
    // Copied now, because the check at the end comes after the reader is gone.
    const std::string folder = reader->GetPipeFolder();
    Track video;
    Track audio;
    ReadToTheEnd(&video, &audio);
    EXPECT_GT(video.payloads.size(), 20u);
    EXPECT_FALSE(std::ifstream(marker).good());
    // Both sides hold the same reader, so it is destroyed only when the second one lets go.
    video_.reset();
    audio_.reset();
    // The reader's private folder goes with it.
    EXPECT_NE(::access(folder.c_str(), F_OK), 0);
}

TEST_F(UriMediaSourceReaderTest, OneReaderPerUriTextWhileASourceHoldsIt) {
    const std::string path = MakeFile("one.mp4", {"-c:v", "libx264", "-c:a", "aac"});
    Make("file://" + path);
    // Keeps the first reader alive while the members are assigned again, so the second call must
    // find it and return the same one.
    auto first = video_;
    Make("file://" + path);
    EXPECT_EQ(first, video_);
    // Options without a URI give the factory nothing to look a reader up by, and it must refuse
    // them with a clear message.
    auto options = std::make_shared<UriMediaSourceCommandLineOptions::Options>();
    EXPECT_THAT(tavrin::test::FailureOf([&] {
                    factory_.GetVideoSourceReader(options, pipeline::PayloadIdentifier(1), {1, 1},
                                                  pipeline::FramesPerSecond::from_value(1));
                }),
                testing::EndsWith("Uri is not set"));
    // All three pointers hold the one reader. After they are released, asking for the same URI
    // must work again.
    first.reset();
    video_.reset();
    audio_.reset();
    Make("file://" + path);
    EXPECT_NE(video_.get(), nullptr);
}

// Serves the file's bytes to every connection on a loopback port.
class FileServer {
public:
    // Opens the listening socket and starts the serving thread. The port can be used as soon as
    // the constructor returns.
    explicit FileServer(Bytes bytes) : bytes_(std::move(bytes)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed, so the port is 0 and the system picks a free one, which is read back after the
        // bind.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        socklen_t length = sizeof(address);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Listening starts before the thread does, so a client that connects early waits in the
        // queue and is not refused.
        EXPECT_EQ(::listen(listener_, 4), 0);
        thread_ = std::thread([this] {
            for (;;) {
                // Connections are served one after another. Once the destructor shuts the listener
                // down, this fails and the thread ends.
                const int connection = ::accept(listener_, nullptr, nullptr);
                if (connection < 0) {
                    return;
                }
                ++connections_;
                for (size_t sent = 0; sent < bytes_.size();) {
                    // The probe may hang up before it has read everything. With this flag that
                    // gives an error here and not a SIGPIPE, which would end the test process.
                    const ssize_t step = ::send(connection, bytes_.data() + sent, bytes_.size() - sent, MSG_NOSIGNAL);
                    if (step <= 0) {
                        break;
                    }
                    // A send may take only part of the data, so the loop goes on from the first
                    // byte not yet taken.
                    sent += static_cast<size_t>(step);
                }
                ::close(connection);
            }
        });
    }
    // Shutting the listener down wakes the thread from its wait for a connection; only then can
    // the join return.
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
    // Counted on the serving thread and read by the test.
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// The reader must start the separate stream reader program, found through PATH, once for the probe
// and once for the decoder.
TEST_F(UriMediaSourceReaderTest, MpegTsOverTcpComesThroughOurStreamReader) {
    const std::string path = MakeFile("served.ts", {"-c:v", "mpeg2video", "-q:v", "2", "-c:a", "mp2"});
    FileServer server(ReadFile(path));
    const char* previous = std::getenv("PATH");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("PATH", (std::string(TAVRIN_TOOLS_DIR) + ":" + saved).c_str(), 1);
    // The programs are started while the tracks are read and not only here, so PATH may be
    // restored only after the reading is done.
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
        // TCP loses nothing and each connection gets the file from its first byte, so the frames
        // must match the reference from its start.
        ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin() + (i - 1) * frameSize)) << i - 1;
    }
    EXPECT_TRUE(log_.Contains("MpegTsTcpStreamReaderExe --host '127.0.0.1' --port "));
}

// A live input differs from a file in that it can be joined late and never reports its end, so the
// match may start anywhere and the read timeout has to end it.
TEST_F(UriMediaSourceReaderTest, MpegTsOverUdpFromALiveSenderIsReadAsFfmpegDecodesTheFile) {
    // Every frame a picture of its own (intra only), so joining the stream late loses nothing of
    // the frames that follow.
    const std::string path =
        MakeFile("live.ts", {"-c:v", "mpeg2video", "-q:v", "2", "-g", "1", "-c:a", "mp2"}, true, true, 6);
    const uint16_t port = tavrin::test::FreeLoopbackUdpPort();
    // Reading with "-re" sends the file at its own pace, as a live source would. A packet size of
    // 1316 bytes holds seven transport stream packets of 188 bytes.
    tavrin::test::ExternalProcess sender({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-re", "-i", path,
                                          "-c", "copy", "-f", "mpegts",
                                          "udp://127.0.0.1:" + std::to_string(port) + "?pkt_size=1316"});
    const auto start = std::chrono::steady_clock::now();
    Make("udp://127.0.0.1:" + std::to_string(port), [](UriMediaSourceCommandLineOptions::Options* o) {
        // The default analysis of 50 s would have the probe and the decoder read that long of a live
        // input before either says anything: one second is plenty for MPEG-2 video and MP2 audio.
        o->probeInputOptions = "-analyzeduration 1M";
        // Setting input options drops the automatic ones, so the delay and the frame rate probe
        // have to be repeated here next to the shorter analysis.
        o->inputOptions = "-analyzeduration 1M -max_delay 200000 -fpsprobesize 1";
        // The decoder ends this long after the sender stops.
        o->readTimeout = std::chrono::milliseconds(2000);
    });
    Track video;
    Track audio;
    ReadToTheEnd(&video, &audio);
    // Six seconds of media plus the probe and the timeout fit well within this; falling back to
    // the long default analysis would not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(log_.Contains("Detected streams: video: [1], audio: [1]"));
    // The read timeout of 2000 ms reaches ffmpeg in microseconds.
    EXPECT_TRUE(log_.Contains("?timeout=2000000&fifo_size=128000'"));

    // Each frame is one of the file's frames as ffmpeg decodes it, in order; the decoder may repeat a
    // frame to keep its output rate, and the frames sent before it joined are not there.
    const Bytes expected = Reference(path, {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "320x240", "-r", "25/1"});
    const size_t frameSize = 320 * 240 * 3 / 2;
    const size_t referenceFrames = expected.size() / frameSize;
    ASSERT_GE(video.payloads.size(), 2u);
    // Index of the reference frame that the previous frame matched, from which the next search
    // starts.
    size_t matched = 0;
    size_t distinct = 0;
    for (size_t i = 1; i < video.payloads.size(); ++i) {
        const Bytes bytes = BytesOf(*video.payloads[i]);
        ASSERT_EQ(bytes.size(), frameSize);
        // Starting at the last match and not behind it lets a repeated frame match again, while a
        // frame from earlier in the file finds nothing and fails.
        size_t j = matched;
        while (j < referenceFrames &&
               !std::equal(bytes.begin(), bytes.end(), expected.begin() + static_cast<ptrdiff_t>(j * frameSize))) {
            ++j;
        }
        ASSERT_LT(j, referenceFrames) << "frame " << i - 1 << " is none of the file's frames from " << matched << " on";
        // A repeat keeps the index and is not counted. The first frame is counted in any case,
        // because its match may be index 0, which is also the initial value.
        distinct += i == 1 || j != matched ? 1 : 0;
        matched = j;
    }
    // Six seconds sent in real time, less the probe's second and the decoder's start.
    EXPECT_GE(distinct, referenceFrames / 2) << "of " << referenceFrames;
    ASSERT_NE(audio.endOfStream, nullptr);
    // Audio comes at 50 frames per second and video at 25, so even a shortened run has more audio
    // frames than distinct pictures.
    EXPECT_GT(audio.payloads.size(), distinct);
}

// Repeats the byte comparison for other containers and codecs, one of them without an audio track.
TEST_F(UriMediaSourceReaderTest, EachContainerIsReadWholeAsFfmpegDecodesIt) {
    struct Row {
        const char* name;
        std::vector<std::string> codecs;
        bool withAudio;
        // The log line that shows which tracks the probe found.
        const char* detected;
    };
    const std::vector<Row> rows = {
        {"clip.mkv", {"-c:v", "libvpx", "-c:a", "libopus"}, true, "Detected streams: video: [1], audio: [1]"},
        {"clip.ts",
         {"-c:v", "mpeg2video", "-q:v", "2", "-c:a", "mp2"},
         true,
         "Detected streams: video: [1], audio: [1]"},
        {"video.mp4", {"-c:v", "libx264"}, false, "Detected streams: video: [1], audio: [0]"},
    };
    const size_t frameSize = 320 * 240 * 3 / 2;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = MakeFile(row.name, row.codecs, true, row.withAudio);
        Make("file://" + path);
        Track video;
        Track audio;
        ReadToTheEnd(&video, &audio);
        EXPECT_TRUE(log_.Contains(row.detected));

        const Bytes expectedVideo =
            Reference(path, {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "320x240", "-r", "25/1"});
        ASSERT_GE(video.payloads.size(), 2u);
        ASSERT_LE(video.payloads.size() - 1, expectedVideo.size() / frameSize);
        // Allows up to three frames to be lost at the end, when the audio track was the first to
        // finish.
        ASSERT_GE(video.payloads.size() - 1, expectedVideo.size() / frameSize - 3);
        for (size_t i = 1; i < video.payloads.size(); ++i) {
            const Bytes bytes = BytesOf(*video.payloads[i]);
            ASSERT_EQ(bytes.size(), frameSize);
            ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), expectedVideo.begin() + (i - 1) * frameSize))
                << "frame " << i - 1;
        }

        ASSERT_FALSE(audio.payloads.empty());
        Bytes audioBytes;
        for (const auto& payload : audio.payloads) {
            const Bytes bytes = BytesOf(*payload);
            audioBytes.insert(audioBytes.end(), bytes.begin(), bytes.end());
        }
        // With an audio track the samples must match ffmpeg's; without one the reader makes them
        // up itself.
        if (row.withAudio) {
            const Bytes expectedAudio =
                Reference(path, {"-f", "s16le", "-ac", "1", "-ar", "48000", "-af", "aresample=async=1:first_pts=0"});
            ASSERT_LE(audioBytes.size(), expectedAudio.size());
            EXPECT_TRUE(std::equal(audioBytes.begin(), audioBytes.end(), expectedAudio.begin()));
        } else {
            // Silence, never ahead of the video it accompanies.
            EXPECT_TRUE(std::all_of(audioBytes.begin(), audioBytes.end(), [](uint8_t b) { return b == 0; }));
            EXPECT_LE(audio.payloads.back()->GetTimeStamp(),
                      video.payloads.back()->GetTimeStamp() + std::chrono::milliseconds(20));
        }
        ASSERT_NE(video.endOfStream, nullptr);
        ASSERT_NE(audio.endOfStream, nullptr);
        // Lets the reader go, and its decoder with it, before the next row begins.
        video_.reset();
        audio_.reset();
    }
}

// The skip is a duration, so it must remove the matching number of frames from video and of
// samples from audio, and the tracks stay aligned.
TEST_F(UriMediaSourceReaderTest, PrerollSkipDropsTheFirstFramesOrEndsTheStreamAtTheEndOfTheFile) {
    const std::string path = MakeFile("skip.mp4", {"-c:v", "libx264", "-c:a", "aac"});
    const size_t frameSize = 320 * 240 * 3 / 2;
    const Bytes expectedVideo =
        Reference(path, {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "320x240", "-r", "25/1"});
    const Bytes expectedAudio =
        Reference(path, {"-f", "s16le", "-ac", "1", "-ar", "48000", "-af", "aresample=async=1:first_pts=0"});

    // 200 ms at 25 fps: five frames of video and 9600 mono samples of audio.
    Make("file://" + path,
         [](UriMediaSourceCommandLineOptions::Options* o) { o->prerollSkipDuration = std::chrono::milliseconds(200); });
    Track video;
    Track audio;
    ReadToTheEnd(&video, &audio);
    ASSERT_GE(video.payloads.size(), 2u);
    const Bytes first = BytesOf(*video.payloads[1]);
    // 200 ms at 25 fps are five frames, so the first one delivered matches the reference from byte
    // 5 * 115200 = 576000 on.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), expectedVideo.begin() + 5 * frameSize));
    // Numbering starts after the skip; the dropped frames use up no sequence numbers.
    EXPECT_EQ(video.payloads[1]->GetSequenceNumber(), 0u);
    ASSERT_FALSE(audio.payloads.empty());
    const Bytes firstAudio = BytesOf(*audio.payloads[0]);
    // 200 ms at 48000 Hz are 9600 samples of two bytes, so the audio starts 19200 bytes into the
    // reference.
    EXPECT_TRUE(std::equal(firstAudio.begin(), firstAudio.end(), expectedAudio.begin() + 9600 * 2));
    // Both must go, or the next call would get the same reader back, which has already ended.
    video_.reset();
    audio_.reset();

    // A skip past the end ends the stream with the skip's status.
    Make("file://" + path, [](UriMediaSourceCommandLineOptions::Options* o) {
        // Five seconds, where the file has one.
        o->prerollSkipDuration = std::chrono::milliseconds(5000);
    });
    Track shortVideo;
    Track shortAudio;
    ReadToTheEnd(&shortVideo, &shortAudio);
    // Only the frame rate announcement came before the end, and no frame.
    EXPECT_EQ(shortVideo.payloads.size(), 1u);
    // Either track may be the first to run out during the skip; the other one is then stopped with
    // it.
    EXPECT_TRUE(EndStatus(*shortVideo.endOfStream) == "End of File" ||
                EndStatus(*shortAudio.endOfStream) == "End of File");
    EXPECT_TRUE(log_.Contains("Pipe error: [End of File], : ["));
}

// One track runs ahead while the other stands still, which fixes the drift at each read exactly.
TEST_F(UriMediaSourceReaderTest, TracksDriftingApartStopBothBeyondTheMaximumOnly) {
    const std::string path = MakeSmallTransportStream("drift.ts");
    Make(
        "file://" + path,
        [](UriMediaSourceCommandLineOptions::Options* o) {
            // Exactly three video frames of 40 ms, so the test tells a drift that reaches the
            // maximum from one that exceeds it.
            o->maximumDriftBetweenTracks = std::chrono::milliseconds(120);
        },
        kSmallAudioRate);
    StartBoth();
    // The audio track stays at its first frame while the video runs 40 ms a frame ahead.
    for (uint64_t sequence = 1; sequence <= 4; ++sequence) {
        // Frame 3 is 120 ms ahead, which is still allowed. Frame 4 makes it 160 ms: that read
        // still delivers its frame, and the end comes with the next one.
        const auto frame = video_->ReadVideo();
        ASSERT_EQ(frame->GetMediaType(), MediaType::kVideo);
        EXPECT_EQ(frame->GetSequenceNumber(), sequence);
    }
    EXPECT_FALSE(log_.Contains("Current drift between tracks [120000us]"));
    EXPECT_TRUE(log_.Contains("Current drift between tracks [160000us] exceeds maximum drift [120ms]"));
    // A stop for drift is no read error, so both tracks end with "Ok".
    EXPECT_EQ(EndStatus(*video_->ReadVideo()), "Ok");
    EXPECT_EQ(EndStatus(*audio_->ReadAudio()), "Ok");
    EXPECT_EQ(audio_->ReadAudio()->GetMediaType(), MediaType::kAudio);
}

// Shows that the reader measures each track against the clock and names the one that fell behind,
// even though the read that notices it is for the other track.
TEST_F(UriMediaSourceReaderTest, ATrackLeftBehindRealTimeStopsBoth) {
    const std::string path = MakeSmallTransportStream("late.ts");
    Make(
        "file://" + path,
        [](UriMediaSourceCommandLineOptions::Options* o) { o->readTimeout = std::chrono::milliseconds(500); },
        kSmallAudioRate);
    StartBoth();
    // Video runs 1160 ms ahead of the clock; audio, no longer read, falls 700 ms behind it. So the check
    // of the next read finds audio too late and video in time, even when a loaded machine's decoder
    // takes up to about half a second for the frames read here.
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(video_->ReadVideo()->GetMediaType(), MediaType::kVideo);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // Lateness is checked during a read, so the sleep alone logs nothing.
    EXPECT_FALSE(log_.Contains("Audio timeout"));
    // The next read finds audio too late; on a loaded machine the frame it would still hand out may
    // not have been decoded by then, so the video ends at that read or at the one after.
    auto next = video_->ReadVideo();
    // Both outcomes are accepted: the end at once, or one more frame and then the end.
    if (next->GetMediaType() == MediaType::kVideo) {
        next = video_->ReadVideo();
    }
    EXPECT_TRUE(log_.Contains("Audio timeout [500ms] exceeded"));
    EXPECT_FALSE(log_.Contains("Video timeout"));
    EXPECT_EQ(EndStatus(*audio_->ReadAudio()), "Ok");
    EXPECT_EQ(EndStatus(*next), "Ok");
}

// Freezes the decoder in the middle of the file, then checks that the reads time out and that a
// process unable to react is still removed.
TEST_F(UriMediaSourceReaderTest, AStoppedDecoderTimesTheReadOutAndIsStillEndedWithItsReader) {
    const std::string path = MakeSmallTransportStream("stalled.ts", 5);
    Make("file://" + path, [](UriMediaSourceCommandLineOptions::Options* o) {
        // Makes ffmpeg read at the file's own pace. Otherwise it could have decoded everything
        // before the test gets to stop it.
        o->inputOptions = "-re";
        o->readTimeout = std::chrono::milliseconds(500);
    });
    Track video;
    Track audio;
    // Reads on a thread of its own, because this one has to find and stop the decoder in the
    // meantime.
    std::thread reading([&] { ReadToTheEnd(&video, &audio); });
    pid_t decoder = 0;
    // The condition also stores the process id that is used below. The name is compared in full,
    // so the ffprobe that runs first is not mistaken for the decoder.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return (decoder = FindChild("ffmpeg")) != 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    // A stopped process keeps its pipes open, so the reads see neither data nor an end, and only
    // the timeout can finish them.
    ASSERT_EQ(::kill(decoder, SIGSTOP), 0);
    reading.join();

    EXPECT_GT(video.payloads.size(), 5u);
    // The whole file would give about 125 frames, so fewer than 100 show that the stream was cut
    // short.
    EXPECT_LT(video.payloads.size(), 100u);
    const std::string videoEnd = EndStatus(*video.endOfStream);
    const std::string audioEnd = EndStatus(*audio.endOfStream);
    // The track that was waiting reports the timeout; the other may be stopped along with it.
    EXPECT_TRUE(videoEnd == "Timeout" || audioEnd == "Timeout") << videoEnd << " " << audioEnd;
    bool warned = false;
    for (const auto& line : log_.Lines()) {
        warned |= line.message.rfind("Pipe error: [Timeout]", 0) == 0 &&
                  line.level == static_cast<int>(logging::LogLevel::Warn);
    }
    EXPECT_TRUE(warned);
    // Still stopped, the decoder is killed and reaped when its reader goes.
    video_.reset();
    audio_.reset();
    // Signal 0 only asks whether the process exists. One that was killed but not reaped would
    // still be found, so this covers both steps.
    EXPECT_EQ(::kill(decoder, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// Moves the clock by whole windows and counts log lines: one of each message per window, and the
// number held back added to the next one.
TEST_F(UriMediaSourceReaderTest, DriftMessagesAreLoggedOnceEveryTenSecondsWithTheCountDropped) {
    // Past the window of every earlier message, whose throttle belongs to the process: each run's
    // clock starts where the previous run's stopped (two windows on), and a window further.
    const auto window = std::chrono::duration_cast<std::chrono::seconds>(UriMediaSourceReader::kDriftLogInterval) +
                        std::chrono::seconds(1);
    // Static, so it outlives the fixture when the test is repeated in one process. With a window
    // of 11 s the first run starts at 33 s and ends at 55 s, and the second starts at 66 s.
    static std::chrono::seconds shift{0};
    shift += 3 * window;
    clock_->Advance(shift);
    const std::string path = MakeSmallTransportStream("throttle.ts");
    // The tracks are read in turn on this thread: at 8 kHz the decoder, which writes the audio a few
    // hundred milliseconds ahead, never waits on a full audio pipe for the video read in progress.
    Make(
        "file://" + path, [](UriMediaSourceCommandLineOptions::Options* o) { o->readTimeout = std::chrono::hours(1); },
        kSmallAudioRate);
    StartBoth();
    // Opens a new window, so the next read logs its messages. The read timeout of an hour keeps
    // such a jump from ending the tracks.
    clock_->Advance(window);
    const size_t before = CountLines("Video drift from real-time [");
    ASSERT_EQ(video_->ReadVideo()->GetMediaType(), MediaType::kVideo);
    EXPECT_EQ(CountLines("Video drift from real-time ["), before + 1);
    const size_t tracksBefore = CountLines("Drift between video and audio tracks is [");
    // Three more reads inside the same window. Each holds back the video, the audio and the
    // between-tracks message once, which makes three of each.
    ASSERT_EQ(audio_->ReadAudio()->GetMediaType(), MediaType::kAudio);
    ASSERT_EQ(video_->ReadVideo()->GetMediaType(), MediaType::kVideo);
    ASSERT_EQ(audio_->ReadAudio()->GetMediaType(), MediaType::kAudio);
    EXPECT_EQ(CountLines("Video drift from real-time ["), before + 1);
    EXPECT_EQ(CountLines("Drift between video and audio tracks is ["), tracksBefore);

    clock_->Advance(window);
    // Only lines after this point are searched, so counts reported by earlier messages do not
    // matter.
    const size_t linesBefore = log_.Lines().size();
    ASSERT_EQ(video_->ReadVideo()->GetMediaType(), MediaType::kVideo);
    const std::string dropped = " -- dropped [3] such message(s) in the past [10s]";
    size_t withCount = 0;
    const auto lines = log_.Lines();
    for (size_t i = linesBefore; i < lines.size(); ++i) {
        const auto& m = lines[i].message;
        // A test for the end of the message. The size is compared first, because the subtraction
        // is unsigned and would wrap for a shorter one.
        if (m.size() > dropped.size() && m.compare(m.size() - dropped.size(), dropped.size(), dropped) == 0) {
            ++withCount;
        }
    }
    // Video, audio and between tracks: three dropped each.
    EXPECT_EQ(withCount, 3u);
    // One line in each of the two windows, although the video drift was checked at five reads.
    EXPECT_EQ(CountLines("Video drift from real-time ["), before + 2);
}

// A missing probe or stream reader looks like an input that cannot be probed and ends both tracks;
// a missing decoder makes the first read throw.
TEST_F(UriMediaSourceReaderTest, AMissingProgramEndsOrFailsTheStartClearly) {
    const std::string path = MakeFile("programs.mp4", {"-c:v", "libx264", "-c:a", "aac"});
    // A path in the scratch folder that is never created.
    const std::string missing = folder_.File("no-such-program");
    struct Row {
        const char* name;
        std::string uri;
        std::function<void(UriMediaSourceCommandLineOptions::Options*)> change;
        bool throws;
    };
    const std::vector<Row> rows = {
        {"no ffprobe", "file://" + path,
         [&](UriMediaSourceCommandLineOptions::Options* o) { o->probeExecutable = missing; }, false},
        // The stream reader is not in PATH unless a test puts it there.
        {"no stream reader", "mpegtstcp://127.0.0.1:9", {}, false},
        {"no ffmpeg", "file://" + path,
         [&](UriMediaSourceCommandLineOptions::Options* o) { o->inputExecutable = missing; }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Make(row.uri, [&](UriMediaSourceCommandLineOptions::Options* o) {
            // Set before the row's own change, so a failing probe is not repeated in any row.
            o->retry = 0;
            if (row.change) {
                row.change(o);
            }
        });
        if (row.throws) {
            // The helper gives the text of the failure, so an empty one would mean that nothing
            // was thrown.
            EXPECT_FALSE(tavrin::test::FailureOf([&] { video_->ReadVideo(); }).empty());
        } else {
            EXPECT_TRUE(IsControl(*video_->ReadVideo(), ControlPayloadType::kSetFramesPerSecond));
            EXPECT_EQ(EndStatus(*video_->ReadVideo()), "Ok");
            EXPECT_EQ(EndStatus(*audio_->ReadAudio()), "Ok");
        }
        // The first and the last row use the same URI, and a reader kept from one would serve the
        // other.
        video_.reset();
        audio_.reset();
    }
    // The two rows without a working probe log this; the one without a decoder gets past the
    // probe.
    EXPECT_EQ(CountLines("Failed to detect streams on last try: [1]"), 2u);
}

// A device that keeps what reaches it.
class CollectingDevice final : public IRenderDevice {
public:
    // Called from the source's threads while the test counts from its own, hence the lock.
    void Render(const std::shared_ptr<Payload>& payload) override {
        std::lock_guard<std::mutex> lock(mutex_);
        payloads_.push_back(payload);
    }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }
    // Control packets are counted like media, which lets the tests wait for announcements and ends
    // of stream.
    size_t CountOf(MediaType type) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<size_t>(std::count_if(payloads_.begin(), payloads_.end(),
                                                 [type](const auto& p) { return p->GetMediaType() == type; }));
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Payload>> payloads_;
};

// The two URI sources of one file, made by their builders over a reader factory of their own, each
// attached to a device that collects what it renders; nothing started.
struct BuiltSources {
    // The options must already be set in the provider, since the builders take them from there.
    // The parameter is used only to look up the shared reader.
    BuiltSources(const std::shared_ptr<UriMediaSourceCommandLineOptions::Options>& options,
                 const std::shared_ptr<memory::BufferFactory>& buffers, const std::shared_ptr<ShiftedClock>& clock,
                 const std::shared_ptr<logging::Logger>& logger)
        : factory(std::make_shared<UriMediaSourceReaderFactory>(
              std::make_shared<pipeline::PayloadFactory>(),
              std::make_shared<pipeline::ControlPacketFactory>(buffers, std::make_shared<pipeline::PayloadFactory>(),
                                                               clock),
              buffers, clock, std::make_shared<const environment::ProcessUtilities>(), logger)) {
        const auto filterThreads = std::make_shared<pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>(
            std::make_shared<const pipeline::PayloadWithSinkFactory>(), threads.producerConsumerThreadFactory);
        const auto pipelines =
            std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger);
        video::UriVideoSourceBuilder videoBuilder(factory, clock, threads.threadFactory, filterThreads, pipelines,
                                                  logger);
        audio::UriAudioSourceBuilder audioBuilder(factory, clock, threads.threadFactory, filterThreads, pipelines,
                                                  logger);
        // Size and rates are required by the sources; the file's own frame rate is the same 25.
        videoBuilder.WithDisplayDimensions({320, 240});
        videoBuilder.WithFramesPerSecond(25);
        audioBuilder.WithFramesPerSecond(50);
        video = videoBuilder.BuildMediaSource();
        audio = audioBuilder.BuildMediaSource();
        // The sources hold the reader of this URI by now, so the factory returns that one and the
        // size and rate given here have no effect. Only a weak pointer is kept, so that the tests
        // can see when the last owner lets go.
        reader = factory->GetVideoSourceReader(options, pipeline::PayloadIdentifier(0), {1, 1},
                                               pipeline::FramesPerSecond::from_value(1));
        video->Attach(videoDevice);
        audio->Attach(audioDevice);
    }

    const std::shared_ptr<UriMediaSourceReaderFactory> factory;
    // Declared before the sources and so destroyed after them, as their loops run on its threads.
    tavrin::test::ThreadingTestServices threads;
    std::shared_ptr<IMediaSource> video;
    std::shared_ptr<IMediaSource> audio;
    // The reader the sources share.
    std::weak_ptr<IUriVideoSourceReader> reader;
    const std::shared_ptr<CollectingDevice> videoDevice = std::make_shared<CollectingDevice>();
    const std::shared_ptr<CollectingDevice> audioDevice = std::make_shared<CollectingDevice>();
};

// Runs both sources to their ends, once without and once with a jitter buffer, and checks the pace
// of delivery and the release of the shared reader.
TEST_F(UriMediaSourceReaderTest, TheUriSourceBuildersShareOneReaderAndDeliverAtTheMediasPace) {
    const std::string path = MakeFile("builders.mp4", {"-c:v", "libx264", "-c:a", "aac"});
    for (const int jitterBuffer : {0, 2000}) {
        SCOPED_TRACE(jitterBuffer);
        auto options = std::make_shared<UriMediaSourceCommandLineOptions::Options>();
        MediaUri::TryCreateMediaUri("file://" + path, &options->uri);
        options->prerollDelay = std::chrono::milliseconds(0);
        options->jitterBufferDuration = std::chrono::milliseconds(jitterBuffer);
        // Must come before the builders are made; they take their options from this process-wide
        // provider.
        UriMediaSourceOptionsProvider::Set(options);
        BuiltSources sources(options, buffers_, clock_, logger_);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(sources.video->GetControls()->Start(), MediaStatus::OK);
        EXPECT_EQ(sources.audio->GetControls()->Start(), MediaStatus::OK);
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return sources.videoDevice->CountOf(MediaType::kVideo) >= 20; },
                                            std::chrono::seconds(20)));
        // 20 frames at 25 per second take at least 0.76 s when paced.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700));
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return sources.audioDevice->CountOf(MediaType::kAudio) >= 20; }));
        // Read to their ends: a source stopped mid-file would leave the decoder waiting on the other pipe.
        EXPECT_TRUE(tavrin::test::WaitUntil(
            [&] {
                // The video device gets the frame rate announcement and the end of stream, the
                // audio device only an end of stream.
                return sources.videoDevice->CountOf(MediaType::kControl) >= 2 &&
                       sources.audioDevice->CountOf(MediaType::kControl) >= 1;
            },
            std::chrono::seconds(20)));
        sources.video->GetControls()->Stop();
        sources.audio->GetControls()->Stop();
        // Nothing keeps the sources, and with them the reader, once they are stopped and let go; the
        // jitter buffer holds the last sink it was given.
        sources.video.reset();
        sources.audio.reset();
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return sources.reader.expired(); }, std::chrono::seconds(5)));
    }
    // Clears the process-wide options, so that later tests do not inherit them and the check below
    // finds none.
    UriMediaSourceOptionsProvider::Set(nullptr);
    EXPECT_THAT(tavrin::test::FailureOf([&] {
                    // The missing options must be reported before any of the null arguments is
                    // used.
                    video::UriVideoSourceBuilder builder(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
                }),
                testing::EndsWith("UriMediaSourceOptions must be set first"));
}

// Stopping one source must end the other quickly, without waiting for the read timeout, and must
// remove the decoder process.
TEST_F(UriMediaSourceReaderTest, AStoppedSourceEndsBothTracksAtOnceAndLetsGoOfTheDecoder) {
    // Twenty seconds of media, so both tracks are still far from their end when one is stopped.
    const std::string path = MakeFile("stopped.mp4", {"-c:v", "libx264", "-c:a", "aac"}, true, true, 20);
    struct Row {
        const char* name;
        // When false, the audio source waits at the start for a video track that nobody reads, and
        // the stop has to break that wait.
        bool startVideo;
        // Which source is stopped while both would still read.
        bool stopVideo;
    };
    const std::vector<Row> rows = {
        {"the video source stopped mid-file", true, true},
        {"the audio source stopped mid-file", true, false},
        {"the audio source stopped while its first read waits for a video source never started", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto options = std::make_shared<UriMediaSourceCommandLineOptions::Options>();
        MediaUri::TryCreateMediaUri("file://" + path, &options->uri);
        options->prerollDelay = std::chrono::milliseconds(0);
        options->jitterBufferDuration = std::chrono::milliseconds(0);
        // Far beyond the waits below: only the stop can end the other track in time.
        options->readTimeout = std::chrono::seconds(30);
        UriMediaSourceOptionsProvider::Set(options);
        BuiltSources sources(options, buffers_, clock_, logger_);
        if (row.startVideo) {
            EXPECT_EQ(sources.video->GetControls()->Start(), MediaStatus::OK);
        }
        EXPECT_EQ(sources.audio->GetControls()->Start(), MediaStatus::OK);
        pid_t decoder = 0;
        if (row.startVideo) {
            // Ten frames show that decoding is under way, so the stop falls in the middle of the
            // file.
            ASSERT_TRUE(tavrin::test::WaitUntil([&] { return sources.videoDevice->CountOf(MediaType::kVideo) >= 10; }));
            decoder = FindChild("ffmpeg");
            EXPECT_NE(decoder, 0);
        } else {
            // The audio source's first read waits at the start for the video track.
            ASSERT_TRUE(tavrin::test::WaitUntil([&] { return FindChild("ffmpeg") != 0; }));
            // Looked up again, because the wait above only learned that a decoder exists and did
            // not keep its id.
            decoder = FindChild("ffmpeg");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // No audio may have arrived, or the first read would not be waiting as this row needs
            // it to.
            EXPECT_EQ(sources.audioDevice->CountOf(MediaType::kAudio), 0u);
        }
        const auto stopped = std::chrono::steady_clock::now();
        (row.stopVideo ? sources.video : sources.audio)->GetControls()->Stop();
        if (row.startVideo) {
            // The other source, still started, meets its end of stream soon after.
            const auto& other = row.stopVideo ? sources.audioDevice : sources.videoDevice;
            // The video device already holds the frame rate announcement, so its end of stream is
            // the second control packet; for audio it is the first.
            const size_t announcements = row.stopVideo ? 0 : 1;
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return other->CountOf(MediaType::kControl) > announcements; },
                                                std::chrono::seconds(5)));
            EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
        }
        // One of the sources is stopped for the second time here, and in the last row the video
        // source was never started, so stopping must be allowed in those states too.
        sources.video->GetControls()->Stop();
        sources.audio->GetControls()->Stop();
        // The sources own the reader, so these references must go before it can expire.
        sources.video.reset();
        sources.audio.reset();
        // The loops end and drop the reader, which ends and reaps the decoder.
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return sources.reader.expired(); }, std::chrono::seconds(5)));
        // The process id is unknown to the system only after the decoder has ended and its parent
        // has reaped it.
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return ::kill(decoder, 0) == -1 && errno == ESRCH; },
                                            std::chrono::seconds(5)));
        // Covers the whole release. It is far below the read timeout of 30 s, so the timeout
        // cannot have caused it.
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
        EXPECT_TRUE(log_.Contains("A source stopped reading: stopping both tracks"));
    }
    // The provider outlives the test, so its options are cleared for those that follow.
    UriMediaSourceOptionsProvider::Set(nullptr);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
