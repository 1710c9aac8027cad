/*
 * Simulates an audio device in memory: it drives the running graph, generates microphone samples,
 * collects loudspeaker samples and scripts call failures. Step hands the registered graph its
 * cycles; RenderCapture and Play serve the two directions of sound. Separate mutexes guard the
 * graph pointer, capture, playout and the call records, while counters and settings read across
 * threads are atomics. Capture position moves on with each successful render, so consecutive
 * renders join without a gap.
 */
#include "Platform/AudioToolbox/AudioHardware.h"

#include "Platform/AudioToolbox/AudioUnitGraph.h"
#include "Platform/AudioToolbox/SampleConverter.h"
#include "Platform/AudioToolbox/WaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// Takes the most significant byte first, so 0x72696f63 becomes "rioc".
std::string FourCharText(uint32_t code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        text[static_cast<size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xff);
    }
    return text;
}

AudioHardware& AudioHardware::Instance() {
    static AudioHardware hardware;
    return hardware;
}

// Takes the locks one after another, never nested; SetPlayoutCapacity locks playoutMutex_ itself.
// A registered running graph stays registered.
void AudioHardware::Reset() {
    manualClock_ = false;
    framesPerCycle_ = 512;
    {
        std::lock_guard<std::mutex> lock(captureMutex_);
        sineFrequency_ = 1000.0;
        sineAmplitude_ = 0.5;
        captureSamples_.clear();
        captureSamplesRate_ = 0;
        captureFrame_ = 0;
    }
    captureSkip_ = 0;
    renderFault_ = noErr;
    renderFaultCount_ = 0;
    SetPlayoutCapacity(0);
    std::lock_guard<std::mutex> lock(callsMutex_);
    calls_.clear();
    faults_.clear();
    notWritable_.clear();
}

void AudioHardware::SetManualClock(bool manual) {
    manualClock_ = manual;
}

void AudioHardware::SetFramesPerCycle(uint32_t frames) {
    framesPerCycle_ = frames;
}

// Looks the graph up afresh under the lock for each cycle, so a graph stopped between cycles ends
// the loop. False can therefore come after some of the requested cycles have already run.
bool AudioHardware::Step(uint32_t cycles) {
    for (uint32_t i = 0; i < cycles; ++i) {
        std::unique_lock<std::mutex> lock(graphMutex_);
        AudioUnitGraph* const graph = runningGraph_;
        if (graph == nullptr) {
            return false;
        }
        // The graph's own cycle lock keeps it from stopping under the cycle; the hardware lock is
        // released first so that a stop on another thread can proceed to wait for it.
        if (!graph->RunCycleIfRunning(framesPerCycle_.load(), &lock)) {
            return false;
        }
    }
    return true;
}

bool AudioHardware::HasRunningGraph() const {
    std::lock_guard<std::mutex> lock(graphMutex_);
    return runningGraph_ != nullptr;
}

void AudioHardware::SetCaptureSine(double frequency, double amplitude) {
    std::lock_guard<std::mutex> lock(captureMutex_);
    sineFrequency_ = frequency;
    sineAmplitude_ = amplitude;
    // CaptureSampleAt prefers stored samples over the sine, so they must go for the sine to be
    // heard. The frame position is kept.
    captureSamples_.clear();
    captureSamplesRate_ = 0;
}

void AudioHardware::SetCaptureSamples(std::vector<int16_t> samples, uint32_t sampleRate) {
    std::lock_guard<std::mutex> lock(captureMutex_);
    captureSamples_ = std::move(samples);
    captureSamplesRate_ = sampleRate;
    // New samples start from their first one, whatever was captured before.
    captureFrame_ = 0;
}

void AudioHardware::SkipCaptureFrames(uint64_t frames) {
    captureSkip_ += frames;
}

// Discards what was kept, then reserves room for kMaxBuffers samples a frame. Play appends to this
// vector on the IO thread, so the reservation has to cover the channels in use for push_back not
// to reallocate there.
void AudioHardware::SetPlayoutCapacity(size_t frames) {
    std::lock_guard<std::mutex> lock(playoutMutex_);
    playout_.clear();
    playout_.shrink_to_fit();
    playout_.reserve(frames * AudioBufferList::kMaxBuffers);
    playoutCapacityFrames_ = frames;
    playoutFrames_ = 0;
}

std::vector<int16_t> AudioHardware::GetPlayout() const {
    std::lock_guard<std::mutex> lock(playoutMutex_);
    return playout_;
}

// GetPlayout returns a copy, so the playout lock is not held during the file write. The channel
// count is raised to 1 for the case that nothing has been played.
bool AudioHardware::SavePlayoutAsWav(const std::string& path) const {
    return WaveFile::Write(path, GetPlayout(), std::max<uint32_t>(1, playoutChannels_.load()),
                           playoutSampleRate_.load());
}

std::vector<std::string> AudioHardware::GetCalls() const {
    std::lock_guard<std::mutex> lock(callsMutex_);
    return calls_;
}

void AudioHardware::ClearCalls() {
    std::lock_guard<std::mutex> lock(callsMutex_);
    calls_.clear();
}

void AudioHardware::RecordCall(std::string call) {
    std::lock_guard<std::mutex> lock(callsMutex_);
    calls_.push_back(std::move(call));
}

void AudioHardware::InjectFault(const std::string& key, OSStatus status, uint32_t count) {
    std::lock_guard<std::mutex> lock(callsMutex_);
    faults_[key] = {status, count};
}

// Uses up one of the remaining failures for the key. With a count of 2, two calls get the status,
// the entry is erased and the third gets noErr.
OSStatus AudioHardware::TakeFault(const std::string& key) {
    std::lock_guard<std::mutex> lock(callsMutex_);
    const auto fault = faults_.find(key);
    if (fault == faults_.end() || fault->second.second == 0) {
        return noErr;
    }
    const OSStatus status = fault->second.first;
    if (--fault->second.second == 0) {
        faults_.erase(fault);
    }
    return status;
}

// Only the exceptions are stored, so a property never mentioned here counts as writable.
void AudioHardware::SetPropertyWritable(uint32_t subtype, AudioUnitPropertyID property, bool writable) {
    std::lock_guard<std::mutex> lock(callsMutex_);
    if (writable) {
        notWritable_.erase({subtype, property});
    } else {
        notWritable_.insert({subtype, property});
    }
}

bool AudioHardware::IsPropertyWritable(uint32_t subtype, AudioUnitPropertyID property) const {
    std::lock_guard<std::mutex> lock(callsMutex_);
    return notWritable_.count({subtype, property}) == 0;
}

// The status is stored before the count because RenderCapture tests the count first; once it sees
// the new count, the matching status is already there.
void AudioHardware::InjectRenderFault(OSStatus status, uint32_t count) {
    renderFault_ = status;
    renderFaultCount_ = count;
}

void AudioHardware::OnGraphStarted(AudioUnitGraph* graph) {
    std::lock_guard<std::mutex> lock(graphMutex_);
    runningGraph_ = graph;
}

void AudioHardware::OnGraphStopped(AudioUnitGraph* graph) {
    std::lock_guard<std::mutex> lock(graphMutex_);
    // A graph that is no longer the registered one must not clear the entry of the graph that
    // replaced it.
    if (runningGraph_ == graph) {
        runningGraph_ = nullptr;
    }
}

// The caller must hold captureMutex_. Stored samples are picked by position without interpolation
// and wrap at the end: frame 480 at 48000 Hz maps to index 160 of 16000 Hz samples, or to 60 if
// only 100 are stored. Dividing by 32768 puts them in the range from -1 to just under 1.
double AudioHardware::CaptureSampleAt(uint64_t frame, double rate) const {
    if (!captureSamples_.empty() && captureSamplesRate_ > 0) {
        const uint64_t index = static_cast<uint64_t>(static_cast<double>(frame) * captureSamplesRate_ / rate);
        return captureSamples_[index % captureSamples_.size()] / 32768.0;
    }
    constexpr double kTwoPi = 6.283185307179586;
    return sineAmplitude_ * std::sin(kTwoPi * sineFrequency_ * static_cast<double>(frame) / rate);
}

OSStatus AudioHardware::RenderCapture(const AudioStreamBasicDescription& format, uint32_t frames,
                                      AudioBufferList* list) {
    // An injected fault comes before the argument checks, and it leaves both the buffers and the
    // capture position as they were.
    if (renderFaultCount_.load() > 0) {
        --renderFaultCount_;
        return renderFault_.load();
    }
    if (!IsSupportedPcm(format) || list == nullptr || list->mNumberBuffers != PlaneCount(format)) {
        return kAudio_ParamError;
    }
    const uint32_t planeBytes = PlaneBytesPerFrame(format);
    // Checks every buffer before the first write, so a refused list is not partly filled.
    for (uint32_t b = 0; b < list->mNumberBuffers; ++b) {
        if (list->mBuffers[b].mData == nullptr || list->mBuffers[b].mDataByteSize < planeBytes * frames) {
            return kAudio_ParamError;
        }
    }
    const bool isFloat = (format.mFormatFlags & kAudioFormatFlagIsFloat) != 0;
    // Interleaved audio has all channels in one plane, planar audio one channel in each. In
    // interleaved stereo, frame 3 of channel 1 lands at index 7. Every channel gets the same mono
    // value.
    const uint32_t channelsPerPlane = PlaneCount(format) == 1 ? format.mChannelsPerFrame : 1;
    std::lock_guard<std::mutex> lock(captureMutex_);
    for (uint32_t f = 0; f < frames; ++f) {
        const double value = CaptureSampleAt(captureFrame_ + f, format.mSampleRate);
        for (uint32_t b = 0; b < list->mNumberBuffers; ++b) {
            for (uint32_t c = 0; c < channelsPerPlane; ++c) {
                const size_t index = static_cast<size_t>(f) * channelsPerPlane + c;
                if (isFloat) {
                    static_cast<float*>(list->mBuffers[b].mData)[index] = static_cast<float>(value);
                } else {
                    // The upper limit sits one step below 1.0 because 1.0 * 32768 does not fit in
                    // 16 bits; full scale becomes 32767, and 0.5 becomes 16384.
                    static_cast<int16_t*>(list->mBuffers[b].mData)[index] =
                        static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 32767.0 / 32768.0) * 32768.0));
                }
            }
        }
    }
    captureFrame_ += frames;
    return noErr;
}

void AudioHardware::Play(const AudioStreamBasicDescription& format, uint32_t frames, const AudioBufferList& list) {
    // The IO thread must not wait for a reader copying the playout, so when the lock is taken
    // these frames are dropped.
    std::unique_lock<std::mutex> lock(playoutMutex_, std::try_to_lock);
    if (!lock.owns_lock() || playoutCapacityFrames_ == 0 || !IsSupportedPcm(format)) {
        return;
    }
    const uint32_t channels = format.mChannelsPerFrame;
    playoutChannels_ = channels;
    playoutSampleRate_ = static_cast<uint32_t>(format.mSampleRate);
    // Counts whole frames still free; the inner min keeps the unsigned subtraction from wrapping.
    // With a capacity of 1000 and 1800 stereo samples kept, 900 frames are used, so 100 of the
    // next 512 are kept.
    const size_t room = playoutCapacityFrames_ - std::min(playoutCapacityFrames_, playout_.size() / channels);
    const uint32_t kept = static_cast<uint32_t>(std::min<size_t>(room, frames));
    const bool planar = PlaneCount(format) > 1;
    const bool isFloat = (format.mFormatFlags & kAudioFormatFlagIsFloat) != 0;
    for (uint32_t f = 0; f < kept; ++f) {
        for (uint32_t c = 0; c < channels; ++c) {
            const uint32_t plane = planar ? c : 0;
            const size_t index = planar ? f : static_cast<size_t>(f) * channels + c;
            // A missing plane is written as silence rather than skipped, since leaving samples out
            // would shift the channels of all later frames.
            if (plane >= list.mNumberBuffers || list.mBuffers[plane].mData == nullptr) {
                playout_.push_back(0);
            } else if (isFloat) {
                const float value = static_cast<const float*>(list.mBuffers[plane].mData)[index];
                playout_.push_back(
                    static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 32767.0f / 32768.0f) * 32768.0f)));
            } else {
                playout_.push_back(static_cast<const int16_t*>(list.mBuffers[plane].mData)[index]);
            }
        }
    }
    // Published after the samples are appended, so a lock-free reader does not count frames that
    // are still being written.
    playoutFrames_ = playout_.size() / channels;
}

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
