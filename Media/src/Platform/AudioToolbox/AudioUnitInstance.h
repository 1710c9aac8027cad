#pragma once

#include "Platform/AudioToolbox/AudioToolboxTypes.h"
#include "Platform/AudioToolbox/SampleConverter.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// Linux stand-in for one audio unit of a graph: an IO unit (plain or voice-processing), a
// multichannel mixer or a format converter. It holds its properties and parameters; the graph
// renders through it. Values read on the IO thread (input and output switches, mixer parameters)
// are atomics; everything else is guarded by the unit's mutex and set while the graph does not run.
class AudioUnitInstance final {
public:
    static constexpr uint32_t kMaxBuses = 64;
    static constexpr uint32_t kDefaultMaximumFramesPerSlice = 1156;

    explicit AudioUnitInstance(const AudioComponentDescription& description);

    const AudioComponentDescription& GetDescription() const { return description_; }
    bool IsIoUnit() const { return description_.componentType == kAudioUnitType_Output; }
    bool IsVoiceProcessing() const { return description_.componentSubType == kAudioUnitSubType_VoiceProcessingIO; }
    bool IsMixer() const { return description_.componentType == kAudioUnitType_Mixer; }
    bool IsConverter() const { return description_.componentType == kAudioUnitType_FormatConverter; }

    OSStatus GetPropertyInfo(AudioUnitPropertyID property, AudioUnitScope scope, AudioUnitElement element,
                             uint32_t* size, bool* writable) const;
    OSStatus GetProperty(AudioUnitPropertyID property, AudioUnitScope scope, AudioUnitElement element, void* data,
                         uint32_t* size) const;
    OSStatus SetProperty(AudioUnitPropertyID property, AudioUnitScope scope, AudioUnitElement element, const void* data,
                         uint32_t size);
    OSStatus SetParameter(AudioUnitParameterID parameter, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue value);
    OSStatus GetParameter(AudioUnitParameterID parameter, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue* value) const;

    AudioStreamBasicDescription GetStreamFormat(AudioUnitScope scope, AudioUnitElement element) const;
    uint32_t GetUInt32Property(AudioUnitPropertyID property, AudioUnitScope scope, AudioUnitElement element,
                               uint32_t fallback) const;

    // Read on the IO thread.
    bool IsInputEnabled() const { return inputEnabled_.load(std::memory_order_acquire); }
    bool IsOutputEnabled() const { return outputEnabled_.load(std::memory_order_acquire); }
    AURenderCallbackStruct GetInputCallback() const;
    float GetInputVolume(uint32_t bus) const { return inputVolume_[bus].load(std::memory_order_relaxed); }
    bool IsInputBusEnabled(uint32_t bus) const { return inputBusEnabled_[bus].load(std::memory_order_relaxed); }
    float GetOutputVolume() const { return outputVolume_.load(std::memory_order_relaxed); }
    uint32_t GetInputElementCount() const { return inputElementCount_.load(std::memory_order_relaxed); }
    uint32_t GetMaximumFramesPerSlice() const { return maximumFramesPerSlice_.load(std::memory_order_relaxed); }

    // Render state, made when the graph is initialised and released when it is uninitialised.
    struct RenderState {
        std::unique_ptr<SampleConverter> converter;
        AudioStreamBasicDescription inputFormat;
        AudioStreamBasicDescription outputFormat;
        // Input of one slice (converters), or the sum of the buses (mixer), one vector per plane.
        std::vector<std::vector<uint8_t>> inputPlanes;
        std::vector<std::vector<float>> mixPlanes;
    };
    RenderState& GetRenderState() { return renderState_; }

    // The graph's default format of mixer and converter sides: 32-bit float, two channels, one
    // buffer per channel, at the hardware's 44100 Hz (converters into the mixer resample).
    static AudioStreamBasicDescription DefaultFormat();

private:
    using Key = std::tuple<AudioUnitPropertyID, AudioUnitScope, AudioUnitElement>;

    bool Knows(AudioUnitPropertyID property) const;
    bool IsWritable(AudioUnitPropertyID property) const;

    const AudioComponentDescription description_;
    mutable std::mutex mutex_;
    std::map<Key, std::vector<uint8_t>> properties_;
    AURenderCallbackStruct inputCallback_;
    std::atomic<bool> inputEnabled_{false};
    std::atomic<bool> outputEnabled_{true};
    std::atomic<float> outputVolume_{1.0f};
    std::atomic<uint32_t> inputElementCount_{8};
    std::atomic<uint32_t> maximumFramesPerSlice_{kDefaultMaximumFramesPerSlice};
    std::array<std::atomic<float>, kMaxBuses> inputVolume_;
    std::array<std::atomic<bool>, kMaxBuses> inputBusEnabled_;
    RenderState renderState_;
};

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
