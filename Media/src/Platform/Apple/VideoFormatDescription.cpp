/*
 * Describes a video stream either by its H.264 parameter sets or by the size and pixel format of
 * an image. Both creators fill a fresh object and hand it out as const, so holders can share it
 * without seeing it change. A nonzero pixel format marks the image kind, and the parameter set
 * getter refuses such a description.
 */
#include "Platform/Apple/VideoFormatDescription.h"

#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformFaults.h"

namespace tavrin {
namespace media {
namespace platform {
namespace apple {
namespace {

constexpr uint8_t kVideoFormatDescriptionSequenceParameterSet = 7;
constexpr uint8_t kVideoFormatDescriptionPictureParameterSet = 8;

bool IsOfType(const uint8_t* set, size_t size, uint8_t type) {
    // Bit 7 of a NAL unit header must be zero and the low five bits are the type; the two bits
    // between are ignored. So 0x67 and 0x27 both count as type 7. A header with no payload byte
    // after it is refused.
    return set != nullptr && size > 1 && (set[0] & 0x80) == 0 && (set[0] & 0x1F) == type;
}

}  // namespace

OsStatus VideoFormatDescription::CreateFromH264ParameterSets(const uint8_t* const* parameterSets, const size_t* sizes,
                                                             size_t count, int nalUnitHeaderLength,
                                                             std::shared_ptr<const VideoFormatDescription>* out,
                                                             int32_t width, int32_t height) {
    const OsStatus injected = PlatformFaults::formatDescriptionCreateStatus;
    if (injected != kNoError) {
        return injected;
    }
    // The null and count tests come first, because the later ones read entries 0 and 1. The order
    // is fixed: sequence set, then picture set. NAL unit lengths take 1, 2 or 4 bytes; 3 is
    // refused.
    if (parameterSets == nullptr || sizes == nullptr || out == nullptr || count < 2 ||
        !IsOfType(parameterSets[0], sizes[0], kVideoFormatDescriptionSequenceParameterSet) ||
        !IsOfType(parameterSets[1], sizes[1], kVideoFormatDescriptionPictureParameterSet) ||
        (nalUnitHeaderLength != 1 && nalUnitHeaderLength != 2 && nalUnitHeaderLength != 4)) {
        return kFormatDescriptionInvalidParameter;
    }
    std::shared_ptr<VideoFormatDescription> description(new VideoFormatDescription());
    // The bytes are copied, so the caller's arrays may go away afterwards. Sets beyond the first
    // two are not kept.
    description->sequenceParameterSet_.assign(parameterSets[0], parameterSets[0] + sizes[0]);
    description->pictureParameterSet_.assign(parameterSets[1], parameterSets[1] + sizes[1]);
    description->nalUnitHeaderLength_ = nalUnitHeaderLength;
    // The size is stored as the caller gave it, not read from the sequence parameter set.
    description->width_ = width;
    description->height_ = height;
    *out = std::move(description);
    return kNoError;
}

OsStatus VideoFormatDescription::CreateForImageBuffer(const PixelBuffer& pixelBuffer,
                                                      std::shared_ptr<const VideoFormatDescription>* out) {
    const OsStatus injected = PlatformFaults::formatDescriptionCreateStatus;
    if (injected != kNoError) {
        return injected;
    }
    if (out == nullptr) {
        return kFormatDescriptionInvalidParameter;
    }
    std::shared_ptr<VideoFormatDescription> description(new VideoFormatDescription());
    description->width_ = static_cast<int32_t>(pixelBuffer.GetWidth());
    description->height_ = static_cast<int32_t>(pixelBuffer.GetHeight());
    // Supported pixel buffer formats are all nonzero codes, which is what keeps the two kinds of
    // description apart.
    description->pixelFormat_ = pixelBuffer.GetPixelFormatType();
    *out = std::move(description);
    return kNoError;
}

OsStatus VideoFormatDescription::GetH264ParameterSetAtIndex(size_t index, const uint8_t** parameterSet,
                                                            size_t* size) const {
    if (index > 1 || pixelFormat_ != 0 || parameterSet == nullptr || size == nullptr) {
        return kFormatDescriptionInvalidParameter;
    }
    // The pointer handed out leads into this description's own storage, so the caller must keep
    // the description alive while using it.
    const auto& set = index == 0 ? sequenceParameterSet_ : pictureParameterSet_;
    *parameterSet = set.data();
    *size = set.size();
    return kNoError;
}

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
