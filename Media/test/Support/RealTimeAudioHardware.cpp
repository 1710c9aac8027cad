/*
 * Puts the process-wide AudioHardware on its real-time clock and passes queries on to it. The
 * object has no state of its own, so two of them alive together would share one set of settings,
 * and the end of either would reset it for both.
 */
#include "MediaTest/RealTimeAudioHardware.h"

#include "Platform/AudioToolbox/AudioHardware.h"

namespace tavrin {
namespace media {
namespace test {

namespace {

using platform::audiotoolbox::AudioHardware;

constexpr size_t kHighestPlayoutRate = 48000;
constexpr uint32_t kDefaultFramesPerCycle = 512;

}  // namespace

RealTimeAudioHardware::RealTimeAudioHardware(std::chrono::seconds keep, uint32_t framesPerCycle) {
    AudioHardware::Instance().SetManualClock(false);
    AudioHardware::Instance().SetFramesPerCycle(framesPerCycle);
    // The capacity is in frames: a `keep` of 2 seconds gives 2 * 48000 = 96000. At a lower rate
    // the same capacity lasts longer.
    AudioHardware::Instance().SetPlayoutCapacity(static_cast<size_t>(keep.count()) * kHighestPlayoutRate);
}

RealTimeAudioHardware::~RealTimeAudioHardware() {
    // Goes back to the fixed default, not to the size found at construction. The clock stays in
    // real time.
    AudioHardware::Instance().SetFramesPerCycle(kDefaultFramesPerCycle);
    AudioHardware::Instance().SetPlayoutCapacity(0);
}

bool RealTimeAudioHardware::HasRunningGraph() const {
    return AudioHardware::Instance().HasRunningGraph();
}

uint32_t RealTimeAudioHardware::GetFramesPerCycle() const {
    return AudioHardware::Instance().GetFramesPerCycle();
}

size_t RealTimeAudioHardware::GetPlayedFrames() const {
    return AudioHardware::Instance().GetPlayoutFrames();
}

std::vector<int16_t> RealTimeAudioHardware::GetPlayout() const {
    return AudioHardware::Instance().GetPlayout();
}

uint32_t RealTimeAudioHardware::GetPlayoutChannels() const {
    return AudioHardware::Instance().GetPlayoutChannels();
}

uint32_t RealTimeAudioHardware::GetPlayoutSampleRate() const {
    return AudioHardware::Instance().GetPlayoutSampleRate();
}

}  // namespace test
}  // namespace media
}  // namespace tavrin
