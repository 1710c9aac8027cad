#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace tavrin {
namespace media {
namespace test {

// The process's stand-in audio hardware on its real-time clock, in cycles of a given size, with what it
// plays kept in memory. Made before the graph starts; at destruction the hardware is back to cycles of
// 512 frames and keeps nothing.
class RealTimeAudioHardware final {
public:
    // Keeps up to `keep` of playout at the highest rate the graph plays at.
    RealTimeAudioHardware(std::chrono::seconds keep, uint32_t framesPerCycle);
    ~RealTimeAudioHardware();
    RealTimeAudioHardware(const RealTimeAudioHardware&) = delete;
    RealTimeAudioHardware& operator=(const RealTimeAudioHardware&) = delete;

    bool HasRunningGraph() const;
    uint32_t GetFramesPerCycle() const;
    // Frames played so far; cheap, and never in the IO thread's way.
    size_t GetPlayedFrames() const;

    // What was played, interleaved 16-bit, with its layout (0 before the first cycle played).
    std::vector<int16_t> GetPlayout() const;
    uint32_t GetPlayoutChannels() const;
    uint32_t GetPlayoutSampleRate() const;
};

}  // namespace test
}  // namespace media
}  // namespace tavrin
