#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace test {

// The process's stand-in audio hardware with its IO clock in the test's hands: a running graph plays
// only the cycles the test runs, on the test's thread, and what it plays is kept in memory. Made before
// the graph starts; at destruction the hardware is back on its real-time clock and keeps nothing.
class SteppedAudioHardware final {
public:
    // Keeps up to `keep` of playout at the highest rate the graph plays at.
    explicit SteppedAudioHardware(std::chrono::seconds keep);
    ~SteppedAudioHardware();
    SteppedAudioHardware(const SteppedAudioHardware&) = delete;
    SteppedAudioHardware& operator=(const SteppedAudioHardware&) = delete;

    bool HasRunningGraph() const;
    // Runs cycles of the running graph; false when none runs.
    bool RunCycles(uint32_t cycles);
    uint32_t GetFramesPerCycle() const;

    // What was played, interleaved 16-bit, with its layout (0 before the first cycle played).
    std::vector<int16_t> GetPlayout() const;
    uint32_t GetPlayoutChannels() const;
    uint32_t GetPlayoutSampleRate() const;
    bool SavePlayoutAsWav(const std::string& path) const;
};

}  // namespace test
}  // namespace media
}  // namespace tavrin
