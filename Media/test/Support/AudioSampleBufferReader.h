#pragma once

#include <cstdint>
#include <vector>

namespace tavrin {
namespace media {
class NativeFrame;
namespace test {

// What an audio native frame of this platform (a sample buffer of linear PCM) holds, copied out.
struct AudioSampleBufferContents {
    int64_t presentationTimeMicroseconds = 0;
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    // Interleaved 16-bit samples.
    std::vector<int16_t> samples;

    // False, leaving `contents` as they were, for a frame that holds no 16-bit interleaved PCM with a
    // valid presentation time.
    static bool TryRead(NativeFrame* frame, AudioSampleBufferContents* contents);
};

}  // namespace test
}  // namespace media
}  // namespace tavrin
