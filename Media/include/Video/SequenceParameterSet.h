#pragma once

#include "Media/Video/FrameCropping.h"

#include <boost/optional.hpp>

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// The fields of a sequence parameter set that slice headers and picture sizes need.
struct SequenceParameterSet {
    uint32_t sequenceParameterSetId = 0;
    // Width of frame_num in bits: log2_max_frame_num_minus4 + 4.
    uint32_t log2MaxFrameNum = 4;
    // Present only when chroma_format_idc was read and is 3.
    boost::optional<bool> separateColourPlaneFlag;
    uint32_t picOrderCountType = 0;
    // Present when picOrderCountType is 0.
    boost::optional<uint32_t> log2MaxPicOrderCountLsbMinus4;
    // Present when picOrderCountType is 1.
    boost::optional<bool> deltaPicOrderAlwaysZeroFlag;
    uint32_t picWidthInMacroblocksMinus1 = 0;
    uint32_t picHeightInMapUnitsMinus1 = 0;
    bool frameMbsOnlyFlag = true;
    boost::optional<FrameCropping> frameCropping;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
