#pragma once

#include "Platform/AudioToolbox/AudioToolboxTypes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

class AudioUnitGraph;

// Linux stand-in for the device's audio hardware, shared by every graph of the process: the IO
// clock (a real-time thread, or cycles stepped by hand for tests), the microphone (a sine or the
// samples of a WAV file), the loudspeaker (kept in memory, savable as WAV), the record of the
// platform calls made, and the faults the calls are told to show.
class AudioHardware final {
public:
    static AudioHardware& Instance();

    // Back to the defaults: real-time clock, 512 frames a cycle, a 1 kHz sine at half scale, no
    // playout kept, no faults, no calls recorded.
    void Reset();

    // Manual: a started graph runs only the cycles Step asks for, on the caller's thread.
    void SetManualClock(bool manual);
    bool IsManualClock() const { return manualClock_.load(); }
    void SetFramesPerCycle(uint32_t frames);
    uint32_t GetFramesPerCycle() const { return framesPerCycle_.load(); }
    // Runs cycles of the running graph; false when no graph runs.
    bool Step(uint32_t cycles = 1);
    bool HasRunningGraph() const;

    // Microphone: a sine of the frequency and amplitude (of full scale), or the first channel of
    // 16-bit samples at the given rate, repeated; both rendered at the rate the IO unit asks for.
    void SetCaptureSine(double frequency, double amplitude);
    void SetCaptureSamples(std::vector<int16_t> samples, uint32_t sampleRate);
    // Shifts the sample time of the next input callback, as a device that lost frames does.
    void SkipCaptureFrames(uint64_t frames);

    // Loudspeaker: the rendered frames as interleaved 16-bit samples, kept up to the capacity in
    // frames (room reserved now, so rendering allocates nothing). 0 keeps nothing.
    void SetPlayoutCapacity(size_t frames);
    std::vector<int16_t> GetPlayout() const;
    // How many frames were kept, read without the lock the IO thread takes.
    size_t GetPlayoutFrames() const { return playoutFrames_.load(); }
    uint32_t GetPlayoutChannels() const { return playoutChannels_.load(); }
    uint32_t GetPlayoutSampleRate() const { return playoutSampleRate_.load(); }
    // Writes what was kept as a 16-bit PCM WAV file; false when it cannot be written.
    bool SavePlayoutAsWav(const std::string& path) const;

    // Calls made, each as its name and its arguments ("AudioUnitSetProperty rioc 8 1 0").
    std::vector<std::string> GetCalls() const;
    void ClearCalls();
    void RecordCall(std::string call);

    // The next `count` calls of the name (with the property, for property and parameter calls: the
    // key "AudioUnitSetProperty 2003") fail with the status.
    void InjectFault(const std::string& key, OSStatus status, uint32_t count = 1);
    // Status to return for the call, noErr when no fault is pending.
    OSStatus TakeFault(const std::string& key);
    // Properties a unit of the subtype reports as not writable.
    void SetPropertyWritable(uint32_t subtype, AudioUnitPropertyID property, bool writable);
    bool IsPropertyWritable(uint32_t subtype, AudioUnitPropertyID property) const;
    // Status of the next `count` renders of captured frames (read on the IO thread).
    void InjectRenderFault(OSStatus status, uint32_t count = 1);

    // Used by the graphs.
    void OnGraphStarted(AudioUnitGraph* graph);
    void OnGraphStopped(AudioUnitGraph* graph);
    // Fills the list with `frames` captured frames in the format; called on the IO thread.
    OSStatus RenderCapture(const AudioStreamBasicDescription& format, uint32_t frames, AudioBufferList* list);
    // Keeps rendered frames; called on the IO thread.
    void Play(const AudioStreamBasicDescription& format, uint32_t frames, const AudioBufferList& list);
    uint64_t TakeCaptureSkip() { return captureSkip_.exchange(0); }

private:
    AudioHardware() = default;
    double CaptureSampleAt(uint64_t frame, double rate) const;

    std::atomic<bool> manualClock_{false};
    std::atomic<uint32_t> framesPerCycle_{512};

    mutable std::mutex graphMutex_;
    AudioUnitGraph* runningGraph_ = nullptr;

    mutable std::mutex captureMutex_;
    double sineFrequency_ = 1000.0;
    double sineAmplitude_ = 0.5;
    std::vector<int16_t> captureSamples_;
    uint32_t captureSamplesRate_ = 0;
    uint64_t captureFrame_ = 0;
    std::atomic<uint64_t> captureSkip_{0};
    std::atomic<OSStatus> renderFault_{noErr};
    std::atomic<uint32_t> renderFaultCount_{0};

    mutable std::mutex playoutMutex_;
    std::vector<int16_t> playout_;
    size_t playoutCapacityFrames_ = 0;
    std::atomic<size_t> playoutFrames_{0};
    std::atomic<uint32_t> playoutChannels_{0};
    std::atomic<uint32_t> playoutSampleRate_{0};

    mutable std::mutex callsMutex_;
    std::vector<std::string> calls_;
    std::map<std::string, std::pair<OSStatus, uint32_t>> faults_;
    std::set<std::pair<uint32_t, AudioUnitPropertyID>> notWritable_;
};

// Four-character code as text ("rioc").
std::string FourCharText(uint32_t code);

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
