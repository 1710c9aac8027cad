/*
 * Switches the process-wide audio hardware to a manual clock for the lifetime of an object and
 * forwards calls to it. The objects hold no state of their own, so with two alive at once the
 * first to end takes the manual clock from the other.
 */
#include "MediaTest/SteppedAudioHardware.h"

#include "Platform/AudioToolbox/AudioHardware.h"

namespace tavrin {
namespace media {
namespace test {

namespace {

using platform::audiotoolbox::AudioHardware;

constexpr size_t kHighestPlayoutRate = 48000;

}  // namespace

SteppedAudioHardware::SteppedAudioHardware(std::chrono::seconds keep) {
    AudioHardware::Instance().SetManualClock(true);
    // Seconds times the highest rate: a keep of 2 asks for 2 * 48000 = 96000. The cast is to an
    // unsigned type, so keep must not be negative.
    AudioHardware::Instance().SetPlayoutCapacity(static_cast<size_t>(keep.count()) * kHighestPlayoutRate);
}

// Read or save the playout before this runs, since the capacity drops to 0 here.
SteppedAudioHardware::~SteppedAudioHardware() {
    AudioHardware::Instance().SetManualClock(false);
    AudioHardware::Instance().SetPlayoutCapacity(0);
}

bool SteppedAudioHardware::HasRunningGraph() const {
    return AudioHardware::Instance().HasRunningGraph();
}

bool SteppedAudioHardware::RunCycles(uint32_t cycles) {
    return AudioHardware::Instance().Step(cycles);
}

uint32_t SteppedAudioHardware::GetFramesPerCycle() const {
    return AudioHardware::Instance().GetFramesPerCycle();
}

std::vector<int16_t> SteppedAudioHardware::GetPlayout() const {
    return AudioHardware::Instance().GetPlayout();
}

uint32_t SteppedAudioHardware::GetPlayoutChannels() const {
    return AudioHardware::Instance().GetPlayoutChannels();
}

uint32_t SteppedAudioHardware::GetPlayoutSampleRate() const {
    return AudioHardware::Instance().GetPlayoutSampleRate();
}

bool SteppedAudioHardware::SavePlayoutAsWav(const std::string& path) const {
    return AudioHardware::Instance().SavePlayoutAsWav(path);
}

}  // namespace test
}  // namespace media
}  // namespace tavrin
