#pragma once

#include "Platform/AudioToolbox/AudioToolboxTypes.h"
#include "Platform/AudioToolbox/SampleConverter.h"

#include <memory>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// Linux stand-in for the platform's audio converter: pulls input packets through the caller's input
// procedure and converts them with libswresample into the caller's buffer list.
class AudioConverterInstance final {
public:
    explicit AudioConverterInstance(std::unique_ptr<SampleConverter> converter);

    OSStatus SetProperty(uint32_t property, uint32_t size, const void* data);
    OSStatus Reset();
    // Fills up to *packets output packets; *packets receives the number written. An input procedure
    // that returns a status with no packets ends the call with that status.
    OSStatus FillComplexBuffer(AudioConverterComplexInputDataProc procedure, void* userData, uint32_t* packets,
                               AudioBufferList* output);

    uint32_t GetQuality() const { return quality_; }
    uint32_t GetPrimeMethod() const { return primeMethod_; }

private:
    const std::unique_ptr<SampleConverter> converter_;
    uint32_t quality_ = 0;
    uint32_t primeMethod_ = 0;
};

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
