/*
 * Delivers raw video frames and audio samples from a URI by running ffmpeg and reading its output
 * through two named pipes. The first read of either track probes the streams, settles the media
 * parameters, creates the pipes and launches the decoder, while the other track waits. Every later
 * read fills one fixed-size frame, stamps it from a frame counter and a clock start shared by both
 * tracks, and checks timeouts and drift. The tracks stop together: a pipe error, a timeout or too
 * much drift on one ends both. A track that is missing while the other runs is replaced by black
 * frames or silence. Media information must be set before the first read.
 */
#include "Media/UriMediaSourceReader.h"

#include "Media/FfprobeStreamsInspector.h"
#include "Media/Video/YuvFrame.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/ProcessUtilities.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/NamedPipeFactory.h"
#include "Common/Memory/Posix/NamedPipe.h"
#include "Common/System/Checks.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Sdp/SdpDefaults.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>

namespace tavrin {
namespace media {

namespace {

using memory::NamedPipeResultStatus;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr microseconds kOneSecond{1000000};
constexpr milliseconds kSilencePacingStep{10};

// One throttled drift message, shared by every reader of the process.
struct DriftThrottle {
    // Marks that nothing has been logged yet.
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::min();
    std::atomic<int64_t> lastLogged{kNever};
    std::atomic<uint64_t> dropped{0};

    // Whether to log now, and how many were dropped since the last one.
    bool Take(int64_t now, uint64_t* droppedSince) {
        int64_t last = lastLogged.load(std::memory_order_relaxed);
        // Places the last message eleven seconds in the past, so the first call passes as long as
        // the interval is no longer than that.
        if (last == kNever) {
            last = now - 11000000;
        }
        if (now - last < UriMediaSourceReader::kDriftLogInterval.count()) {
            // Relaxed ordering is enough, because these values steer logging and guard no other
            // data.
            dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        lastLogged.store(now, std::memory_order_relaxed);
        *droppedSince = dropped.exchange(0, std::memory_order_relaxed);
        return true;
    }
};

// Each kind of message has its own throttle, so a frequent one cannot silence the others.
DriftThrottle& VideoDriftThrottle() {
    static DriftThrottle throttle;
    return throttle;
}
DriftThrottle& AudioDriftThrottle() {
    static DriftThrottle throttle;
    return throttle;
}
DriftThrottle& TrackDriftThrottle() {
    static DriftThrottle throttle;
    return throttle;
}

// Literals: a control payload keeps the pointer, not a copy.
const char* StatusName(NamedPipeResultStatus status) {
    switch (status) {
        case NamedPipeResultStatus::kOk:
            return "Ok";
        case NamedPipeResultStatus::kEndOfFile:
            return "End of File";
        case NamedPipeResultStatus::kFailed:
            return "Failed";
        case NamedPipeResultStatus::kTimeout:
            return "Timeout";
    }
    // Reached only by a value outside the enumerators handled above.
    return "Unknown";
}

// Turns a fractional frame rate into a whole one: 29.97 gives 30 and 12.5 gives 13.
uint64_t RoundHalfAwayFromZero(double value) {
    return static_cast<uint64_t>(std::llround(value));
}

// A folder only this process's user can enter, under TMPDIR (or /tmp).
std::string MakePrivateFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/TAVRIN_XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer that ends in a
    // null character.
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    TAVRIN_CHECK(::mkdtemp(text.data()) != nullptr,
                 "Failed to create a private folder for pipes in [" << pattern << "]: " << std::strerror(errno));
    return std::string(text.data());
}

}  // namespace

// Before C++17, static constexpr members need a definition outside the class once they are bound
// to a reference, as streaming or comparing them can do.
constexpr pipeline::MediaProtocol UriMediaSourceReader::kVideoMediaProtocol;
constexpr pipeline::MediaProtocol UriMediaSourceReader::kAudioMediaProtocol;
constexpr microseconds UriMediaSourceReader::kDriftLogInterval;

UriMediaSourceReader::UriMediaSourceReader(
    const std::shared_ptr<const UriMediaSourceCommandLineOptions::Options>& options,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<const environment::ProcessUtilities>& processUtilities,
    const std::shared_ptr<logging::Logger>& logger)
    : options_(options),
      payloadFactory_(payloadFactory),
      bufferFactory_(bufferFactory),
      timeProvider_(timeProvider),
      controlPacketFactory_(controlPacketFactory),
      processUtilities_(processUtilities),
      logger_(logger),
      ffmpegOptions_(options, logger, true) {
    // The entry found here supplies the clock rate from which ReadVideo computes RTP time stamps.
    const auto entry = protocol::sdp::SdpDefaults::kVideoPayloadTypes.find(kVideoMediaProtocol);
    TAVRIN_CHECK(entry != protocol::sdp::SdpDefaults::kVideoPayloadTypes.end(),
                 "Unsupported video protocol in UriMediaSourceReader: [" << kVideoMediaProtocol << "]");
    payloadTypeStruct_ = entry->second;
    // The folder has to exist first, because both pipe paths lie inside it.
    pipeFolder_ = MakePrivateFolder();
    videoPipe_ = CreatePipe("video00");
    audioPipe_ = CreatePipe("audio00");
}

UriMediaSourceReader::~UriMediaSourceReader() {
    isStarted_.store(false);
    // The pipes are destroyed before the folder is removed, since rmdir only succeeds on an empty
    // one.
    videoPipe_->Destroy();
    audioPipe_->Destroy();
    // Ends and reaps the decoder before its pipes' folder goes.
    ffmpegProcess_.reset();
    ::rmdir(pipeFolder_.c_str());
}

std::shared_ptr<memory::INamedPipe> UriMediaSourceReader::CreatePipe(const std::string& trackName) const {
    std::ostringstream uri;
    if (options_->uri) {
        uri << *options_->uri;
    }
    // Sixteen hexadecimal digits and the terminating null character.
    char hash[17];
    std::snprintf(hash, sizeof(hash), "%016llx", static_cast<unsigned long long>(std::hash<std::string>()(uri.str())));
    const std::string name = std::string(hash) + "_" + trackName;
    // The unique name, inside the private folder rather than the shared temporary one.
    const std::string unique = memory::NamedPipeFactory::MakeUniquePipeFullName(name);
    // Keeps the part after the last slash. Without a slash, npos + 1 wraps to 0 and the whole name
    // is kept.
    const std::string path = pipeFolder_ + "/" + unique.substr(unique.find_last_of('/') + 1);
    return std::make_shared<memory::posix::NamedPipe>(path, bufferFactory_, timeProvider_, logger_);
}

std::string UriMediaSourceReader::GetVideoPipePath() const {
    return videoPipe_->GetPath();
}

std::string UriMediaSourceReader::GetAudioPipePath() const {
    return audioPipe_->GetPath();
}

// Tests the same values that StartOnce insists on, so a caller can find out beforehand whether a
// read may start.
bool UriMediaSourceReader::IsMediaInfoComplete() const {
    return width_ != 0 && height_ != 0 && framesPerSecond_ != 0 && channels_ != 0 && sampleRate_ != 0 &&
           audioFrameDuration_.count() != 0;
}

// These are starting values. If probing finds a video stream, StartOnce replaces the size and the
// frame rate; if it finds only audio, they stay and shape the black frames.
void UriMediaSourceReader::SetVideoMediaInfo(const pipeline::PayloadIdentifier& identifier, uint64_t width,
                                             uint64_t height, uint64_t framesPerSecond) {
    videoPayloadIdentifier_ = identifier;
    width_ = width;
    height_ = height;
    framesPerSecond_ = framesPerSecond;
    UpdateVideoDerivedValues();
}

// Sample rate and frame rate stay as given here, whereas StartOnce later sets the channel count to
// one.
void UriMediaSourceReader::SetAudioMediaInfo(const pipeline::PayloadIdentifier& identifier, uint8_t channels,
                                             uint64_t sampleRate, uint64_t audioFramesPerSecond) {
    audioPayloadIdentifier_ = identifier;
    channels_ = channels;
    sampleRate_ = sampleRate;
    audioFramesPerSecond_ = audioFramesPerSecond;
    UpdateAudioDerivedValues();
}

void UriMediaSourceReader::UpdateVideoDerivedValues() {
    // Integer division: 30 frames per second give 33333 microseconds. A rate of zero gives a zero
    // duration instead of a division by zero.
    frameDuration_ = framesPerSecond_ == 0 ? microseconds(0) : microseconds(kOneSecond.count() / framesPerSecond_);
    // The plane layout is computed only for a real size; until then an empty layout is kept.
    yuvDimensions_ = width_ != 0 && height_ != 0
                         ? video::YuvFrame::CalculateYuv420PlaneDimensions(kVideoMediaProtocol, width_, height_)
                         : video::YuvDimensions();
    videoPayloadInfo_ = pipeline::video::VideoPayloadInfo();
    videoPayloadInfo_.displayDimensions = {width_, height_};
    videoPayloadInfo_.storageDimensions = {width_, height_};
    videoPayloadInfo_.sourceDeviceFacingMode = static_cast<pipeline::SourceDeviceFacingMode>(0);
    videoPayloadInfo_.frameNumber = -1;
    videoPayloadInfo_.interlacingMode = static_cast<pipeline::video::InterlacingMode>(0);
}

void UriMediaSourceReader::UpdateAudioDerivedValues() {
    audioFrameDuration_ =
        audioFramesPerSecond_ == 0 ? microseconds(0) : microseconds(kOneSecond.count() / audioFramesPerSecond_);
    // Example: 50 frames per second last 20000 microseconds each, which at 48000 Hz is 960
    // samples, or 1920 bytes for one channel of two-byte samples.
    samplesPerFrame_ = pipeline::audio::Audio::GetNumberOfSamplesPositive(audioFrameDuration_,
                                                                          pipeline::audio::Audio::Hertz(sampleRate_));
    bytesPerFrame_ = samplesPerFrame_ * channels_ * 2;
    audioPayloadInfo_.channels = static_cast<pipeline::audio::AudioChannels>(channels_);
    audioPayloadInfo_.sampleRate = sampleRate_;
    audioPayloadInfo_.samples = samplesPerFrame_;
}

void UriMediaSourceReader::StopReading() {
    // Only the first call does the work. The flag is raised before the latch is released, while
    // Start arms the latch before it reads the flag, so whichever comes second releases the
    // waiting read.
    if (isStopRequested_.exchange(true)) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << "A source stopped reading: stopping both tracks";
    StopAllTracks();
    // Releases a first read that waits for the other track, which will not come.
    startLatch_.Reset(0);
}

// --- start-up --------------------------------------------------------------------------------

void UriMediaSourceReader::StartOnce() {
    // Both read methods come through here each time, so the finished case avoids the mutex. The
    // acquire load pairs with the release store at the end and makes the values set during
    // start-up visible.
    if (isStarted_.load(std::memory_order_acquire)) {
        return;
    }
    std::lock_guard<std::mutex> lock(startMutex_);
    // The other track may have finished the start while this one waited for the mutex.
    if (isStarted_.load(std::memory_order_acquire)) {
        return;
    }
    TAVRIN_CHECK(width_ != 0 && height_ != 0 && framesPerSecond_ != 0 && channels_ != 0 && sampleRate_ != 0 &&
                     audioFrameDuration_.count() != 0,
                 "Not initialized");

    // The largest count stands for "for ever".
    const uint64_t retries =
        options_->retry == std::numeric_limits<uint64_t>::max() ? options_->retry - 1 : options_->retry;
    // A stop ends the probing: both tracks are inactive then, and nothing is started.
    for (uint64_t attempt = 0; !isStopRequested_.load(); ++attempt) {
        const Steady tryStart = Now();
        const auto probe = ffmpegOptions_.GetFfprobeInputCommand();
        const FfprobeStreamsInspector inspector(FfprobeStreamsInspector::Options{true}, probe.text, probe.pipeline,
                                                processUtilities_, logger_);
        // A try fails if no stream was found at all, or if a kind of stream was reported without a
        // usable entry.
        const bool failed = (inspector.GetVideoStreams().empty() && inspector.GetAudioStreams().empty()) ||
                            (inspector.HasVideoStream() && inspector.GetVideoStreams().empty()) ||
                            (inspector.HasAudioStream() && inspector.GetAudioStreams().empty());
        // The first try is not a retry: with a retry count of 2, attempts 0, 1 and 2 run, which
        // makes three. The last one goes on to the final failure below.
        if (failed && attempt != retries && !isStopRequested_.load()) {
            TAVRIN_LOG(logger_, Info) << "Failed to detect streams on try: [" << attempt + 1 << "]";
            const auto elapsed = Now() - tryStart;
            // Spaces the tries at least a second apart: one that took 300 ms is followed by a
            // sleep of 700 ms.
            if (elapsed < kOneSecond) {
                std::this_thread::sleep_for(kOneSecond - elapsed);
            }
            continue;
        }
        // Out of tries: both tracks become inactive, so Start launches nothing and the reads
        // report the end of the stream.
        if (failed) {
            TAVRIN_LOG(logger_, Warn) << "Failed to detect streams on last try: [" << attempt + 1 << "]";
            videoState_.isActive.store(false, std::memory_order_release);
            audioState_.isActive.store(false, std::memory_order_release);
            videoPipe_->Close();
            audioPipe_->Close();
            break;
        }
        // A missing kind only switches off its own track; FillFrame supplies filler for it while
        // the other one runs.
        if (inspector.GetVideoStreams().empty()) {
            videoState_.isActive.store(false, std::memory_order_release);
        }
        if (inspector.GetAudioStreams().empty()) {
            audioState_.isActive.store(false, std::memory_order_release);
        }
        TAVRIN_LOG(logger_, Info) << "Detected streams: video: [" << (videoState_.isActive.load() ? 1 : 0)
                                  << "], audio: [" << (audioState_.isActive.load() ? 1 : 0) << "]";
        if (videoState_.isActive.load()) {
            // The first video stream, which is also what the decoder's default mapping selects.
            const auto& stream = inspector.GetVideoStreams().front();
            uint64_t width = stream.dimensions.width;
            uint64_t height = stream.dimensions.height;
            if (options_->videoDimensionsMax) {
                const auto& max = *options_->videoDimensionsMax;
                // Shrinks to the width limit and then to the height limit, keeping the aspect
                // ratio; smaller sources are not enlarged. Example: 1920x1080 with a limit of
                // 1000x1000 has a ratio of 1.92, which gives 1000x562, and the rounding below
                // makes it 1000x560.
                double ratio = static_cast<double>(width) / static_cast<double>(max.width);
                if (ratio > 1.0) {
                    height = static_cast<uint64_t>(static_cast<double>(height) / ratio);
                    width = max.width;
                }
                ratio = static_cast<double>(height) / static_cast<double>(max.height);
                if (ratio > 1.0) {
                    width = static_cast<uint64_t>(static_cast<double>(width) / ratio);
                    height = max.height;
                }
                // Rounds both sides down to a multiple of four, only when a limit is set. A side
                // shorter than four becomes zero and is caught by VerifyMediaInfo.
                width -= width % 4;
                height -= height % 4;
            }
            width_ = width;
            height_ = height;
            UpdateVideoDerivedValues();
            TAVRIN_LOG(logger_, Info) << "Detected video dimensions: " << pipeline::video::Dimensions{width_, height_};
            uint64_t rate = 0;
            if (options_->videoFps) {
                rate = static_cast<uint64_t>(options_->videoFps->value());
            } else {
                // A rate of 30000/1001 is about 29.97 and becomes 30, since the reader and the
                // decoder command work with whole rates.
                rate = RoundHalfAwayFromZero(static_cast<double>(stream.frameRate.numerator()) /
                                             static_cast<double>(stream.frameRate.denominator()));
            }
            if (options_->videoFpsMax) {
                const auto max = static_cast<uint64_t>(options_->videoFpsMax->value());
                if (options_->videoFpsMaxRoundToMultiple) {
                    // Halves the rate until it fits: 50 with a limit of 30 gives 25, and 60 with a
                    // limit of 25 goes through 30 to 15. The shift drops a remainder.
                    while (rate > max) {
                        rate >>= 1;
                    }
                } else {
                    rate = std::min(rate, max);
                }
            }
            framesPerSecond_ = rate;
            // Needed again because the frame duration depends on the rate, which was not known at
            // the first update.
            UpdateVideoDerivedValues();
            TAVRIN_LOG(logger_, Info) << "Detected framesPerSecond: " << framesPerSecond_ << "Hz";
        }
        break;
    }
    // One channel whatever the source builder asked: the decoder is told the same.
    channels_ = 1;
    // Changing the channel count changes the bytes per audio frame, so the derived values must
    // follow before anything is read.
    UpdateAudioDerivedValues();

    // Checked again because probing may have replaced the values that were valid on entry.
    VerifyMediaInfo();
    Start();

    const milliseconds delay = options_->prerollDelay;
    if (delay.count() != 0 && !isStopRequested_.load()) {
        TAVRIN_LOG(logger_, Info) << "PrerollDelay: [" << delay.count() << "ms]";
        // The decoder has already been launched, so it runs during this pause. A negative delay is
        // logged but not slept.
        if (delay.count() > 0) {
            std::this_thread::sleep_for(delay);
        }
    }
    // Example: 500 ms at 25 frames per second is 12.5 and rounds to 13 frames. Audio then skips
    // the length of those frames, 520 ms, and not the configured 500 ms, which keeps the tracks
    // aligned. At 48000 Hz with one channel that is 24960 samples or 49920 bytes.
    const uint64_t skipFrames = RoundHalfAwayFromZero(static_cast<double>(options_->prerollSkipDuration.count()) /
                                                      1000.0 * static_cast<double>(framesPerSecond_));
    videoState_.bytesToSkip = skipFrames * yuvDimensions_.totalSize;
    audioState_.bytesToSkip = pipeline::audio::Audio::GetNumberOfSamplesPositive(
                                  microseconds(static_cast<int64_t>(skipFrames) * frameDuration_.count()),
                                  pipeline::audio::Audio::Hertz(sampleRate_)) *
                              channels_ * 2;
    // Set last, so no read gets past StartOnce before the sizes, the process and the skip counts
    // are ready.
    isStarted_.store(true, std::memory_order_release);
}

void UriMediaSourceReader::VerifyMediaInfo() const {
    TAVRIN_CHECK(width_ != 0, "width is not initalized");
    TAVRIN_CHECK(height_ != 0, "height is not initalized");
    TAVRIN_CHECK(framesPerSecond_ != 0, "framesPerSecond is not initalized");
    TAVRIN_CHECK(channels_ != 0, "channels is not initalized");
    TAVRIN_CHECK(sampleRate_ != 0, "sampleRate is not initalized");
}

// Runs inside StartOnce with the start mutex held. With both tracks inactive it returns before any
// pipe or process is created.
void UriMediaSourceReader::Start() {
    TAVRIN_CHECK(!isStarted_.load(), "Already started");
    const bool video = videoState_.isActive.load();
    const bool audio = audioState_.isActive.load();
    if (!video && !audio) {
        return;
    }
    // Armed so that the first media reads of the two tracks wait for each other. This has to
    // happen before the stop flag is read.
    startLatch_.Reset(numberOfTracks_);
    if (isStopRequested_.load()) {
        // A stop that came before the latch was armed has released it already.
        startLatch_.Reset(0);
        return;
    }
    // The pipes must exist before the launch, since ffmpeg opens its outputs by path and would
    // otherwise create ordinary files there.
    if (video && !videoPipe_->Exists() && !videoPipe_->Create()) {
        TAVRIN_FAIL("Failed to create pipe: [" << videoPipe_->GetPath() << "]");
    }
    if (audio && !audioPipe_->Exists() && !audioPipe_->Create()) {
        TAVRIN_FAIL("Failed to create pipe: [" << audioPipe_->GetPath() << "]");
    }
    bool bypass = false;
    const auto command = ffmpegOptions_.GetFfmpegFullCommand(
        UriMediaSourceFfmpegOptions::VideoInfo{video, width_, height_, framesPerSecond_}, videoPipe_->GetPath(),
        UriMediaSourceFfmpegOptions::AudioInfo{audio, channels_, sampleRate_}, audioPipe_->GetPath(), &bypass);
    // The pipes exist and the tracks stay active, so whatever is started by hand from the logged
    // command can feed them.
    if (bypass) {
        TAVRIN_LOG(logger_, Info) << "Bypassing the start of ffmpeg: [" << command.text << "]";
        return;
    }
    TAVRIN_LOG(logger_, Info) << "Starting ffmpeg: [" << command.text << "]";
    // Launches the word form, so no shell interprets the arguments. The process is kept as a
    // member, which lets the destructor end it before the folder is removed.
    ffmpegProcess_ = processUtilities_->LaunchProcess(command.pipeline);
}

// --- reading ---------------------------------------------------------------------------------

UriMediaSourceReader::Steady UriMediaSourceReader::Now() const {
    // The steady clock never jumps with changes to the system time, which would upset the time
    // stamps and timeouts.
    return std::chrono::duration_cast<microseconds>(timeProvider_->GetSteadyClockTimePoint().time_since_epoch());
}

// Changes the state: the first call returns the longer-term start-up limit set for the first
// frame, later ones the ordinary timeout. When bytes are skipped first, that skip uses up the
// first value.
milliseconds UriMediaSourceReader::NextTimeout(StreamState* state) const {
    if (!state->isFirstReadDone) {
        state->isFirstReadDone = true;
        return options_->readTimeoutForFirstFrame;
    }
    return options_->readTimeout;
}

// The flags go down before the pipes close, so a reader that is just opening its pipe sees the
// stop when it checks again.
void UriMediaSourceReader::StopAllTracks() {
    videoState_.isActive.store(false, std::memory_order_release);
    audioState_.isActive.store(false, std::memory_order_release);
    videoPipe_->Close();
    audioPipe_->Close();
}

// Fills the buffer from the pipe while the track is active, and with black or silence while it is
// not. False means that the caller has to send an end of stream instead of media.
bool UriMediaSourceReader::FillFrame(StreamState* state, memory::INamedPipe* pipe, bool otherActive, bool isVideo,
                                     uint8_t* bytes, size_t size) {
    if (state->isActive.load(std::memory_order_acquire)) {
        if (!pipe->IsOpen() && !pipe->TryOpen(memory::NamedPipeType::kRead)) {
            TAVRIN_FAIL("Failed to open pipe: [" << *pipe << "]");
        }
        if (!state->isActive.load(std::memory_order_acquire)) {
            // Stopped while the pipe opened, after the stop's Close found nothing to close.
            pipe->Close();
            return false;
        }
        // Skips the preroll once. The count is cleared before the attempt, so it is never applied
        // twice.
        if (state->bytesToSkip != 0) {
            const uint64_t skip = state->bytesToSkip;
            state->bytesToSkip = 0;
            const auto result = pipe->Skip(skip, NextTimeout(state));
            if (result.status != NamedPipeResultStatus::kOk) {
                state->lastPipeStatus = result.status;
                LogPipeIoError(*pipe, result.status, result.processed, skip);
                StopAllTracks();
                return false;
            }
        }
        const auto result = pipe->Read(bytes, size, NextTimeout(state));
        state->lastPipeStatus = result.status;
        // Only a complete frame is used. A timeout, an error or an end in the middle of a frame
        // stops both tracks, and the part already read is discarded.
        if (result.status != NamedPipeResultStatus::kOk) {
            LogPipeIoError(*pipe, result.status, result.processed, size);
            StopAllTracks();
            return false;
        }
        return true;
    }
    // Both tracks are inactive and this one has not reported its end yet. After the report,
    // further reads return filler frames.
    if (!otherActive && !state->isEndOfStreamSent) {
        return false;
    }
    if (!isVideo) {
        // Zero is silence for signed 16 bit samples.
        std::memset(bytes, 0, size);
        return true;
    }
    const auto& d = yuvDimensions_;
    // The plane offsets below hold only for a buffer of exactly this layout, so any other size is
    // just cleared.
    if (d.totalSize != size) {
        std::memset(bytes, 0, size);
        TAVRIN_LOG(logger_, Warn) << "Wrong yuvDimensions size [" << d.totalSize << "], expected [" << size << "]";
        return true;
    }
    // The planes follow one another. For 1280x720 with row strides of 1280 and 640, U starts at
    // 921600 and V at 921600 + 230400 = 1152000.
    const size_t uOffset = d.planeHeights[0] * video::YuvFrame::GetPlaneRowStride(0, d);
    const size_t vOffset = uOffset + d.planeHeights[1] * video::YuvFrame::GetPlaneRowStride(1, d);
    // Black in limited range YUV is 16 for luma and 128 for both chroma planes; all zeros would
    // show as green.
    std::memset(bytes, 16, d.planeSizes[0]);
    std::memset(bytes + uOffset, 128, d.planeSizes[1]);
    std::memset(bytes + vOffset, 128, d.planeSizes[2]);
    return true;
}

// Called after the first frame has been filled, so probing and connecting do not count as media
// time. Whichever track arrives first sets one start for both, which keeps their time stamps
// comparable.
void UriMediaSourceReader::StartClockOnce() {
    if (isClockStarted_.load(std::memory_order_acquire)) {
        return;
    }
    std::lock_guard<std::mutex> lock(clockMutex_);
    if (isClockStarted_.load(std::memory_order_relaxed)) {
        return;
    }
    const Steady now = Now();
    videoState_.startTime = now;
    audioState_.startTime = now;
    // Gives a track without any frames a recent time stamp, so the timeout check does not take it
    // for stalled straight away.
    videoState_.lastTimeStamp.store(now.count(), std::memory_order_relaxed);
    audioState_.lastTimeStamp.store(now.count(), std::memory_order_relaxed);
    isClockStarted_.store(true, std::memory_order_release);
}

// The first call returns a control packet with the frame rate, and later calls return frames or an
// end of stream. StartOnce must come first, because probing can change both the rate and the frame
// size.
std::shared_ptr<pipeline::Payload> UriMediaSourceReader::ReadVideo() {
    StartOnce();
    if (!videoState_.isFramesPerSecondSent) {
        videoState_.isFramesPerSecondSent = true;
        return controlPacketFactory_->CreatePacket(
            pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kSetFramesPerSecond,
                                                  static_cast<uint64_t>(framesPerSecond_)),
            pipeline::PayloadIdentifier(0));
    }
    const size_t size = yuvDimensions_.totalSize;
    // Reached on the second call at the earliest, since the control packet returns before it. The
    // first video frame therefore waits until audio reading has begun as well.
    startLatch_.CountDownAndWait();
    auto buffer = bufferFactory_->CreateBufferForOverwrite(size, bufferFactory_->CalculateBufferCapacity(size));
    uint8_t* bytes = buffer->GetDirectPointer()->GetPointer();
    if (!FillFrame(&videoState_, videoPipe_.get(), audioState_.isActive.load(std::memory_order_acquire), true, bytes,
                   size)) {
        return CreateEndOfStreamPayload(&videoState_, videoPayloadIdentifier_);
    }
    StartClockOnce();
    const Steady now = Now();
    // Computed from the frame count rather than by adding durations, so rounding does not build
    // up: at 30 frames per second, frame 3 lies at 100000 microseconds, while three durations of
    // 33333 make 99999.
    const microseconds timeStamp(videoState_.startTime.count() +
                                 static_cast<int64_t>(videoState_.frameCount * kOneSecond.count() / framesPerSecond_));
    // Converts microseconds to clock ticks: with a clock rate of 90000, two seconds are 180000
    // ticks.
    const double rtp = static_cast<double>(payloadTypeStruct_.clockRate) * static_cast<double>(timeStamp.count()) /
                       static_cast<double>(kOneSecond.count());
    // Clamped first, because converting a double outside the range of the integer type is
    // undefined.
    const uint64_t rtpTimeStamp = rtp >= 18446744073709551615.0 ? std::numeric_limits<uint64_t>::max()
                                  : rtp <= 0.0                  ? 0
                                                                : static_cast<uint64_t>(std::round(rtp));
    pipeline::PayloadBuilder builder;
    const auto payload = builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
                             .WithMediaType(pipeline::MediaType::kVideo)
                             .WithMediaProtocol(kVideoMediaProtocol)
                             .WithSequenceNumber(videoState_.frameCount)
                             .WithLocalTimeStamp(now)
                             .WithSegmentStartTimeStamp(now)
                             .WithTimeStamp(timeStamp)
                             .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kCapture)
                             .WithDuration(frameDuration_)
                             .WithRtpTimeStamp(rtpTimeStamp)
                             .WithPayloadIdentifier(videoPayloadIdentifier_)
                             .WithPayloadInfo(pipeline::PayloadInfo(videoPayloadInfo_))
                             .BuildPayload();
    ++videoState_.frameCount;
    // Published for the other thread: ReadAudio waits on this value when it produces silence.
    videoState_.lastTimeStamp.store(timeStamp.count(), std::memory_order_relaxed);
    // Runs after the payload is built, so this frame is still delivered even if the check stops
    // the tracks; the next read notices the stop.
    VerifyAllTracksStillActive(now);
    return payload;
}

// Follows the same path as ReadVideo without the control packet, and waits for the video track
// when it has to invent silence.
std::shared_ptr<pipeline::Payload> UriMediaSourceReader::ReadAudio() {
    StartOnce();
    const size_t size = bytesPerFrame_;
    startLatch_.CountDownAndWait();
    auto buffer = bufferFactory_->CreateBufferForOverwrite(size, bufferFactory_->CalculateBufferCapacity(size));
    uint8_t* bytes = buffer->GetDirectPointer()->GetPointer();
    // Remembered from before the fill to decide on pacing: data from the pipe arrives at the
    // decoder's pace, while silence is ready at once.
    const bool fromPipe = audioState_.isActive.load(std::memory_order_acquire);
    if (!FillFrame(&audioState_, audioPipe_.get(), videoState_.isActive.load(std::memory_order_acquire), false, bytes,
                   size)) {
        return CreateEndOfStreamPayload(&audioState_, audioPayloadIdentifier_);
    }
    StartClockOnce();
    const microseconds timeStamp(
        audioState_.startTime.count() +
        static_cast<int64_t>(audioState_.frameCount * kOneSecond.count() / audioFramesPerSecond_));
    if (!fromPipe) {
        // Silence keeps pace with the video track.
        while (videoState_.isActive.load(std::memory_order_acquire) &&
               videoState_.lastTimeStamp.load(std::memory_order_relaxed) < timeStamp.count()) {
            // The loop also ends when video becomes inactive, since its time stamp would then stop
            // advancing and the wait would never finish.
            std::this_thread::sleep_for(kSilencePacingStep);
        }
    }
    // Taken after the wait, so the local time stamp shows when the payload is handed over.
    const Steady now = Now();
    pipeline::PayloadBuilder builder;
    const auto payload = builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
                             .WithMediaType(pipeline::MediaType::kAudio)
                             .WithMediaProtocol(kAudioMediaProtocol)
                             .WithSequenceNumber(audioState_.frameCount)
                             .WithLocalTimeStamp(now)
                             .WithSegmentStartTimeStamp(now)
                             .WithTimeStamp(timeStamp)
                             .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kCapture)
                             .WithDuration(audioFrameDuration_)
                             .WithRtpTimeStamp(audioState_.rtpTimeStamp)
                             .WithPayloadIdentifier(audioPayloadIdentifier_)
                             .WithPayloadInfo(pipeline::PayloadInfo(audioPayloadInfo_))
                             .BuildPayload();
    ++audioState_.frameCount;
    // Audio RTP time counts samples, starting with the state's initial value: with 960 samples per
    // frame it grows by 960 each time.
    audioState_.rtpTimeStamp += samplesPerFrame_;
    audioState_.lastTimeStamp.store(timeStamp.count(), std::memory_order_relaxed);
    VerifyAllTracksStillActive(now);
    return payload;
}

std::shared_ptr<pipeline::Payload> UriMediaSourceReader::CreateEndOfStreamPayload(
    StreamState* state, const pipeline::PayloadIdentifier& identifier) const {
    // FillFrame reads this flag to tell a track that still has to report its end from one that has
    // done so.
    state->isEndOfStreamSent = true;
    const char* status = StatusName(state->lastPipeStatus);
    TAVRIN_LOG(logger_, Info) << "Creating end of stream payload for, identifier: [" << identifier.GetValue()
                              << "] with pipe status [" << status << "]";
    return controlPacketFactory_->CreatePacket(
        pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kEndOfStream, status), identifier);
}

void UriMediaSourceReader::LogPipeIoError(const memory::INamedPipe& pipe, NamedPipeResultStatus status,
                                          size_t processed, size_t requested) const {
    // A timeout is logged as a warning, other results as information, because the end of the file
    // is a normal way to finish.
    const auto level = status == NamedPipeResultStatus::kTimeout ? logging::LogLevel::Warn : logging::LogLevel::Info;
    TAVRIN_LOG_AT(logger_, level) << "Pipe error: [" << StatusName(status) << "], : [" << pipe << "], requested: ["
                                  << requested << "], processed: [" << processed << "]";
}

// Called after each delivered frame by either track. It compares both tracks with the clock and
// with each other, and stops both when a limit is exceeded.
void UriMediaSourceReader::VerifyAllTracksStillActive(const Steady& now) {
    // Time stamps are in microseconds and the option is in milliseconds.
    const int64_t timeout = options_->readTimeout.count() * 1000;
    // Writes a drift message if its throttle allows it, and adds how many were suppressed since
    // the last one.
    auto offer = [this](DriftThrottle& throttle, const std::string& message) {
        uint64_t dropped = 0;
        if (!throttle.Take(Now().count(), &dropped)) {
            return;
        }
        if (dropped == 0) {
            TAVRIN_LOG(logger_, Info) << message;
        } else {
            TAVRIN_LOG(logger_, Info) << message << " -- dropped [" << dropped << "] such message(s) in the past ["
                                      << kDriftLogInterval.count() / kOneSecond.count() << "s]";
        }
    };
    const int64_t video = videoState_.lastTimeStamp.load(std::memory_order_relaxed);
    const int64_t audio = audioState_.lastTimeStamp.load(std::memory_order_relaxed);
    // The time stamp is media time, not arrival time. A limit of 10000 ms therefore also trips for
    // a track that keeps delivering but has fallen more than ten seconds behind the clock.
    if (videoState_.isActive.load(std::memory_order_acquire) && video + timeout < now.count()) {
        TAVRIN_LOG(logger_, Warn) << "Video timeout [" << options_->readTimeout.count() << "ms] exceeded";
        StopAllTracks();
    } else {
        // A negative number means that the track is behind real time.
        offer(VideoDriftThrottle(), "Video drift from real-time [" + std::to_string(video - now.count()) + "us].");
    }
    if (audioState_.isActive.load(std::memory_order_acquire) && audio + timeout < now.count()) {
        TAVRIN_LOG(logger_, Warn) << "Audio timeout [" << options_->readTimeout.count() << "ms] exceeded";
        StopAllTracks();
    } else {
        offer(AudioDriftThrottle(), "Audio drift from real-time [" + std::to_string(audio - now.count()) + "us].");
    }
    // The flags are read again, so a timeout found above, which has already stopped both tracks,
    // skips this comparison.
    if (videoState_.isActive.load(std::memory_order_acquire) && audioState_.isActive.load(std::memory_order_acquire)) {
        const int64_t drift = video - audio;
        const int64_t maximum = options_->maximumDriftBetweenTracks.count();
        // Either track may be ahead, so the absolute distance counts. With a maximum of 5000 ms, a
        // drift of exactly 5000000 microseconds is still accepted.
        if (std::llabs(drift) > maximum * 1000) {
            TAVRIN_LOG(logger_, Warn) << "Current drift between tracks [" << drift << "us] exceeds maximum drift ["
                                      << maximum << "ms]";
            StopAllTracks();
        } else {
            offer(TrackDriftThrottle(), "Drift between video and audio tracks is [" + std::to_string(drift) + "us].");
        }
    }
}

}  // namespace media
}  // namespace tavrin
