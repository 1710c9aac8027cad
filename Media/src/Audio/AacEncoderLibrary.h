#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace tavrin {
namespace media {
namespace audio {

class AvCodecLibrary;

// An AAC-LC encoder over libavcodec's native "aac" encoder, with the calls and codes of the fdk-aac
// encoder API the AAC encoder filter is written against: parameters are set, then applied, then
// interleaved 16-bit frames are encoded into ADTS frames. libavcodec keeps one frame back, so the
// first frame yields no bytes.
class AacEncoderLibrary final {
public:
    // fdk-aac's codes.
    enum Error : int32_t {
        kOk = 0x00,
        kInvalidHandle = 0x20,
        kMemoryError = 0x21,
        kUnsupportedParameter = 0x22,
        kInvalidConfig = 0x23,
        kInitError = 0x40,
        kEncodeError = 0x60,
    };
    enum class Parameter { kAudioObjectType, kSampleRate, kChannelMode, kChannelOrder };

    static constexpr uint32_t kAacLowComplexity = 2;
    static constexpr size_t kAdtsHeaderSize = 7;

    // A new encoder for up to maxChannels channels; null and the code when there is none
    // (libavcodec, loaded on the first call, missing or without an AAC encoder).
    static Error Open(std::unique_ptr<AacEncoderLibrary>* handle, uint32_t maxChannels);

    ~AacEncoderLibrary();
    AacEncoderLibrary(const AacEncoderLibrary&) = delete;
    AacEncoderLibrary& operator=(const AacEncoderLibrary&) = delete;

    Error SetParam(Parameter parameter, uint32_t value);
    // Opens the codec with the parameters set.
    Error Apply();
    // The samples per channel of one frame; 0 before Apply.
    uint32_t GetFrameLength() const { return frameLength_; }
    // One frame of interleaved samples in; one ADTS frame, or nothing while the codec fills its delay.
    Error Encode(const int16_t* input, size_t inputSamples, uint8_t* output, size_t outputCapacity,
                 size_t* outputBytes);

private:
    AacEncoderLibrary(const AvCodecLibrary& library, uint32_t maxChannels);

    const AvCodecLibrary& library_;
    const uint32_t maxChannels_;
    uint32_t objectType_ = 0;
    uint32_t sampleRate_ = 0;
    uint32_t channelMode_ = 0;
    uint32_t channels_ = 0;
    uint32_t frameLength_ = 0;
    int samplingFrequencyIndex_ = -1;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
