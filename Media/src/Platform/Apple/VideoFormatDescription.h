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

// An H.264 stream's format: its sequence and picture parameter sets and the size of the length
// prefix that precedes each NAL unit of its samples.
class VideoFormatDescription final {
public:
    // Takes the SPS first and the PPS second; refuses fewer than two sets, sets of the wrong types
    // or a length prefix other than 1, 2 or 4 bytes.
    static OsStatus CreateFromH264ParameterSets(const uint8_t* const* parameterSets, const size_t* sizes, size_t count,
                                                int nalUnitHeaderLength,
                                                std::shared_ptr<const VideoFormatDescription>* out);

    const std::vector<uint8_t>& GetSequenceParameterSet() const { return sequenceParameterSet_; }
    const std::vector<uint8_t>& GetPictureParameterSet() const { return pictureParameterSet_; }
    int GetNalUnitHeaderLength() const { return nalUnitHeaderLength_; }
    // The parameter set at index 0 (SPS) or 1 (PPS); kFormatDescriptionInvalidParameter for any other.
    OsStatus GetH264ParameterSetAtIndex(size_t index, const uint8_t** parameterSet, size_t* size) const;
    // The picture size is not read from the SPS here: 0 by 0.
    int32_t GetWidth() const { return 0; }
    int32_t GetHeight() const { return 0; }

private:
    VideoFormatDescription() = default;

    std::vector<uint8_t> sequenceParameterSet_;
    std::vector<uint8_t> pictureParameterSet_;
    int nalUnitHeaderLength_ = 4;
};

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
