/*
 * Pulls input packets from a caller's procedure and converts them into the caller's output planes.
 * FillComplexBuffer alternates between asking the converter for output without new input and
 * feeding it fresh packets, until the request is met, the input gives out or a conversion fails.
 * The converter lives as long as the instance, so its state carries over from one fill to the next
 * until Reset. The two properties are only stored and read back; the conversion here does not
 * consult them.
 */
#include "Platform/AudioToolbox/AudioConverterInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

AudioConverterInstance::AudioConverterInstance(std::unique_ptr<SampleConverter> converter)
    : converter_(std::move(converter)) {}

// Both properties are 32-bit values, so another size is refused before the property is even looked
// at.
OSStatus AudioConverterInstance::SetProperty(uint32_t property, uint32_t size, const void* data) {
    if (size != 4 || data == nullptr) {
        return kAudio_ParamError;
    }
    uint32_t value = 0;
    std::memcpy(&value, data, 4);
    if (property == kAudioConverterSampleRateConverterQuality) {
        quality_ = value;
        return noErr;
    }
    if (property == kAudioConverterPrimeMethod) {
        primeMethod_ = value;
        return noErr;
    }
    return kAudioConverterErr_PropertyNotSupported;
}

OSStatus AudioConverterInstance::Reset() {
    return converter_->Reset() ? noErr : kAudioConverterErr_FormatNotSupported;
}

OSStatus AudioConverterInstance::FillComplexBuffer(AudioConverterComplexInputDataProc procedure, void* userData,
                                                   uint32_t* packets, AudioBufferList* output) {
    if (procedure == nullptr || packets == nullptr || output == nullptr) {
        return kAudio_ParamError;
    }
    const auto& in = converter_->GetInputDescription();
    const auto& out = converter_->GetOutputDescription();
    const uint32_t outputPlaneBytes = PlaneBytesPerFrame(out);
    if (output->mNumberBuffers != PlaneCount(out)) {
        return kAudio_ParamError;
    }
    const uint32_t requested = *packets;
    uint32_t produced = 0;
    OSStatus result = noErr;
    uint8_t* planes[AudioBufferList::kMaxBuffers] = {};
    // Aims each plane at the first frame not yet written. It must run again after produced
    // changes: with 4 bytes per frame in a plane and 100 frames produced, the next write starts at
    // byte 400.
    const auto place = [&] {
        for (uint32_t b = 0; b < output->mNumberBuffers; ++b) {
            planes[b] = static_cast<uint8_t*>(output->mBuffers[b].mData) + produced * outputPlaneBytes;
        }
    };
    while (produced < requested) {
        place();
        // A negative result counts as nothing drained, so the loop goes on to fetch input.
        const int drained = converter_->Convert(nullptr, 0, planes, static_cast<int>(requested - produced));
        produced += static_cast<uint32_t>(std::max(drained, 0));
        if (produced >= requested) {
            break;
        }
        // Scales the missing output frames to the input rate, rounding up: 441 frames at 44100 Hz
        // from a 48000 Hz source ask for 480. The minimum of 1 keeps a request from being empty.
        uint32_t asked =
            static_cast<uint32_t>(std::max(1.0, std::ceil((requested - produced) * in.mSampleRate / out.mSampleRate)));
        AudioBufferList input;
        input.mNumberBuffers = PlaneCount(in);
        const OSStatus status = procedure(this, &asked, &input, nullptr, userData);
        // A nonzero status ends the call even if packets came with it, and those are not
        // converted. No packets with noErr is a normal end with a short count.
        if (status != noErr || asked == 0) {
            result = status;
            break;
        }
        const uint8_t* sources[AudioBufferList::kMaxBuffers] = {};
        for (uint32_t b = 0; b < input.mNumberBuffers && b < AudioBufferList::kMaxBuffers; ++b) {
            sources[b] = static_cast<const uint8_t*>(input.mBuffers[b].mData);
        }
        place();
        const int converted =
            converter_->Convert(sources, static_cast<int>(asked), planes, static_cast<int>(requested - produced));
        if (converted < 0) {
            result = kAudioConverterErr_FormatNotSupported;
            break;
        }
        produced += static_cast<uint32_t>(converted);
    }
    *packets = produced;
    return result;
}

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
