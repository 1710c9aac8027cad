#pragma once

#include "Media/Video/PictureParameterSet.h"
#include "Media/Video/SequenceParameterSet.h"

#include <boost/container/static_vector.hpp>
#include <boost/optional.hpp>

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// The slice header elements up to delta_pic_order_cnt: those that tell the first slice of a new
// picture, with copies of the parameter sets in force.
struct SliceHeader {
    SequenceParameterSet sequenceParameterSet;
    PictureParameterSet pictureParameterSet;
    uint32_t firstMacroblockInSlice = 0;
    uint8_t sliceType = 0;
    uint32_t frameNumber = 0;
    uint32_t pictureParameterSetId = 0;
    // Present when the sequence's frameMbsOnlyFlag is false.
    boost::optional<bool> fieldPicFlag;
    // Present when fieldPicFlag is true.
    boost::optional<bool> bottomFieldFlag;
    // Present when the sequence's picOrderCountType is 0.
    boost::optional<uint32_t> picOrderCountLsb;
    // delta_pic_order_cnt[0] and [1], as many as were read.
    boost::container::static_vector<int32_t, 2> deltaPicOrderCount;
    // Present for IDR slices.
    boost::optional<uint32_t> idrPicId;
    boost::optional<int32_t> deltaPicOrderCountBottom;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
