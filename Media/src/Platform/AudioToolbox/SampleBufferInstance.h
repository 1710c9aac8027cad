#pragma once

#include "Platform/AudioToolbox/BlockBufferInstance.h"
#include "Platform/AudioToolbox/CoreMediaTypes.h"
#include "Platform/AudioToolbox/FormatDescriptionInstance.h"

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// Samples ready for use: their bytes and format, either of which may be missing, their count and
// timing. Holds a reference to its block and its format for its lifetime.
class SampleBufferInstance final : public CoreFoundationObject {
public:
    SampleBufferInstance(BlockBufferInstance* dataBuffer, FormatDescriptionInstance* formatDescription, int64_t samples,
                         const CMTime& presentationTime, const CMTime& duration)
        : dataBuffer_(dataBuffer),
          formatDescription_(formatDescription),
          samples_(samples),
          presentationTime_(presentationTime),
          duration_(duration) {
        if (dataBuffer_ != nullptr) {
            dataBuffer_->Retain();
        }
        if (formatDescription_ != nullptr) {
            formatDescription_->Retain();
        }
    }

    ~SampleBufferInstance() override {
        if (dataBuffer_ != nullptr) {
            dataBuffer_->Release();
        }
        if (formatDescription_ != nullptr) {
            formatDescription_->Release();
        }
    }

    BlockBufferInstance* GetDataBuffer() const { return dataBuffer_; }
    FormatDescriptionInstance* GetFormatDescription() const { return formatDescription_; }
    int64_t GetSamples() const { return samples_; }
    const CMTime& GetPresentationTime() const { return presentationTime_; }
    const CMTime& GetDuration() const { return duration_; }

private:
    BlockBufferInstance* const dataBuffer_;
    FormatDescriptionInstance* const formatDescription_;
    const int64_t samples_;
    const CMTime presentationTime_;
    const CMTime duration_;
};

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
