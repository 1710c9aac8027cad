#pragma once

#include "Platform/AudioToolbox/AudioToolboxTypes.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Threading/SafeStartStop.h"
#include "Media/Audio/Apple/AudioSessionState.h"

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace memory {
class BufferFactory;
class DirectPointer;
class IBuffer;
}  // namespace memory
namespace media {
namespace audio {
namespace apple {

class IAudioSession;

// Converts interleaved PCM between two stream descriptions with a platform audio converter, which
// exists only while the audio session is active. Input the converter has not taken yet (up to 511
// bytes) is fed to it at the next call.
class CoreAudioConverter final : public std::enable_shared_from_this<CoreAudioConverter> {
public:
    using AudioStreamBasicDescription = platform::audiotoolbox::AudioStreamBasicDescription;
    using OSStatus = platform::audiotoolbox::OSStatus;

    static constexpr uint64_t kLeftoverBytes = 511;

    struct ConverterData {
        std::shared_ptr<const memory::DirectPointer> data;
        uint64_t consumed = 0;
        uint64_t GetNumberOfBytesAvailable() const;
    };

    static std::shared_ptr<CoreAudioConverter> CreateCoreAudioConverter(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<IAudioSession>& audioSession, const AudioStreamBasicDescription& input,
        const AudioStreamBasicDescription& output);
    ~CoreAudioConverter();

    // False, with the input dropped, while there is no platform converter.
    bool TryConvert(const std::shared_ptr<const memory::IBuffer>& input, bool reset,
                    std::shared_ptr<const memory::IBuffer>* output);

    void OnAudioSessionStateChange(const AudioSessionState& state);
    static bool CheckConverterResult(OSStatus status, std::string* error);
    static OSStatus ConverterInputProc(platform::audiotoolbox::AudioConverterRef converter, uint32_t* packets,
                                       platform::audiotoolbox::AudioBufferList* data,
                                       platform::audiotoolbox::AudioStreamPacketDescription** descriptions,
                                       void* userData);

    bool IsSetUp() const;

private:
    CoreAudioConverter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                       const std::shared_ptr<IAudioSession>& audioSession, const AudioStreamBasicDescription& input,
                       const AudioStreamBasicDescription& output);
    void Initialize();
    void EnsureSetup();
    void EnsureTeardown();
    uint64_t BytesAvailable() const;

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<IAudioSession> audioSession_;
    const bool resampling_;
    const double rateRatio_;
    threading::SafeStartStop setupStartStop_;
    std::unique_ptr<disposable::IDisposable> sessionSubscription_;
    std::array<ConverterData, 2> slots_;
    size_t writeIndex_ = 0;
    size_t readIndex_ = 0;
    mutable std::mutex mutex_;
    platform::audiotoolbox::AudioConverterRef converter_ = nullptr;
    const AudioStreamBasicDescription outputDescription_;
    const AudioStreamBasicDescription inputDescription_;
    // A failure of the input procedure, carried across the platform call to the caller.
    std::exception_ptr inputFailure_;
    bool initializing_ = false;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
