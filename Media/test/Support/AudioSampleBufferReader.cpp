/*
 * Copies the samples, layout and start time of a CoreMedia sample buffer into a plain struct. The
 * values are gathered in a local object and moved to the caller at the very end, so that a failure
 * at any step leaves the caller's contents as they were.
 */
#include "MediaTest/AudioSampleBufferReader.h"

#include "Platform/AudioToolbox/CoreMediaServices.h"

#include <cmath>

namespace tavrin {
namespace media {
namespace test {

namespace toolbox = platform::audiotoolbox;

bool AudioSampleBufferContents::TryRead(NativeFrame* frame, AudioSampleBufferContents* contents) {
    const auto sampleBuffer = reinterpret_cast<toolbox::CMSampleBufferRef>(frame);
    if (sampleBuffer == nullptr || contents == nullptr) {
        return false;
    }
    const toolbox::AudioStreamBasicDescription* format = toolbox::CMAudioFormatDescriptionGetStreamBasicDescription(
        toolbox::CMSampleBufferGetFormatDescription(sampleBuffer));
    const toolbox::CMTime time = toolbox::CMSampleBufferGetPresentationTimeStamp(sampleBuffer);
    const toolbox::CMBlockBufferRef block = toolbox::CMSampleBufferGetDataBuffer(sampleBuffer);
    if (format == nullptr || format->mBitsPerChannel != 16 ||
        (format->mFormatFlags & toolbox::kAudioFormatFlagIsFloat) != 0 ||
        (format->mFormatFlags & toolbox::kAudioFormatFlagIsNonInterleaved) != 0 ||
        std::isnan(toolbox::CMTimeGetSeconds(time)) || block == nullptr) {
        return false;
    }
    AudioSampleBufferContents read;
    // A CMTime is value / timescale in seconds: 441 at a timescale of 44100 gives 10000
    // microseconds. The result is rounded to the nearest microsecond, not cut off.
    read.presentationTimeMicroseconds =
        static_cast<int64_t>(std::llround(static_cast<long double>(time.value) * 1000000.0L / time.timescale));
    read.sampleRate = static_cast<uint32_t>(format->mSampleRate);
    read.channels = format->mChannelsPerFrame;
    // The length is in bytes and the samples of all channels count: 640 bytes give 320 samples,
    // which are 160 frames in stereo.
    read.samples.resize(toolbox::CMBlockBufferGetDataLength(block) / sizeof(int16_t));
    if (toolbox::CMBlockBufferCopyDataBytes(block, 0, read.samples.size() * sizeof(int16_t), read.samples.data()) !=
        toolbox::noErr) {
        return false;
    }
    *contents = std::move(read);
    return true;
}

}  // namespace test
}  // namespace media
}  // namespace tavrin
