#pragma once

#include "Platform/AudioToolbox/AudioToolboxTypes.h"
#include "Platform/AudioToolbox/CoreFoundationObject.h"

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// The format of the samples of a sample buffer: its media type and, for audio, the stream description.
class FormatDescriptionInstance final : public CoreFoundationObject {
public:
    FormatDescriptionInstance(uint32_t mediaType, uint32_t mediaSubType, const AudioStreamBasicDescription& description)
        : mediaType_(mediaType), mediaSubType_(mediaSubType), streamDescription_(description) {}

    uint32_t GetMediaType() const { return mediaType_; }
    uint32_t GetMediaSubType() const { return mediaSubType_; }
    const AudioStreamBasicDescription& GetStreamDescription() const { return streamDescription_; }

private:
    const uint32_t mediaType_;
    const uint32_t mediaSubType_;
    const AudioStreamBasicDescription streamDescription_;
};

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
