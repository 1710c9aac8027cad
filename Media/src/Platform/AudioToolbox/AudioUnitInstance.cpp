/*
 * Holds the state of one audio unit: properties as raw bytes keyed by property, scope and element,
 * plus typed copies of the values that rendering reads. SetProperty checks a value, stores its
 * bytes under the mutex and mirrors some of them into the typed members; the getters fall back to
 * defaults for keys that hold nothing. Mixer volumes and bus switches take a separate path through
 * SetParameter and GetParameter, which touch only atomics. Which properties exist depends on the
 * unit's type and subtype, while the shared AudioHardware object decides which can be written.
 */
#include "Platform/AudioToolbox/AudioUnitInstance.h"

#include "Platform/AudioToolbox/AudioHardware.h"

#include <cstring>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

AudioStreamBasicDescription AudioUnitInstance::DefaultFormat() {
    AudioStreamBasicDescription format;
    format.mSampleRate = 44100;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    // With non-interleaved data the packet and frame sizes describe one channel's buffer: 32 bits
    // are 4 bytes, although a frame has two channels. Interleaved data would need 8.
    format.mBytesPerPacket = 4;
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = 4;
    format.mChannelsPerFrame = 2;
    format.mBitsPerChannel = 32;
    return format;
}

AudioUnitInstance::AudioUnitInstance(const AudioComponentDescription& description) : description_(description) {
    // The header gives these arrays no initial values. The loop fills all 64 entries, not just the
    // 8 buses in use at first, so raising the element count later exposes buses already at full
    // volume and enabled.
    for (uint32_t bus = 0; bus < kMaxBuses; ++bus) {
        inputVolume_[bus] = 1.0f;
        inputBusEnabled_[bus] = true;
    }
    if (IsIoUnit()) {
        // The IO unit's hardware sides: the device plays and records 16-bit stereo at 44100 Hz.
        AudioStreamBasicDescription hardware;
        hardware.mSampleRate = 44100;
        hardware.mFormatID = kAudioFormatLinearPCM;
        hardware.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
        // This format is interleaved, so a frame covers both channels: 2 channels of 16 bits make
        // 4 bytes.
        hardware.mBytesPerPacket = 4;
        hardware.mFramesPerPacket = 1;
        hardware.mBytesPerFrame = 4;
        hardware.mChannelsPerFrame = 2;
        hardware.mBitsPerChannel = 16;
        // Storing through SetProperty applies the usual checks. Sides without a stored format
        // still report DefaultFormat.
        SetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &hardware, sizeof(hardware));
        SetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 1, &hardware, sizeof(hardware));
    }
}

// Decides whether a property exists for this kind of unit; the property methods turn false into
// kAudioUnitErr_InvalidProperty. The two voice properties need the voice-processing subtype, so a
// plain IO unit refuses them.
bool AudioUnitInstance::Knows(AudioUnitPropertyID property) const {
    switch (property) {
        case kAudioUnitProperty_StreamFormat:
        case kAudioUnitProperty_MaximumFramesPerSlice:
        case kAudioUnitProperty_ShouldAllocateBuffer:
            return true;
        case kAudioUnitProperty_ElementCount:
            return IsMixer();
        case kAudioOutputUnitProperty_EnableIO:
        case kAudioOutputUnitProperty_SetInputCallback:
            return IsIoUnit();
        case kAUVoiceIOProperty_BypassVoiceProcessing:
        case kAUVoiceIOProperty_VoiceProcessingEnableAGC:
            return IsVoiceProcessing();
        default:
            return false;
    }
}

// The answer depends on the subtype and the property, not on scope or element. GetPropertyInfo and
// SetProperty both ask here, so what one reports agrees with what the other enforces.
bool AudioUnitInstance::IsWritable(AudioUnitPropertyID property) const {
    return AudioHardware::Instance().IsPropertyWritable(description_.componentSubType, property);
}

// Scope and element are ignored, and either output pointer may be null when the caller wants only
// the other answer.
OSStatus AudioUnitInstance::GetPropertyInfo(AudioUnitPropertyID property, AudioUnitScope, AudioUnitElement,
                                            uint32_t* size, bool* writable) const {
    if (!Knows(property)) {
        return kAudioUnitErr_InvalidProperty;
    }
    if (size != nullptr) {
        *size = property == kAudioUnitProperty_StreamFormat
                    ? static_cast<uint32_t>(sizeof(AudioStreamBasicDescription))
                    : (property == kAudioOutputUnitProperty_SetInputCallback
                           ? static_cast<uint32_t>(sizeof(AURenderCallbackStruct))
                           : 4u);
    }
    if (writable != nullptr) {
        *writable = IsWritable(property);
    }
    return noErr;
}

// Takes the mutex itself, which is not recursive, so it must not be called with the mutex held.
AudioStreamBasicDescription AudioUnitInstance::GetStreamFormat(AudioUnitScope scope, AudioUnitElement element) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = properties_.find(Key{kAudioUnitProperty_StreamFormat, scope, element});
    if (found == properties_.end()) {
        return DefaultFormat();
    }
    AudioStreamBasicDescription format;
    // SetProperty admits a stream format only at its exact size, so the stored vector holds enough
    // bytes for this copy.
    std::memcpy(&format, found->second.data(), sizeof(format));
    return format;
}

uint32_t AudioUnitInstance::GetUInt32Property(AudioUnitPropertyID property, AudioUnitScope scope,
                                              AudioUnitElement element, uint32_t fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = properties_.find(Key{property, scope, element});
    // The size test also sends properties stored as whole structs to the fallback, instead of
    // returning their first 4 bytes.
    if (found == properties_.end() || found->second.size() != 4) {
        return fallback;
    }
    uint32_t value = 0;
    std::memcpy(&value, found->second.data(), 4);
    return value;
}

// Returns a copy made under the lock, so a reader cannot see a callback struct that SetProperty
// has half replaced.
AURenderCallbackStruct AudioUnitInstance::GetInputCallback() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inputCallback_;
}

OSStatus AudioUnitInstance::GetProperty(AudioUnitPropertyID property, AudioUnitScope scope, AudioUnitElement element,
                                        void* data, uint32_t* size) const {
    // No lock is taken in this method because the getters it calls lock for themselves.
    if (!Knows(property) || data == nullptr || size == nullptr) {
        return kAudioUnitErr_InvalidProperty;
    }
    if (property == kAudioUnitProperty_StreamFormat) {
        // The caller's size is a minimum here, whereas SetProperty wants an exact match. A larger
        // buffer is accepted and its size is lowered to the bytes written.
        if (*size < sizeof(AudioStreamBasicDescription)) {
            return kAudio_ParamError;
        }
        const AudioStreamBasicDescription format = GetStreamFormat(scope, element);
        std::memcpy(data, &format, sizeof(format));
        *size = sizeof(format);
        return noErr;
    }
    if (*size < 4) {
        return kAudio_ParamError;
    }
    uint32_t value = GetUInt32Property(property, scope, element, 0);
    // These two have defaults that live in the atomics, not in the property map. A unit on which
    // neither was set reports 1156 frames and 8 elements, not the fallback of 0.
    if (property == kAudioUnitProperty_MaximumFramesPerSlice) {
        value = GetMaximumFramesPerSlice();
    } else if (property == kAudioUnitProperty_ElementCount) {
        value = GetInputElementCount();
    }
    std::memcpy(data, &value, 4);
    *size = 4;
    return noErr;
}

OSStatus AudioUnitInstance::SetProperty(AudioUnitPropertyID property, AudioUnitScope scope, AudioUnitElement element,
                                        const void* data, uint32_t size) {
    if (!Knows(property)) {
        return kAudioUnitErr_InvalidProperty;
    }
    if (!IsWritable(property)) {
        return kAudioUnitErr_PropertyNotWritable;
    }
    if (data == nullptr) {
        return kAudio_ParamError;
    }
    // Size and format are checked before anything is stored, so a value refused here leaves the
    // previous one in place.
    if (property == kAudioUnitProperty_StreamFormat) {
        if (size != sizeof(AudioStreamBasicDescription)) {
            return kAudio_ParamError;
        }
        const auto* format = static_cast<const AudioStreamBasicDescription*>(data);
        if (!IsSupportedPcm(*format)) {
            return kAudioUnitErr_FormatNotSupported;
        }
    } else if (property == kAudioOutputUnitProperty_SetInputCallback) {
        if (size != sizeof(AURenderCallbackStruct)) {
            return kAudio_ParamError;
        }
    } else if (size != 4) {
        return kAudio_ParamError;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied, so the caller's memory need not outlive the call. Setting the same key
    // again replaces the old value, while another scope or element gets its own entry.
    properties_[Key{property, scope, element}].assign(bytes, bytes + size);
    uint32_t value = 0;
    if (size == 4) {
        std::memcpy(&value, data, 4);
    }
    // Mirrors the value into the typed members, since the accessors used on the IO thread read
    // those and not the map.
    switch (property) {
        case kAudioOutputUnitProperty_SetInputCallback:
            std::memcpy(&inputCallback_, data, sizeof(inputCallback_));
            break;
        case kAudioOutputUnitProperty_EnableIO:
            // Element 1 is the microphone side and element 0 the loudspeaker side, so each switch
            // is valid on just one scope and element pair.
            if (scope == kAudioUnitScope_Input && element == 1) {
                inputEnabled_ = value != 0;
            } else if (scope == kAudioUnitScope_Output && element == 0) {
                outputEnabled_ = value != 0;
            } else {
                return kAudioUnitErr_InvalidElement;
            }
            break;
        case kAudioUnitProperty_MaximumFramesPerSlice:
            maximumFramesPerSlice_ = value;
            break;
        case kAudioUnitProperty_ElementCount:
            // The volume and switch arrays have kMaxBuses entries, so a count of 64 is accepted
            // and 65 is refused.
            if (scope != kAudioUnitScope_Input || value > kMaxBuses) {
                return kAudio_ParamError;
            }
            inputElementCount_ = value;
            break;
        default:
            break;
    }
    return noErr;
}

OSStatus AudioUnitInstance::SetParameter(AudioUnitParameterID parameter, AudioUnitScope scope, AudioUnitElement element,
                                         AudioUnitParameterValue value) {
    if (!IsMixer() || (parameter != kMultiChannelMixerParam_Volume && parameter != kMultiChannelMixerParam_Enable)) {
        return kAudioUnitErr_InvalidParameter;
    }
    // The output side has one element and only a volume; there is no switch for it.
    if (scope == kAudioUnitScope_Output) {
        if (element != 0 || parameter != kMultiChannelMixerParam_Volume) {
            return kAudioUnitErr_InvalidElement;
        }
        outputVolume_ = value;
        return noErr;
    }
    // The element count is the limit, not the array size: with the initial 8, element 7 is
    // accepted and 8 is refused until ElementCount is raised. As the count cannot pass 64, this
    // also keeps the array index in range.
    if (scope != kAudioUnitScope_Input || element >= GetInputElementCount()) {
        return kAudioUnitErr_InvalidElement;
    }
    if (parameter == kMultiChannelMixerParam_Volume) {
        inputVolume_[element] = value;
    } else {
        // Any non-zero value enables the bus, so 0.5 reads back from GetParameter as 1.0.
        inputBusEnabled_[element] = value != 0.0f;
    }
    return noErr;
}

OSStatus AudioUnitInstance::GetParameter(AudioUnitParameterID parameter, AudioUnitScope scope, AudioUnitElement element,
                                         AudioUnitParameterValue* value) const {
    if (!IsMixer() || value == nullptr) {
        return kAudioUnitErr_InvalidParameter;
    }
    if (scope == kAudioUnitScope_Output) {
        *value = GetOutputVolume();
        return noErr;
    }
    if (scope != kAudioUnitScope_Input || element >= GetInputElementCount()) {
        return kAudioUnitErr_InvalidElement;
    }
    *value = parameter == kMultiChannelMixerParam_Volume ? GetInputVolume(element)
                                                         : (IsInputBusEnabled(element) ? 1.0f : 0.0f);
    return noErr;
}

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
