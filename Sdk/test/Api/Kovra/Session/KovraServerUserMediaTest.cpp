#include "Api/Kovra/KovraServer.h"

#include "MediaSessionFixture.h"
#include "SessionFixture.h"

#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Common/Threading/Apple/MainQueue.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "Media/MediaSourcePublisher.h"
#include "Media/Platform/Apple/NativeFrameImage.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/StrobeVideoPayloadProvider.h"
#include "Peer/MediaObjectFactory.h"
#include "Pipeline/MediaDurationConverter.h"
#include "Pipeline/PayloadFactory.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Telemetry/TelemetryEventNotifierRegistry.h"
#include "Sdk/Kovra/FrameNotification.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Publisher.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"
#include "Sdk/Kovra/UserMediaStream.h"
#include "SdkTest/RecordingSourceControls.h"

#include "CandidateAddresses.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using tavrin::common::RequestStatus;

constexpr const char* kCallbackThread = "Kovra-CallbackDispatchQueue";

// Publishes every track by handing out a source with recording controls, as a capture source would.
class StandInPublisher final : public media::MediaSourcePublisher {
public:
    explicit StandInPublisher(bool refuses = false)
        : media::MediaSourcePublisher(nullptr, nullptr, nullptr, nullptr), refuses_(refuses) {}

    bool TryPublishTo(const std::shared_ptr<webrtc::IMediaStreamTrack>&, const pipeline::MediaType& mediaType,
                      std::initializer_list<pipeline::MediaProtocol>,
                      const std::shared_ptr<const media::ISourceDeviceInfo>&,
                      const boost::optional<std::shared_ptr<media::IPayloadPipelineObserver>>&, const Constraints&,
                      std::shared_ptr<media::IMediaSource>* source) override {
        ++published;
        // As a source builder does for a device it cannot open.
        TAVRIN_CHECK(!refuses_, "Unable to build a source for ["
                                    << (mediaType == pipeline::MediaType::kVideo ? "video" : "audio") << "]");
        const auto controls = mediaType == pipeline::MediaType::kVideo
                                  ? std::shared_ptr<media::IMediaSourceControl>(camera)
                                  : std::shared_ptr<media::IMediaSourceControl>(microphone);
        *source = std::make_shared<SourceWithControls>(controls);
        return true;
    }

    std::atomic<int> published{0};
    const std::shared_ptr<RecordingVideoSourceControl> camera = std::make_shared<RecordingVideoSourceControl>();
    const std::shared_ptr<RecordingAudioSourceControl> microphone = std::make_shared<RecordingAudioSourceControl>();

private:
    const bool refuses_;
};

// The IPv4 addresses of the device's interfaces other than loopback, each once, in the system's order; the
// loopback ones when there is no other.
std::vector<std::string> DeviceIpv4Addresses() {
    std::vector<std::string> routable;
    std::vector<std::string> loopback;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        return routable;
    }
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof(text));
        auto& list = (entry->ifa_flags & IFF_LOOPBACK) != 0 ? loopback : routable;
        if (std::find(list.begin(), list.end(), text) == list.end()) {
            list.push_back(text);
        }
    }
    freeifaddrs(interfaces);
    return routable.empty() ? loopback : routable;
}

// Sessions whose context makes synthetic capture devices.
class KovraServerUserMediaTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        setenv("TAVRIN_SYNTHETIC_MEDIA_SOURCE", "1", 1);
    }
    void TearDown() override {
        SessionFixture::TearDown();
        unsetenv("TAVRIN_SYNTHETIC_MEDIA_SOURCE");
    }

    static tavrin::kovra::UserMediaOptions Tracks(bool audio, bool video) {
        tavrin::kovra::UserMediaOptions options;
        options.audio.enabled = audio;
        options.video.enabled = video;
        return options;
    }

    // The context the initialised sessions share.
    static std::shared_ptr<api::SdkContext> Context() {
        return api::SdkContextProvider::instance_->GetOrCreateContext(boost::none, nullptr);
    }

    // Constraints that choose the synthetic devices the context lists.
    static tavrin::kovra::UserMediaOptions SyntheticDevices() {
        auto options = Tracks(true, true);
        options.video.capabilityConstraints[tavrin::kovra::DeviceCapability::DeviceId] = {
            tavrin::kovra::DeviceConstraint(tavrin::kovra::ConstraintType::Exact,
                                            std::string("Synthetic#syntheticVideo"))};
        options.audio.capabilityConstraints[tavrin::kovra::DeviceCapability::DeviceId] = {
            tavrin::kovra::DeviceConstraint(tavrin::kovra::ConstraintType::Exact,
                                            std::string("Synthetic#syntheticAudio"))};
        return options;
    }

    static std::string LastCall(const SourceControlRecord& control) {
        const auto calls = control.Calls();
        return calls.empty() ? "" : calls.back();
    }

    static tavrin::kovra::Kovra::UserMediaCallback Record(Answers* answers) {
        return [answers](const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus status,
                         const std::shared_ptr<tavrin::kovra::UserMediaStream>& stream) {
            answers->Record(status, "", stream);
        };
    }
};

TEST_F(KovraServerUserMediaTest, GetUserMediaAnswersTheCaptureRequestOnTheCallbackThread) {
    enum class Sources {
        kStandIn,          // a stand-in publisher hands out sources with recording controls
        kRefusingStandIn,  // a stand-in publisher whose source builder throws
        kSystem,           // the context's own publisher, asked for its synthetic devices
    };
    struct Case {
        const char* name;
        bool audio;
        bool video;
        Sources sources;
        RequestStatus expected;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"no track", false, false, Sources::kStandIn, RequestStatus::kBadRequest,
         "Provided user media options are not valid: Attempting to retrieve user media without audio or video enabled"},
        {"camera and microphone", true, true, Sources::kStandIn, RequestStatus::kOk, ""},
        {"camera alone", false, true, Sources::kStandIn, RequestStatus::kOk, ""},
        {"a source that cannot be built", true, true, Sources::kRefusingStandIn, RequestStatus::kFailed,
         "Unable to get user media ["},
        {"the system's publisher with its synthetic devices", true, true, Sources::kSystem, RequestStatus::kOk, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        tavrin::test::CapturingLogSink log;
        const auto session = NewSession();
        session->Initialize(Options());
        const auto publisher = std::make_shared<StandInPublisher>(test.sources == Sources::kRefusingStandIn);
        const auto context = Context();
        const auto systemPublisher = context->GetMediaObjectFactory()->mediaSourcePublisher_;
        if (test.sources != Sources::kSystem) {
            context->GetMediaObjectFactory()->mediaSourcePublisher_ = publisher;
        }
        Answers answers;
        // Every answer comes before the clock moves: none of them is the time-out's.
        session->GetUserMedia(test.sources == Sources::kSystem ? SyntheticDevices() : Tracks(test.audio, test.video),
                              Record(&answers));
        const auto answer = answers.Wait();
        context->GetMediaObjectFactory()->mediaSourcePublisher_ = systemPublisher;
        EXPECT_EQ(answer.status, test.expected);
        EXPECT_NE(answer.thread.find(kCallbackThread), std::string::npos) << answer.thread;
        const auto stream = std::static_pointer_cast<tavrin::kovra::UserMediaStream>(answer.object);
        if (test.expected == RequestStatus::kOk) {
            ASSERT_TRUE(stream);
            ASSERT_TRUE(stream->GetMediaStream());
            EXPECT_EQ(stream->GetMediaStream()->GetVideoTracks().size(), 1u);
            EXPECT_EQ(stream->GetMediaStream()->GetAudioTracks().size(), test.audio ? 1u : 0u);
            if (test.sources == Sources::kStandIn) {
                EXPECT_EQ(publisher->published.load(), test.audio ? 2 : 1);
                EXPECT_EQ(LastCall(*publisher->camera), "Start()");
            }
            // The local preview renders through the session's renderer, its audio muted from the start.
            tavrin::kovra::RendererOptions devices;
            devices.useNullAudioDevice = true;
            devices.useNullVideoDevice = true;
            auto preview = stream->GetMediaStream()->CreateRenderer(devices);
            ASSERT_TRUE(preview);
            EXPECT_EQ(preview->Start(), tavrin::kovra::RendererStartStatus::Ok);
            EXPECT_EQ(preview->IsAudioMuted(), test.audio);
            preview->Stop();
            preview.reset();
            EXPECT_FALSE(log.Contains("null renderer"));
        } else {
            EXPECT_FALSE(stream);
            EXPECT_TRUE(log.Contains(test.logged));
        }
        timers_->AdvanceBy(std::chrono::seconds(20));
        EXPECT_EQ(answers.Count(), 1u);
        answers.ReleaseObjects();
        session->Shutdown();
    }
}

TEST_F(KovraServerUserMediaTest, DestroyingTheSessionStopsTheCaptureItHandedOut) {
    auto session = NewSession();
    session->Initialize(Options());
    const auto publisher = std::make_shared<StandInPublisher>();
    const auto context = Context();
    const auto systemPublisher = context->GetMediaObjectFactory()->mediaSourcePublisher_;
    context->GetMediaObjectFactory()->mediaSourcePublisher_ = publisher;
    Answers answers;
    session->GetUserMedia(Tracks(true, true), Record(&answers));
    const auto answer = answers.Wait();
    context->GetMediaObjectFactory()->mediaSourcePublisher_ = systemPublisher;
    ASSERT_EQ(answer.status, RequestStatus::kOk);
    // The application keeps the stream; the session holds only a weak reference to it.
    const auto stream = std::static_pointer_cast<tavrin::kovra::UserMediaStream>(answer.object);
    answers.ReleaseObjects();
    ASSERT_TRUE(stream);
    session->Shutdown();
    EXPECT_FALSE(LastCall(*publisher->camera) == "Stop()") << "a shutdown leaves the capture running";
    sessions_.clear();
    session.reset();
    EXPECT_EQ(LastCall(*publisher->camera), "Stop()");
    EXPECT_EQ(LastCall(*publisher->microphone), "Stop()");
}

TEST_F(KovraServerUserMediaTest, PublishingTheCapturedStreamSetsUpAStreamOnTheBackend) {
    std::string sessionId;
    const auto session = StartedSession(&sessionId);
    const auto publisher = std::make_shared<StandInPublisher>();
    const auto context = Context();
    const auto systemPublisher = context->GetMediaObjectFactory()->mediaSourcePublisher_;
    context->GetMediaObjectFactory()->mediaSourcePublisher_ = publisher;
    Answers captured;
    session->GetUserMedia(Tracks(true, true), Record(&captured));
    const auto capture = captured.Wait();
    context->GetMediaObjectFactory()->mediaSourcePublisher_ = systemPublisher;
    ASSERT_EQ(capture.status, RequestStatus::kOk);
    const auto stream = std::static_pointer_cast<tavrin::kovra::UserMediaStream>(capture.object);
    captured.ReleaseObjects();
    ASSERT_TRUE(stream);

    const size_t setups = CountRequests("kovra.SetupStream");
    Answers published;
    session->Publish(StreamToken(sessionId), stream->GetMediaStream(), published.Publication(), {"camera"});
    const auto answer = published.Wait();
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return CountRequests("kovra.SetupStream") == setups + 1; }));
    EXPECT_NE(answer.thread.find(kCallbackThread), std::string::npos) << answer.thread;
    EXPECT_EQ(answer.status, RequestStatus::kOk);
    const auto live = std::static_pointer_cast<tavrin::kovra::Publisher>(answer.object);
    published.ReleaseObjects();
    ASSERT_TRUE(live);
    EXPECT_FALSE(live->GetStreamId().empty());

    // The answer names the device's own addresses as the system lists them, not the unspecified one.
    const std::string answerSdp = legs_->LastAnswer();
    std::vector<std::string> candidates;
    for (const auto& endpoint : testbackend::CandidateAddresses::FromSdp(answerSdp)) {
        candidates.push_back(endpoint.substr(0, endpoint.rfind(':')));
    }
    const auto expected = DeviceIpv4Addresses();
    EXPECT_EQ(candidates, expected) << answerSdp;
    ASSERT_FALSE(expected.empty());
    const std::string connection = "c=IN IP4 " + expected.front();
    const size_t at = answerSdp.find(connection);
    ASSERT_NE(at, std::string::npos) << answerSdp;
    EXPECT_TRUE(std::string("\r\n").find(answerSdp[at + connection.size()]) != std::string::npos) << answerSdp;
    EXPECT_EQ(answerSdp.find("c=IN IP4 0.0.0.0"), std::string::npos) << answerSdp;

    // The stream's telemetry notifier is registered under its id until the publisher is stopped.
    const auto telemetry = context->GetTelemetryEventNotifierRegistry();
    EXPECT_TRUE(telemetry->GetStreamTelemetryEventNotifier(live->GetStreamId()));
    live->Stop("done");
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return live->HasEnded(); }));
    EXPECT_ANY_THROW(telemetry->GetStreamTelemetryEventNotifier(live->GetStreamId()));
}

constexpr uint32_t kI420PixelFormat = 0x79343230;  // 'y420'
constexpr size_t kKovraServerUserMediaFramesToRender = 60;
constexpr size_t kCapturedFramesKept = 5;
// The pictures among which the first frame of each side is looked for: the first 10 s at 15 frames/s.
constexpr size_t kSearchedFrames = 150;
constexpr double kKovraServerUserMediaMinimumPsnr = 30;
// Source frames a publisher may leave out between two frames it sends, as its encoder falls behind on a
// loaded machine: 1 s.
constexpr size_t kSourceFramesSkipped = 15;

// Keeps the first frames a frame-ready callback receives, read as I420, and when it received them. The
// callback shares what it fills, so it may outlive the recorder.
class FrameRecorder {
public:
    explicit FrameRecorder(size_t kept) : state_(std::make_shared<State>(kept)) {}

    std::function<void(const tavrin::kovra::FrameNotification&)> Callback() const {
        return [state = state_](const tavrin::kovra::FrameNotification& notification) {
            const auto arrival = std::chrono::steady_clock::now();
            notification.Read(tavrin::kovra::MediaFormat::I420, [&state, arrival](media::NativeFrame* frame) {
                media::platform::apple::NativeFrameImage image;
                std::lock_guard<std::mutex> lock(state->mutex);
                if (state->frames.size() < state->kept &&
                    media::platform::apple::NativeFrameImage::TryRead(frame, &image)) {
                    state->frames.push_back(std::move(image));
                    state->arrivals.push_back(static_cast<double>(
                        std::chrono::duration_cast<std::chrono::microseconds>(arrival.time_since_epoch()).count()));
                }
            });
        };
    }

    size_t Count() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->frames.size();
    }

    // When the callback received each frame, in microseconds of the steady clock.
    std::vector<double> Arrivals() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->arrivals;
    }

    std::vector<media::platform::apple::NativeFrameImage> Frames() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->frames;
    }

private:
    struct State {
        explicit State(size_t keep) : kept(keep) {}
        const size_t kept;
        std::mutex mutex;
        std::vector<media::platform::apple::NativeFrameImage> frames;
        std::vector<double> arrivals;
    };
    const std::shared_ptr<State> state_;
};

// An I420 picture's planes one after the other, without padding.
std::string Pixels(const media::platform::apple::NativeFrameImage& image) {
    std::string pixels;
    for (const auto& plane : image.planes) {
        pixels.append(plane.bytes.begin(), plane.bytes.end());
    }
    return pixels;
}

// Of a received picture against its source picture, both I420 planes without padding; 0 when their
// sizes differ.
double KovraServerUserMediaPsnr(const std::string& source, const std::string& received) {
    if (source.empty() || source.size() != received.size()) {
        return 0;
    }
    double squares = 0;
    for (size_t index = 0; index < source.size(); ++index) {
        const double difference = static_cast<double>(static_cast<uint8_t>(source[index])) -
                                  static_cast<double>(static_cast<uint8_t>(received[index]));
        squares += difference * difference;
    }
    return squares == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * static_cast<double>(source.size()) / squares);
}

// The synthetic camera's pictures regenerated locally: frame n is the strobe pattern's n-th picture at
// the given size, in I420.
class StrobeFrames {
public:
    StrobeFrames(size_t width, size_t height)
        : provider_(
              pipeline::video::Dimensions{width, height},
              pipeline::MediaDurationConverter::ToMediaDurationRational(pipeline::FramesPerSecond::from_value(15)),
              pipeline::PayloadIdentifier(1), std::make_shared<media::video::DrawingPrimitiveFactory>(),
              std::make_shared<pipeline::PayloadFactory>(), std::make_shared<memory::BufferFactory>(),
              std::make_shared<environment::TimeProvider>()) {}

    const std::string& Frame(size_t n) {
        while (frames_.size() <= n) {
            frames_.push_back(memory::BufferUtilities::BufferToString(provider_.GetNextFrame()->GetMediaData()));
        }
        return frames_[n];
    }

    // The number of the picture closest to the pixels among the `count` from `from`.
    size_t FindFrame(const std::string& pixels, size_t from, size_t count) {
        size_t found = from;
        double best = -1;
        for (size_t n = from; n < from + count; ++n) {
            const double psnr = KovraServerUserMediaPsnr(Frame(n), pixels);
            if (psnr > best) {
                best = psnr;
                found = n;
            }
        }
        return found;
    }

private:
    media::video::StrobeVideoPayloadProvider provider_;
    std::vector<std::string> frames_;
};

double Percentile(std::vector<double> values, size_t percent) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * percent / 100)];
}

// Sets an environment variable for a scope; the earlier value, or none, comes back at its end.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        const char* previous = std::getenv(name);
        if (previous != nullptr) {
            previous_ = previous;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (previous_.has_value()) {
            setenv(name_, previous_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* const name_;
    std::optional<std::string> previous_;
};

// The fields of an ffprobe "key=value" listing.
std::map<std::string, std::string> ProbedFields(const std::string& listing) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            fields[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return fields;
}

using tavrin::test::ExternalProcess;

// Little-endian, as IVF stores its numbers.
void AppendLittleEndian(std::string* bytes, uint64_t value, size_t size) {
    for (size_t index = 0; index < size; ++index) {
        bytes->push_back(static_cast<char>((value >> (8 * index)) & 0xff));
    }
}

// An IVF file of VP8 frames, one every 1/15 s.
std::string Ivf(const std::vector<std::string>& frames, size_t width, size_t height) {
    std::string file = "DKIF";
    AppendLittleEndian(&file, 0, 2);   // version
    AppendLittleEndian(&file, 32, 2);  // header size
    file += "VP80";
    AppendLittleEndian(&file, width, 2);
    AppendLittleEndian(&file, height, 2);
    AppendLittleEndian(&file, 15, 4);  // time base: 1/15 s
    AppendLittleEndian(&file, 1, 4);
    AppendLittleEndian(&file, frames.size(), 4);
    AppendLittleEndian(&file, 0, 4);
    for (size_t index = 0; index < frames.size(); ++index) {
        AppendLittleEndian(&file, frames[index].size(), 4);
        AppendLittleEndian(&file, index, 8);
        file += frames[index];
    }
    return file;
}

// The payload types of the RTP in a capture of the backend's, as tshark reads them.
std::set<unsigned> CapturedPayloadTypes(const std::string& capture) {
    const auto fields = ExternalProcess::Run(
        {"tshark", "-r", capture, "-d", "udp.port==40000,rtp", "-T", "fields", "-e", "rtp.p_type"});
    EXPECT_EQ(fields.exitCode, 0) << fields.errors;
    std::set<unsigned> types;
    std::istringstream lines(fields.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            types.insert(static_cast<unsigned>(std::stoul(line)));
        }
    }
    return types;
}

// The lost-packet count of each RTP stream of a capture in tshark's stream analysis, by SSRC; the
// analysis as tshark printed it in *printed.
std::map<std::string, long> CapturedStreamLosses(const std::string& capture, std::string* printed) {
    const auto streams =
        ExternalProcess::Run({"tshark", "-r", capture, "-q", "-d", "udp.port==40000,rtp", "-z", "rtp,streams"});
    EXPECT_EQ(streams.exitCode, 0) << streams.errors;
    *printed = streams.output;
    // A stream's row: "... 0x1234abcd <payloads> <packets> <lost> (<share>%) ...".
    static const std::regex kStreamRow("(0x[0-9A-Fa-f]{8})\\s.*?\\s([0-9]+)\\s+(-?[0-9]+) \\((-?[0-9.]+)%\\)");
    std::map<std::string, long> losses;
    std::istringstream lines(streams.output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch row;
        if (std::regex_search(line, row, kStreamRow)) {
            losses[row[1].str()] = std::stol(row[3].str());
        }
    }
    return losses;
}

// The video RTP of one payload type in a capture of the backend's (its FEC, of another payload type, left
// out by the demultiplexer), depacketized by GStreamer: H.264 into
// an Annex B stream, VP8 into one file per frame that an IVF file then holds. The stream's path, or
// empty when GStreamer fails.
std::string DepacketizedVideo(const tavrin::test::ScratchDirectory& directory, const std::string& capture,
                              const std::string& codec, unsigned payloadType, size_t width, size_t height) {
    const bool h264 = codec == "H264";
    // Every other payload type of the capture is dropped: a pad left unlinked would stop the pipeline.
    std::string ignored = "<";
    for (const unsigned type : CapturedPayloadTypes(capture)) {
        if (type != payloadType) {
            ignored += (ignored.size() > 1 ? "," : "") + std::to_string(type);
        }
    }
    ignored += ">";
    std::vector<std::string> pipeline = {"gst-launch-1.0",
                                         "-q",
                                         "filesrc",
                                         "location=" + capture,
                                         "!",
                                         "pcapparse",
                                         "dst-port=40000",
                                         "!",
                                         "application/x-rtp,media=video,clock-rate=90000,encoding-name=" + codec +
                                             ",payload=" + std::to_string(payloadType),
                                         "!",
                                         "rtpptdemux",
                                         "name=demux",
                                         "ignored-payload-types=" + ignored,
                                         "demux.src_" + std::to_string(payloadType),
                                         "!"};
    const std::vector<std::string> tail =
        h264 ? std::vector<std::string>{"rtph264depay",
                                        "!",
                                        "h264parse",
                                        "!",
                                        "video/x-h264,stream-format=byte-stream,alignment=au",
                                        "!",
                                        "filesink",
                                        "location=" + directory.File("published.h264")}
             : std::vector<std::string>{"rtpvp8depay", "!", "multifilesink",
                                        "location=" + directory.File("frame-%05d.vp8")};
    pipeline.insert(pipeline.end(), tail.begin(), tail.end());
    const auto depacketizing = ExternalProcess::Run(pipeline);
    EXPECT_EQ(depacketizing.exitCode, 0) << depacketizing.output << depacketizing.errors;
    if (depacketizing.exitCode != 0) {
        return "";
    }
    if (h264) {
        return directory.File("published.h264");
    }
    std::vector<std::string> frames;
    for (;;) {
        char name[32];
        std::snprintf(name, sizeof(name), "frame-%05zu.vp8", frames.size());
        std::ifstream file(directory.File(name), std::ios::binary);
        if (!file) {
            break;
        }
        frames.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return directory.WriteFile("published.ivf", Ivf(frames, width, height));
}

struct VideoRow {
    const char* name;
    // Names the row's test instance and properties.
    const char* key;
    // The only video codec the backend offers, by its encoding name.
    const char* codec;
    unsigned payloadType;
    // The ffprobe name of that codec.
    const char* probedCodec;
    tavrin::kovra::HardwareAcceleratedDecodingMode decoding;
};

// Test names and traces give a row by its name.
void PrintTo(const VideoRow& row, std::ostream* stream) {
    *stream << row.key;
}

// Sessions that publish the synthetic camera through the backend program, which offers one video codec.
class KovraServerVideoTest : public KovraServerUserMediaTest, public ::testing::WithParamInterface<VideoRow> {};

// The synthetic camera published by one session goes out converted and renders in a second session of the
// process: each frame the subscriber's renderer hands out is the source's picture at its time stamp. The
// published RTP, as the backend forwards it, is a stream that independent tools read and decode to the
// same pictures.
TEST_P(KovraServerVideoTest, ASyntheticCameraPublishedByOneSessionRendersFramesInAnother) {
    const VideoRow& row = GetParam();
    // Says why frames went unrendered, when some did.
    const tavrin::test::CapturingLogSink log;
    const tavrin::test::ScratchDirectory directory("tavrin-published-video");
    const std::string forwarded = directory.File("forwarded.pcap");
    // The backend program offers the row's codec alone and captures the RTP it forwards.
    MediaBackendProcess media;
    {
        const ScopedEnvironment codec("TAVRIN_TEST_BACKEND_VIDEO_CODEC", row.codec);
        const ScopedEnvironment captured("TAVRIN_TEST_BACKEND_RTP_CAPTURE", forwarded);
        ASSERT_TRUE(media.Start()) << "the backend program did not start";
    }
    // Discovery and the WebSocket trust both backends' authorities while this test runs.
    // One file per process: the media tests run at once, each against a backend with its own authority.
    const std::string bundle = ::testing::TempDir() + "media-backend-ca-" + std::to_string(getpid()) + ".pem";
    {
        std::ofstream out(bundle);
        out << std::ifstream(backend_->GetCaBundle()).rdbuf() << std::ifstream(media.caBundle).rdbuf();
    }
    const std::string previousBundle = std::getenv("SSL_CERT_FILE");
    setenv("SSL_CERT_FILE", bundle.c_str(), 1);
    struct RestoreBundle {
        std::string path;
        ~RestoreBundle() { setenv("SSL_CERT_FILE", path.c_str(), 1); }
    } restoreBundle{previousBundle};
    // Its application's own requests, as an application's server makes them.
    const auto token = [&media](const std::shared_ptr<KovraServer>& session, const std::string& sessionId,
                                const std::string& origin) {
        Answers answers;
        session->IssueStreamToken(media.applicationId, media.secret, sessionId, answers.Authentication(), origin, {});
        EXPECT_TRUE(PumpMainQueueUntil([&] { return answers.Count() > 0; }));
        const auto answer = answers.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        return answer.text;
    };
    const auto started = [&](std::string* sessionId) {
        auto session = NewSession(media.baseUri);
        session->Initialize(Options());
        Answers answers;
        session->Start(media.applicationId, media.secret, answers.Authentication(), nullptr, nullptr);
        const auto answer = answers.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk) << answer.text;
        *sessionId = answer.text;
        return session;
    };
    std::string publishingId;
    const auto publishing = started(&publishingId);
    std::string subscribingId;
    const auto subscribing = started(&subscribingId);
    Answers captured;
    auto synthetic = Tracks(false, true);
    synthetic.video.capabilityConstraints[tavrin::kovra::DeviceCapability::DeviceId] = {
        tavrin::kovra::DeviceConstraint(tavrin::kovra::ConstraintType::Exact, "Synthetic#syntheticVideo")};
    publishing->GetUserMedia(synthetic, Record(&captured));
    ASSERT_TRUE(PumpMainQueueUntil([&] { return captured.Count() > 0; }));
    const auto capture = captured.Wait();
    ASSERT_EQ(capture.status, RequestStatus::kOk);
    const auto camera = std::static_pointer_cast<tavrin::kovra::UserMediaStream>(capture.object);
    captured.ReleaseObjects();
    ASSERT_TRUE(camera);
    // The first frames captured, with their capture time stamps.
    FrameRecorder capturedFrames(kCapturedFramesKept);
    camera->SetFrameReadyCallback(camera->GetMediaStream()->GetVideoTracks().front(), capturedFrames.Callback());

    Answers published;
    publishing->Publish(token(publishing, publishingId, ""), camera->GetMediaStream(), published.Publication(),
                        {"camera"});
    ASSERT_TRUE(PumpMainQueueUntil([&] { return published.Count() > 0; }));
    const auto publication = published.Wait();
    ASSERT_EQ(publication.status, RequestStatus::kOk);
    const auto publisher = std::static_pointer_cast<tavrin::kovra::Publisher>(publication.object);
    published.ReleaseObjects();
    ASSERT_TRUE(publisher);

    Answers subscribed;
    tavrin::kovra::SubscribeOptions options;
    options.OriginStreamId = publisher->GetStreamId();
    subscribing->Subscribe(token(subscribing, subscribingId, publisher->GetStreamId()), subscribed.Subscription(),
                           options);
    ASSERT_TRUE(PumpMainQueueUntil([&] { return subscribed.Count() > 0; }));
    const auto subscription = subscribed.Wait();
    ASSERT_EQ(subscription.status, RequestStatus::kOk);
    const auto stream = std::static_pointer_cast<tavrin::kovra::MediaStream>(subscription.object);
    subscribed.ReleaseObjects();
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->GetVideoTracks().size(), 1U);

    // The subscriber renders into the platform's display device, which decodes, and hands each decoded frame
    // to the frame-ready callback; the callback reads it as I420.
    tavrin::kovra::RendererOptions devices;
    devices.useNullAudioDevice = true;
    devices.hardwareAcceleratedDecodingMode = row.decoding;
    auto renderer = stream->CreateRenderer(devices);
    ASSERT_TRUE(renderer);
    std::atomic<int> surfaces{0};
    renderer->SetRenderSurfaceReadyCallback(
        [&surfaces](const std::shared_ptr<tavrin::kovra::Renderer>&, const void*) { ++surfaces; });
    FrameRecorder rendered(kKovraServerUserMediaFramesToRender);
    renderer->SetFrameReadyCallback(stream->GetVideoTracks().front(), rendered.Callback());
    ASSERT_EQ(renderer->Start(), tavrin::kovra::RendererStartStatus::Ok);
    EXPECT_TRUE(PumpMainQueueUntil([&] { return rendered.Count() >= kKovraServerUserMediaFramesToRender; },
                                   std::chrono::seconds(20)))
        << rendered.Count() << " frames rendered";
    renderer->Stop();
    camera->SetFrameReadyCallback(camera->GetMediaStream()->GetVideoTracks().front(), {});
    EXPECT_EQ(surfaces.load(), 1);

    const auto frames = rendered.Frames();
    const auto arrivals = rendered.Arrivals();
    const auto sources = capturedFrames.Frames();
    ASSERT_FALSE(frames.empty()) << "no frame rendered";
    ASSERT_FALSE(sources.empty()) << "no frame captured";
    const auto& first = frames.front();
    ASSERT_EQ(first.pixelFormat, kI420PixelFormat);
    StrobeFrames strobe(first.width, first.height);
    // Source frame n carries the time stamp T0 + n * duration: the frame duration is the step between the
    // captured frames' time stamps. The first frame rendered is found by its picture.
    std::vector<int64_t> steps;
    for (size_t index = 1; index < sources.size(); ++index) {
        steps.push_back(sources[index].presentationTimeMicroseconds - sources[index - 1].presentationTimeMicroseconds);
    }
    ASSERT_FALSE(steps.empty());
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    const double duration = static_cast<double>(steps[steps.size() / 2]);
    ASSERT_GT(duration, 0);
    const size_t firstRendered = strobe.FindFrame(Pixels(first), 0, kSearchedFrames);
    // Both sessions read one steady clock: the capture time of source frame 0 on it.
    const double captureBase =
        static_cast<double>(sources.front().presentationTimeMicroseconds) -
        static_cast<double>(strobe.FindFrame(Pixels(sources.front()), 0, kSearchedFrames)) * duration;

    std::vector<size_t> matched;
    std::vector<double> psnrs;
    std::vector<double> latencies;
    std::vector<double> decodeLatencies;
    for (size_t index = 0; index < frames.size(); ++index) {
        const auto& frame = frames[index];
        // The picture among the next ones after the last frame's: the playout delay, and with it the offset
        // between capture and presentation times, may change while the stream plays. A frame out of order or
        // shown twice resembles none of them.
        const std::string pixels = Pixels(frame);
        const size_t n =
            matched.empty() ? firstRendered : strobe.FindFrame(pixels, matched.back() + 1, kSourceFramesSkipped + 1);
        const double psnr = KovraServerUserMediaPsnr(strobe.Frame(n), pixels);
        EXPECT_GE(psnr, kKovraServerUserMediaMinimumPsnr) << "frame " << n << " (rendered frame " << index << ")";
        matched.push_back(n);
        psnrs.push_back(psnr);
        // From capture to the frame decoded at the subscriber, and to the time the subscriber presents it.
        const double captureTime = captureBase + static_cast<double>(n) * duration;
        decodeLatencies.push_back((arrivals[index] - captureTime) / 1000);
        latencies.push_back((static_cast<double>(frame.presentationTimeMicroseconds) - captureTime) / 1000);
    }
    const double meanPsnr = std::accumulate(psnrs.begin(), psnrs.end(), 0.0) / psnrs.size();
    std::cout << row.name << ": " << frames.size() << " frames rendered (" << first.width << "x" << first.height
              << ", one every " << duration << " us), first " << matched.front() << ", PSNR mean " << meanPsnr
              << " dB, lowest " << *std::min_element(psnrs.begin(), psnrs.end()) << " dB; capture to decoded p50 "
              << Percentile(decodeLatencies, 50) << " ms, p95 " << Percentile(decodeLatencies, 95)
              << " ms; capture to presentation p50 " << Percentile(latencies, 50) << " ms, p95 "
              << Percentile(latencies, 95) << " ms\n";
    RecordProperty(std::string("FramesRendered") + row.key, std::to_string(frames.size()));
    RecordProperty(std::string("MeanPsnr") + row.key, std::to_string(meanPsnr));

    renderer.reset();
    stream->Stop("done");
    publisher->Stop("done");
    EXPECT_TRUE(PumpMainQueueUntil([&] { return publisher->HasEnded(); }));

    // The capture reads as lossless in tshark's stream analysis: each stream, its FEC in its sequence space
    // included, has every sequence number.
    std::string analysis;
    const auto losses = CapturedStreamLosses(forwarded, &analysis);
    EXPECT_FALSE(losses.empty()) << analysis;
    for (const auto& stream : losses) {
        EXPECT_EQ(stream.second, 0) << "stream " << stream.first << "\n" << analysis;
    }

    // The published stream as the backend forwarded it: depacketized by GStreamer, read by ffprobe and
    // decoded by ffmpeg into the source's pictures, in order.
    const std::string publishedStream =
        DepacketizedVideo(directory, forwarded, row.codec, row.payloadType, first.width, first.height);
    ASSERT_FALSE(publishedStream.empty());
    const auto probe = ExternalProcess::Run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                             "-show_entries", "stream=codec_name,width,height,nb_read_frames", "-of",
                                             "default=noprint_wrappers=1", publishedStream});
    ASSERT_EQ(probe.exitCode, 0) << probe.errors;
    auto probed = ProbedFields(probe.output);
    EXPECT_EQ(probed["codec_name"], row.probedCodec) << probe.output;
    EXPECT_EQ(probed["width"], std::to_string(first.width)) << probe.output;
    EXPECT_EQ(probed["height"], std::to_string(first.height)) << probe.output;
    // Every frame rendered went through the backend.
    EXPECT_GE(std::atol(probed["nb_read_frames"].c_str()), static_cast<long>(frames.size())) << probe.output;
    const auto decoding = ExternalProcess::Run({"ffmpeg", "-v", "error", "-y", "-i", publishedStream, "-f", "rawvideo",
                                                "-pix_fmt", "yuv420p", directory.File("decoded.yuv")});
    ASSERT_EQ(decoding.exitCode, 0) << decoding.errors;
    const std::string decoded = directory.ReadFile("decoded.yuv");
    const size_t pictureSize = strobe.Frame(0).size();
    EXPECT_EQ(decoded.size() % pictureSize, 0U);
    // The source frames the publisher sent, in order.
    std::vector<size_t> sent;
    std::vector<double> decodedPsnrs;
    for (size_t offset = 0; offset + pictureSize <= decoded.size(); offset += pictureSize) {
        const std::string picture = decoded.substr(offset, pictureSize);
        const size_t n = sent.empty() ? strobe.FindFrame(picture, 0, kSearchedFrames)
                                      : strobe.FindFrame(picture, sent.back() + 1, kSourceFramesSkipped + 1);
        const double psnr = KovraServerUserMediaPsnr(strobe.Frame(n), picture);
        EXPECT_GE(psnr, kKovraServerUserMediaMinimumPsnr)
            << "decoded picture " << decodedPsnrs.size() << ", source frame " << n;
        decodedPsnrs.push_back(psnr);
        sent.push_back(n);
    }
    ASSERT_FALSE(sent.empty()) << "ffmpeg decoded no picture";

    // Every frame rendered was sent, and at least 95 % of the frames sent from the first one rendered (a key
    // frame) to the last arrive.
    std::vector<size_t> sentWhileRendering;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(sentWhileRendering),
                 [&matched](size_t n) { return n >= matched.front() && n <= matched.back(); });
    std::ostringstream missing;
    for (const size_t n : sentWhileRendering) {
        if (!std::binary_search(matched.begin(), matched.end(), n)) {
            missing << " " << n;
        }
    }
    for (const size_t n : matched) {
        EXPECT_TRUE(std::binary_search(sent.begin(), sent.end(), n)) << "frame " << n << " rendered, never sent";
    }
    std::string drops;
    for (const auto& line : log.Lines()) {
        if (line.message.find("Dropping") != std::string::npos && drops.size() < 2000) {
            drops += "\n" + line.message;
        }
    }
    EXPECT_GE(frames.size() * 100, sentWhileRendering.size() * 95)
        << frames.size() << " of " << sentWhileRendering.size() << " frames sent rendered; missing:" << missing.str()
        << drops;
    std::cout << row.name << ": published stream " << probed["codec_name"] << " " << probed["width"] << "x"
              << probed["height"] << ", " << probed["nb_read_frames"] << " frames; ffmpeg decoded "
              << decodedPsnrs.size() << " (source frames " << sent.front() << " to " << sent.back() << "), PSNR mean "
              << std::accumulate(decodedPsnrs.begin(), decodedPsnrs.end(), 0.0) /
                     static_cast<double>(std::max<size_t>(decodedPsnrs.size(), 1))
              << " dB; " << frames.size() << " of the " << sentWhileRendering.size()
              << " frames sent while rendering rendered\n";
}

// The default encoder type and decoding mode: the platform's H.264 encoder and decoder.
INSTANTIATE_TEST_SUITE_P(Codecs, KovraServerVideoTest,
                         ::testing::Values(VideoRow{"H.264 over the platform's encoder and decoder", "H264Platform",
                                                    "H264", protocol::sdp::SdpDefaults::kH264PayloadType, "h264",
                                                    tavrin::kovra::HardwareAcceleratedDecodingMode::Automatic},
                                           VideoRow{"H.264 decoded in software", "H264Software", "H264",
                                                    protocol::sdp::SdpDefaults::kH264PayloadType, "h264",
                                                    tavrin::kovra::HardwareAcceleratedDecodingMode::Off},
                                           VideoRow{"VP8", "VP8", "VP8", protocol::sdp::SdpDefaults::kVP8PayloadType,
                                                    "vp8", tavrin::kovra::HardwareAcceleratedDecodingMode::Automatic}),
                         [](const ::testing::TestParamInfo<VideoRow>& info) { return std::string(info.param.key); });

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
