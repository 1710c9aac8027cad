/*
 * Converts linear PCM between sample formats, channel counts and rates with libswresample, called
 * through the functions of SwResampleLibrary. Create checks both formats and returns a converter
 * only once its context is open. Convert then moves frames and may leave some buffered in the
 * context; GetBufferedOutputFrames reports them, and Reset drops them by opening a new context.
 */
#include "Platform/AudioToolbox/SampleConverter.h"

#include "Platform/AudioToolbox/SwResampleLibrary.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

namespace {

// Takes whatever is not float as 16-bit integer, so the description must have passed
// IsSupportedPcm, as Create ensures.
AVSampleFormat SampleFormatOf(const AudioStreamBasicDescription& description) {
    const bool planar = (description.mFormatFlags & kAudioFormatFlagIsNonInterleaved) != 0;
    if ((description.mFormatFlags & kAudioFormatFlagIsFloat) != 0) {
        return planar ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_FLT;
    }
    return planar ? AV_SAMPLE_FMT_S16P : AV_SAMPLE_FMT_S16;
}

}  // namespace

bool IsSupportedPcm(const AudioStreamBasicDescription& description) {
    // Non-interleaved audio needs one buffer per channel, hence the kMaxBuffers limit, which
    // applies to interleaved audio too.
    if (description.mFormatID != kAudioFormatLinearPCM || description.mChannelsPerFrame == 0 ||
        description.mChannelsPerFrame > AudioBufferList::kMaxBuffers || description.mSampleRate <= 0 ||
        (description.mFormatFlags & kAudioFormatFlagIsPacked) == 0) {
        return false;
    }
    const bool isFloat = (description.mFormatFlags & kAudioFormatFlagIsFloat) != 0;
    // Only the two sample types that SampleFormatOf can name are let through.
    return isFloat ? description.mBitsPerChannel == 32 : description.mBitsPerChannel == 16;
}

uint32_t PlaneCount(const AudioStreamBasicDescription& description) {
    return (description.mFormatFlags & kAudioFormatFlagIsNonInterleaved) != 0 ? description.mChannelsPerFrame : 1;
}

// Bytes of one frame within one plane: 16-bit stereo gives 4 interleaved and 2 non-interleaved,
// and times PlaneCount both make 4.
uint32_t PlaneBytesPerFrame(const AudioStreamBasicDescription& description) {
    const uint32_t sampleBytes = description.mBitsPerChannel / 8;
    return (description.mFormatFlags & kAudioFormatFlagIsNonInterleaved) != 0
               ? sampleBytes
               : sampleBytes * description.mChannelsPerFrame;
}

// Every failure, a missing library included, gives null and the same format status; status itself
// must not be null.
std::unique_ptr<SampleConverter> SampleConverter::Create(const AudioStreamBasicDescription& input,
                                                         const AudioStreamBasicDescription& output, OSStatus* status) {
    if (!IsSupportedPcm(input) || !IsSupportedPcm(output)) {
        *status = kAudioConverterErr_FormatNotSupported;
        return nullptr;
    }
    const SwResampleLibrary* library = SwResampleLibrary::Get();
    if (library == nullptr) {
        *status = kAudioConverterErr_FormatNotSupported;
        return nullptr;
    }
    std::unique_ptr<SampleConverter> converter(new SampleConverter(*library, input, output));
    if (!converter->Open()) {
        *status = kAudioConverterErr_FormatNotSupported;
        return nullptr;
    }
    *status = noErr;
    return converter;
}

SampleConverter::SampleConverter(const SwResampleLibrary& library, const AudioStreamBasicDescription& input,
                                 const AudioStreamBasicDescription& output)
    : library_(library), input_(input), output_(output), resamples_(input.mSampleRate != output.mSampleRate) {}

SampleConverter::~SampleConverter() {
    library_.free(&context_);
}

bool SampleConverter::Open() {
    // Reset opens again on a live converter, so the old context has to go first, and its buffered
    // frames go with it.
    library_.free(&context_);
    AVChannelLayout inputLayout;
    AVChannelLayout outputLayout;
    library_.channelLayoutDefault(&inputLayout, static_cast<int>(input_.mChannelsPerFrame));
    library_.channelLayoutDefault(&outputLayout, static_cast<int>(output_.mChannelsPerFrame));
    const int result = library_.allocSetOptions(
        &context_, &outputLayout, SampleFormatOf(output_), static_cast<int>(output_.mSampleRate), &inputLayout,
        SampleFormatOf(input_), static_cast<int>(input_.mSampleRate), 0, nullptr);
    // The context holds its own copies of the layouts, so these are released on success and
    // failure alike.
    library_.channelLayoutUninit(&inputLayout);
    library_.channelLayoutUninit(&outputLayout);
    if (result < 0 || context_ == nullptr) {
        return false;
    }
    // Mono and stereo: the same signal on both sides, or the mean of both channels.
    const uint32_t in = input_.mChannelsPerFrame;
    const uint32_t out = output_.mChannelsPerFrame;
    // The matrix has to be set before init. It holds one weight per input for each output, and the
    // last argument is the step from one output's weights to the next: 1 for mono input, 2 for
    // stereo. With weights of 0.5, samples 0.6 and 0.2 mix to 0.4. Other channel pairs keep the
    // library's own mix.
    if (in == 1 && out == 2) {
        const double matrix[2] = {1.0, 1.0};
        library_.setMatrix(context_, matrix, 1);
    } else if (in == 2 && out == 1) {
        const double matrix[2] = {0.5, 0.5};
        library_.setMatrix(context_, matrix, 2);
    }
    return library_.init(context_) >= 0;
}

// Returns the frames written per channel, at most outputCapacity, or a negative error. Input that
// finds no room in the output stays buffered, and a later call without input can fetch it.
int SampleConverter::Convert(const uint8_t* const* input, int inputFrames, uint8_t* const* output, int outputCapacity) {
    // A non-null input of no frames only drains what is buffered, where a null one would flush.
    static const uint8_t kNothing = 0;
    const uint8_t* const nothing[AudioBufferList::kMaxBuffers] = {&kNothing, &kNothing, &kNothing, &kNothing,
                                                                  &kNothing, &kNothing, &kNothing, &kNothing};
    const uint8_t* const* source = (input == nullptr || inputFrames == 0) ? nothing : input;
    return library_.convert(context_, const_cast<uint8_t**>(output), outputCapacity,
                            const_cast<const uint8_t**>(source), input == nullptr ? 0 : inputFrames);
}

// Asking in units of the output rate makes the delay a count of output frames: 441 frames waiting
// at 44100 count as 480 at 48000. It includes what the resampling filter holds back, so a call
// without input may yield fewer.
int64_t SampleConverter::GetBufferedOutputFrames() const {
    return library_.getDelay(context_, static_cast<int64_t>(output_.mSampleRate));
}

// After false there is no open context, so Convert must not be called until a Reset succeeds.
bool SampleConverter::Reset() {
    return Open();
}

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
