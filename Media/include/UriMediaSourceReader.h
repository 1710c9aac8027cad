#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Memory/NamedPipeResultStatus.h"
#include "Common/Threading/Latch.h"
#include "Media/IUriAudioSourceReader.h"
#include "Media/IUriVideoSourceReader.h"
#include "Media/UriMediaSourceCommandLineOptions.h"
#include "Media/UriMediaSourceFfmpegOptions.h"
#include "Media/Video/YuvDimensions.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Pipeline/Video/VideoPayloadInfo.h"
#include "Protocol/Sdp/PayloadTypeStruct.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace environment {
class ITimeProvider;
class ProcessUtilities;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
class INamedPipe;
}  // namespace memory
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
}  // namespace pipeline
namespace media {

// Turns one media URI into I420 video and PCM audio for the two sources built on it: probes the
// input with ffprobe, starts ffmpeg writing raw video and audio into two named pipes (in a private
// folder of its own), and reads the pipes, supervising time-outs and the drift between the tracks.
// A track that stops is never restarted; it then ends with its end-of-stream payload, and black
// frames or silence follow. ReadVideo and ReadAudio run on their sources' threads at once.
class UriMediaSourceReader final : public IUriVideoSourceReader, public IUriAudioSourceReader {
public:
    static constexpr pipeline::MediaProtocol kVideoMediaProtocol = pipeline::MediaProtocol::kI420;
    static constexpr pipeline::MediaProtocol kAudioMediaProtocol = pipeline::MediaProtocol::kPcm;
    static constexpr std::chrono::microseconds kDriftLogInterval{10000000};

    struct StreamState {
        std::atomic<bool> isActive{true};
        uint64_t bytesToSkip = 0;
        bool isFirstReadDone = false;
        bool isFramesPerSecondSent = false;
        bool isEndOfStreamSent = false;
        std::chrono::microseconds startTime{0};
        uint64_t rtpTimeStamp = 0;
        uint64_t frameCount = 0;
        std::atomic<int64_t> lastTimeStamp{0};
        memory::NamedPipeResultStatus lastPipeStatus = memory::NamedPipeResultStatus::kOk;
    };

    UriMediaSourceReader(const std::shared_ptr<const UriMediaSourceCommandLineOptions::Options>& options,
                         const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                         const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                         const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                         const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
                         const std::shared_ptr<const environment::ProcessUtilities>& processUtilities,
                         const std::shared_ptr<logging::Logger>& logger);
    ~UriMediaSourceReader() override;

    UriMediaSourceReader(const UriMediaSourceReader&) = delete;
    UriMediaSourceReader& operator=(const UriMediaSourceReader&) = delete;

    std::shared_ptr<pipeline::Payload> ReadVideo() override;
    pipeline::MediaProtocol GetVideoMediaProtocol() const override { return kVideoMediaProtocol; }
    std::shared_ptr<pipeline::Payload> ReadAudio() override;
    pipeline::MediaProtocol GetAudioMediaProtocol() const override { return kAudioMediaProtocol; }
    // Either source stopped: the decoder writes both pipes, so both tracks end. Reads blocked on
    // either pipe or at the start return at once, and no decoder is started any more.
    void StopReading() override;

    // The media info the reader factory writes before the first read.
    bool IsMediaInfoComplete() const;
    void SetVideoMediaInfo(const pipeline::PayloadIdentifier& identifier, uint64_t width, uint64_t height,
                           uint64_t framesPerSecond);
    void SetAudioMediaInfo(const pipeline::PayloadIdentifier& identifier, uint8_t channels, uint64_t sampleRate,
                           uint64_t audioFramesPerSecond);

    // For tests: the decided media info and the pipes' paths.
    uint64_t GetWidth() const { return width_; }
    uint64_t GetHeight() const { return height_; }
    uint64_t GetFramesPerSecond() const { return framesPerSecond_; }
    uint8_t GetChannels() const { return channels_; }
    uint64_t GetBytesPerFrame() const { return bytesPerFrame_; }
    std::string GetVideoPipePath() const;
    std::string GetAudioPipePath() const;
    const std::string& GetPipeFolder() const { return pipeFolder_; }

private:
    using Steady = std::chrono::microseconds;

    void StartOnce();
    void Start();
    void VerifyMediaInfo() const;
    std::shared_ptr<memory::INamedPipe> CreatePipe(const std::string& trackName) const;
    void UpdateVideoDerivedValues();
    void UpdateAudioDerivedValues();

    // A frame read from the pipe, or black or silent; empty when the track has ended.
    bool FillFrame(StreamState* state, memory::INamedPipe* pipe, bool otherActive, bool isVideo, uint8_t* bytes,
                   size_t size);
    std::chrono::milliseconds NextTimeout(StreamState* state) const;
    void StartClockOnce();
    void StopAllTracks();
    std::shared_ptr<pipeline::Payload> CreateEndOfStreamPayload(StreamState* state,
                                                                const pipeline::PayloadIdentifier& identifier) const;
    void VerifyAllTracksStillActive(const Steady& now);
    void LogPipeIoError(const memory::INamedPipe& pipe, memory::NamedPipeResultStatus status, size_t processed,
                        size_t requested) const;
    Steady Now() const;

    const std::shared_ptr<const UriMediaSourceCommandLineOptions::Options> options_;
    const uint64_t numberOfTracks_ = 2;
    protocol::sdp::PayloadTypeStruct payloadTypeStruct_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<const environment::ProcessUtilities> processUtilities_;
    const std::shared_ptr<logging::Logger> logger_;
    const UriMediaSourceFfmpegOptions ffmpegOptions_;
    // Private to this reader (0700), made at construction and removed with it.
    std::string pipeFolder_;
    std::shared_ptr<memory::INamedPipe> videoPipe_;
    std::shared_ptr<memory::INamedPipe> audioPipe_;

    pipeline::PayloadIdentifier videoPayloadIdentifier_{0};
    uint64_t width_ = 0;
    uint64_t height_ = 0;
    uint64_t framesPerSecond_ = 0;
    std::chrono::microseconds frameDuration_{0};
    video::YuvDimensions yuvDimensions_;
    pipeline::video::VideoPayloadInfo videoPayloadInfo_;
    pipeline::PayloadIdentifier audioPayloadIdentifier_{0};
    uint8_t channels_ = 0;
    uint64_t sampleRate_ = 0;
    uint64_t audioFramesPerSecond_ = 0;
    std::chrono::microseconds audioFrameDuration_{0};
    uint64_t samplesPerFrame_ = 0;
    uint64_t bytesPerFrame_ = 0;
    pipeline::audio::AudioPayloadInfo audioPayloadInfo_;

    StreamState videoState_;
    StreamState audioState_;
    std::atomic<bool> isStopRequested_{false};
    std::atomic<bool> isStarted_{false};
    std::mutex startMutex_;
    std::atomic<bool> isClockStarted_{false};
    std::mutex clockMutex_;
    threading::Latch startLatch_;
    std::unique_ptr<disposable::IDisposable> ffmpegProcess_;
};

}  // namespace media
}  // namespace tavrin
