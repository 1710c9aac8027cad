#pragma once

#include "Platform/AudioToolbox/AudioToolboxTypes.h"

#include <cstdint>
#include <memory>

struct SwrContext;

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

class SwResampleLibrary;

// Converts linear PCM between two stream descriptions (16-bit integer or 32-bit float, interleaved
// or not, any channel count and rate) with libswresample. Mono and stereo convert into each other by
// duplicating or averaging the channels. Once made it allocates nothing in steady use.
class SampleConverter final {
public:
    // Null, with the status, when either description is no linear PCM the converter handles (or
    // libswresample, loaded on the first call, is missing).
    static std::unique_ptr<SampleConverter> Create(const AudioStreamBasicDescription& input,
                                                   const AudioStreamBasicDescription& output, OSStatus* status);
    ~SampleConverter();
    SampleConverter(const SampleConverter&) = delete;
    SampleConverter& operator=(const SampleConverter&) = delete;

    // Whether the two rates differ.
    bool Resamples() const { return resamples_; }
    // Converts inputFrames frames (one plane per buffer of the input layout) and writes at most
    // outputCapacity frames; frames the output could not take, and the resampler's look-ahead, stay
    // buffered for the next call. Returns the frames written, or a negative number on failure.
    int Convert(const uint8_t* const* input, int inputFrames, uint8_t* const* output, int outputCapacity);
    // Output frames held back, at the output rate.
    int64_t GetBufferedOutputFrames() const;
    // Drops everything buffered; false when the converter could not be made ready again.
    bool Reset();

    const AudioStreamBasicDescription& GetInputDescription() const { return input_; }
    const AudioStreamBasicDescription& GetOutputDescription() const { return output_; }

private:
    SampleConverter(const SwResampleLibrary& library, const AudioStreamBasicDescription& input,
                    const AudioStreamBasicDescription& output);
    bool Open();

    const SwResampleLibrary& library_;
    const AudioStreamBasicDescription input_;
    const AudioStreamBasicDescription output_;
    const bool resamples_;
    SwrContext* context_ = nullptr;
};

// Planes of a PCM description: its channel count when non-interleaved, else 1.
uint32_t PlaneCount(const AudioStreamBasicDescription& description);
// Bytes of one frame in one plane.
uint32_t PlaneBytesPerFrame(const AudioStreamBasicDescription& description);
// Whether the description is PCM this stand-in renders: packed 16-bit integer or 32-bit float.
bool IsSupportedPcm(const AudioStreamBasicDescription& description);

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
