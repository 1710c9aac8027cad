#pragma once

#include "Platform/Apple/PlatformStatus.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

class PixelBuffer;

// A video format: of an H.264 stream, its sequence and picture parameter sets and the size of the
// length prefix that precedes each NAL unit of its samples; of raw images, their pixel format.
class VideoFormatDescription final {
public:
    // Takes the SPS first and the PPS second; refuses fewer than two sets, sets of the wrong types
    // or a length prefix other than 1, 2 or 4 bytes.
    static OsStatus CreateFromH264ParameterSets(const uint8_t* const* parameterSets, const size_t* sizes, size_t count,
                                                int nalUnitHeaderLength,
                                                std::shared_ptr<const VideoFormatDescription>* out, int32_t width = 0,
                                                int32_t height = 0);
    // The format of the pixel buffer's images.
    static OsStatus CreateForImageBuffer(const PixelBuffer& pixelBuffer,
                                         std::shared_ptr<const VideoFormatDescription>* out);

    const std::vector<uint8_t>& GetSequenceParameterSet() const { return sequenceParameterSet_; }
    const std::vector<uint8_t>& GetPictureParameterSet() const { return pictureParameterSet_; }
    int GetNalUnitHeaderLength() const { return nalUnitHeaderLength_; }
    // The parameter set at index 0 (SPS) or 1 (PPS); kFormatDescriptionInvalidParameter for any other.
    OsStatus GetH264ParameterSetAtIndex(size_t index, const uint8_t** parameterSet, size_t* size) const;
    // The picture size as given at creation (the SPS is not read for it).
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    // The pixel format of raw images; 0 for H.264.
    uint32_t GetPixelFormat() const { return pixelFormat_; }

private:
    VideoFormatDescription() = default;

    std::vector<uint8_t> sequenceParameterSet_;
    std::vector<uint8_t> pictureParameterSet_;
    int nalUnitHeaderLength_ = 4;
    int32_t width_ = 0;
    int32_t height_ = 0;
    uint32_t pixelFormat_ = 0;
};

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
