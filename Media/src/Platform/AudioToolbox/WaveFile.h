#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// 16-bit PCM WAV files: the loudspeaker's recording and the microphone's input of the stand-in.
class WaveFile final {
public:
    static bool Write(const std::string& path, const std::vector<int16_t>& interleaved, uint32_t channels,
                      uint32_t sampleRate);
    // False when the file is no 16-bit PCM WAV file.
    static bool Read(const std::string& path, std::vector<int16_t>* interleaved, uint32_t* channels,
                     uint32_t* sampleRate);
};

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
