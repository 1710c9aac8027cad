#include "Media/Video/H264BitStreamParser.h"

#include "H264SyntaxElementReader.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"

#include <chrono>

namespace tavrin {
namespace media {
namespace video {
namespace {

constexpr const char* kSequenceParameterSet = "Sequence Parameter Set";
constexpr const char* kPictureParameterSet = "Picture Parameter Set";
constexpr const char* kSliceHeader = "Slice Header";

constexpr uint32_t kMaxSequenceParameterSetId = 31;
constexpr uint32_t kMaxChromaFormatIdc = 3;
constexpr uint32_t kMaxLog2MaxFrameNumMinus4 = 12;
constexpr uint32_t kMaxSliceType = 9;
constexpr uint32_t kMaxPictureParameterSetId = 255;
constexpr uint32_t kMaxColourPlaneId = 2;

// The profiles whose sequence parameter sets carry chroma format, bit depths and scaling lists
// (H.264 clause 7.3.2.1.1).
bool HasChromaAndScalingBlock(uint32_t profileIdc) {
    switch (profileIdc) {
        case 100:
        case 110:
        case 122:
        case 244:
        case 44:
        case 83:
        case 86:
        case 118:
        case 128:
        case 138:
        case 139:
        case 134:
        case 135:
            return true;
        default:
            return false;
    }
}

// scaling_list() of H.264 clause 7.3.2.1.1.1, values dropped.
bool TrySkipScalingList(H264SyntaxElementReader* reader, size_t size) {
    int32_t lastScale = 8;
    int32_t nextScale = 8;
    for (size_t j = 0; j < size; ++j) {
        if (nextScale != 0) {
            int32_t deltaScale = 0;
            if (!reader->TryReadSignedQuietly(&deltaScale)) {
                return false;
            }
            nextScale = static_cast<int32_t>((static_cast<int64_t>(lastScale) + deltaScale + 256) % 256);
        }
        lastScale = nextScale == 0 ? lastScale : nextScale;
    }
    return true;
}

// Bit depths, the transform bypass flag and the scaling matrix: read and dropped.
bool TrySkipDepthsAndScalingMatrix(H264SyntaxElementReader* reader, uint32_t chromaFormatIdc) {
    uint32_t flag = 0;
    if (!reader->TryDiscardCodeQuietly() || !reader->TryDiscardCodeQuietly() || !reader->TryReadBitsQuietly(1, &flag) ||
        !reader->TryReadBitsQuietly(1, &flag)) {
        return false;
    }
    if (flag == 0) {
        return true;
    }
    const size_t lists = chromaFormatIdc == 3 ? 12 : 8;
    for (size_t i = 0; i < lists; ++i) {
        uint32_t present = 0;
        if (!reader->TryReadBitsQuietly(1, &present)) {
            return false;
        }
        if (present != 0 && !TrySkipScalingList(reader, i < 6 ? 16 : 64)) {
            return false;
        }
    }
    return true;
}

}  // namespace

boost::optional<H264NalUnitType> H264BitStreamParser::TryGetNalUnitType(uint8_t headerByte) const {
    if ((headerByte & 0x80) == 0) {
        return static_cast<H264NalUnitType>(headerByte & 0x1F);
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
        << "The value of forbidden zero bit [" << 1 << "] should equal zero.";
    return boost::none;
}

boost::optional<SequenceParameterSet> H264BitStreamParser::TryParseSequenceParameterSetData(const uint8_t* data,
                                                                                            size_t bitLength) {
    TAVRIN_CHECK(data != nullptr, "data is not set.");
    H264SyntaxElementReader reader(kSequenceParameterSet, *logger_, *bitReader_, *golombCodeReader_, data, bitLength);
    SequenceParameterSet set;
    uint32_t profileIdc = 0;
    if (!reader.TryReadBits("profileIdc", 8, &profileIdc) || !reader.TrySkip(16) ||
        !reader.TryReadUnsigned("sequenceParameterSetId", &set.sequenceParameterSetId)) {
        return boost::none;
    }
    if (set.sequenceParameterSetId > kMaxSequenceParameterSetId) {
        TAVRIN_LOG(logger_, Info)
            << "The value of seq_parameter_set_id shall be in the range of 0 to 31, inclusive. The current value is ["
            << set.sequenceParameterSetId << "]";
        return boost::none;
    }
    if (HasChromaAndScalingBlock(profileIdc)) {
        uint32_t chromaFormatIdc = 0;
        if (!reader.TryReadUnsigned("chromaFormatIdc", &chromaFormatIdc)) {
            return boost::none;
        }
        if (chromaFormatIdc > kMaxChromaFormatIdc) {
            TAVRIN_LOG(logger_, Info)
                << "The value of chroma_format_idc shall be in the range of 0 to 3, inclusive. The current value is ["
                << chromaFormatIdc << "]";
            return boost::none;
        }
        if (chromaFormatIdc == 3) {
            bool separateColourPlane = false;
            if (!reader.TryEvaluateFlag(
                    "separateColourPlaneFlag = bitReader_->TryReadBoolBit(data, &bitOffset, bitLength)",
                    &separateColourPlane)) {
                return boost::none;
            }
            set.separateColourPlaneFlag = separateColourPlane;
        }
        if (!TrySkipDepthsAndScalingMatrix(&reader, chromaFormatIdc)) {
            TAVRIN_LOG(logger_, Info) << "Sequence parameter set data [" << bitLength << "] is too small";
            return boost::none;
        }
    }
    uint32_t log2MaxFrameNumMinus4 = 0;
    if (!reader.TryReadUnsigned("log2MaximumFrameNumberMinus4", &log2MaxFrameNumMinus4)) {
        return boost::none;
    }
    if (log2MaxFrameNumMinus4 > kMaxLog2MaxFrameNumMinus4) {
        TAVRIN_LOG(logger_, Info) << "The value of log2_max_frame_num_minus4 shall be in the range of 0 to 12, "
                                     "inclusive. The current value is ["
                                  << log2MaxFrameNumMinus4 << "]";
        return boost::none;
    }
    set.log2MaxFrameNum = log2MaxFrameNumMinus4 + 4;
    if (!reader.TryReadUnsigned("picOrderCountType", &set.picOrderCountType)) {
        return boost::none;
    }
    if (set.picOrderCountType == 0) {
        uint32_t lsbMinus4 = 0;
        if (!reader.TryReadUnsigned("log2MaxPicOrderCountLsbMinus4", &lsbMinus4)) {
            return boost::none;
        }
        set.log2MaxPicOrderCountLsbMinus4 = lsbMinus4;
    } else if (set.picOrderCountType == 1) {
        bool alwaysZero = false;
        if (!reader.TryEvaluateFlag(
                "deltaPicOrderAlwaysZeroFlag = bitReader_->TryReadBoolBit(data, &bitOffset, bitLength)", &alwaysZero)) {
            return boost::none;
        }
        set.deltaPicOrderAlwaysZeroFlag = alwaysZero;
        uint32_t cycleLength = 0;
        if (!reader.TryDiscardCode() || !reader.TryDiscardCode() ||
            !reader.TryReadUnsigned("numRefFramesInPicOrderCountCycle", &cycleLength)) {
            return boost::none;
        }
        // Every code takes at least one bit, so a bogus count ends at the end of the data.
        for (uint32_t i = 0; i < cycleLength; ++i) {
            if (!reader.TryDiscardCode()) {
                return boost::none;
            }
        }
    }
    bool croppingFlag = false;
    if (!reader.TryDiscardCode() || !reader.TrySkip(1) ||
        !reader.TryReadUnsigned("picWidthInMacroblocksMinus1", &set.picWidthInMacroblocksMinus1) ||
        !reader.TryReadUnsigned("picHeightInMapUnitsMinus1", &set.picHeightInMapUnitsMinus1) ||
        !reader.TryReadFlag("frameMbsOnlyFlag", &set.frameMbsOnlyFlag) ||
        (!set.frameMbsOnlyFlag && !reader.TrySkip(1)) || !reader.TrySkip(1) ||
        !reader.TryReadFlag("frameCroppingFlag", &croppingFlag)) {
        return boost::none;
    }
    if (croppingFlag) {
        FrameCropping cropping;
        if (!reader.TryReadUnsigned("leftOffset", &cropping.leftOffset) ||
            !reader.TryReadUnsigned("rightOffset", &cropping.rightOffset) ||
            !reader.TryReadUnsigned("topOffset", &cropping.topOffset) ||
            !reader.TryReadUnsigned("bottomOffset", &cropping.bottomOffset)) {
            return boost::none;
        }
        set.frameCropping = cropping;
    }
    sequenceParameterSets_[set.sequenceParameterSetId] = set;
    return set;
}

boost::optional<PictureParameterSet> H264BitStreamParser::TryParsePictureParameterSetData(const uint8_t* data,
                                                                                          size_t bitLength) {
    TAVRIN_CHECK(data != nullptr, "data is not set.");
    H264SyntaxElementReader reader(kPictureParameterSet, *logger_, *bitReader_, *golombCodeReader_, data, bitLength);
    PictureParameterSet set;
    if (!reader.TryReadUnsigned("pictureParameterSetId", &set.pictureParameterSetId) ||
        !reader.TryReadUnsigned("sequenceParameterSetId", &set.sequenceParameterSetId) || !reader.TrySkip(1) ||
        !reader.TryReadFlag("bottomFieldPicOrderInFramePresentFlag", &set.bottomFieldPicOrderInFramePresentFlag)) {
        return boost::none;
    }
    pictureParameterSets_[set.pictureParameterSetId] = set;
    return set;
}

boost::optional<SliceHeader> H264BitStreamParser::TryParseSliceHeader(const uint8_t* data, size_t bitLength,
                                                                      H264NalUnitType nalUnitType) const {
    TAVRIN_CHECK(data != nullptr, "data is not set.");
    H264SyntaxElementReader reader(kSliceHeader, *logger_, *bitReader_, *golombCodeReader_, data, bitLength);
    SliceHeader header;
    uint32_t sliceType = 0;
    if (!reader.TryReadUnsigned("firstMacroblockInSlice", &header.firstMacroblockInSlice) ||
        !reader.TryReadUnsigned("sliceType", &sliceType)) {
        return boost::none;
    }
    if (sliceType > kMaxSliceType) {
        TAVRIN_LOG(logger_, Info) << "The value of slice_type shall be in the range of 0 to 9, inclusive. The current "
                                     "value is ["
                                  << sliceType << "]";
        return boost::none;
    }
    header.sliceType = static_cast<uint8_t>(sliceType);
    if (!reader.TryReadUnsigned("pictureParameterSetId", &header.pictureParameterSetId)) {
        return boost::none;
    }
    if (header.pictureParameterSetId > kMaxPictureParameterSetId) {
        TAVRIN_LOG(logger_, Info) << "The value of pic_parameter_set_id shall be in the range of 0 to 255, inclusive. "
                                     "The current value is ["
                                  << header.pictureParameterSetId << "]";
        return boost::none;
    }
    const PictureParameterSet* const pictureSet = GetPictureParameterSetForId(header.pictureParameterSetId);
    if (pictureSet == nullptr) {
        TAVRIN_LOG(logger_, Info) << "Received slice_header with unknown pic_parameter_set_id ["
                                  << header.pictureParameterSetId << "]";
        return boost::none;
    }
    const SequenceParameterSet* const sequenceSet = GetSequenceParameterSetForId(pictureSet->sequenceParameterSetId);
    if (sequenceSet == nullptr) {
        reader.ReportExpression("GetSequenceParameterSetForId(pictureParameterSet.sequenceParameterSetId)",
                                reader.GetOffset());
        return boost::none;
    }
    header.pictureParameterSet = *pictureSet;
    header.sequenceParameterSet = *sequenceSet;
    const SequenceParameterSet& sps = header.sequenceParameterSet;
    if (sps.separateColourPlaneFlag.value_or(false)) {
        uint32_t colourPlaneId = 0;
        if (!reader.TryReadBits("colourPlaneId", 2, &colourPlaneId)) {
            return boost::none;
        }
        if (colourPlaneId > kMaxColourPlaneId) {
            TAVRIN_LOG(logger_, Info) << "The value of colour_plane_id shall be in the range of 0 to 2, inclusive. "
                                         "The current value is ["
                                      << colourPlaneId << "]";
            return boost::none;
        }
    }
    if (!reader.TryReadBits("frameNumber", sps.log2MaxFrameNum, &header.frameNumber)) {
        return boost::none;
    }
    const uint64_t maxFrameNum = uint64_t{1} << sps.log2MaxFrameNum;
    if (header.frameNumber >= maxFrameNum) {
        TAVRIN_LOG(logger_, Info) << "The value of frame_num shall be less than MaxFrameNum [" << maxFrameNum
                                  << "]. The current value is [" << header.frameNumber << "]";
        return boost::none;
    }
    bool fieldPic = false;
    if (!sps.frameMbsOnlyFlag) {
        if (!reader.TryEvaluateFlag("fieldPicFlag = bitReader_->TryReadBoolBit(data, &bitOffset, bitLength)",
                                    &fieldPic)) {
            return boost::none;
        }
        header.fieldPicFlag = fieldPic;
        if (fieldPic) {
            bool bottomField = false;
            if (!reader.TryEvaluateFlag("bottomFieldFlag = bitReader_->TryReadBoolBit(data, &bitOffset, bitLength)",
                                        &bottomField)) {
                return boost::none;
            }
            header.bottomFieldFlag = bottomField;
        }
    }
    if (nalUnitType == H264NalUnitType::kCodedSliceIdr) {
        uint32_t idrPicId = 0;
        if (!reader.TryEvaluateUnsigned("idrPicId = golombCodeReader_->ReadUnsigned(data, &bitOffset, bitLength)",
                                        &idrPicId)) {
            return boost::none;
        }
        header.idrPicId = idrPicId;
    }
    const bool bottomFieldOrderPresent = header.pictureParameterSet.bottomFieldPicOrderInFramePresentFlag && !fieldPic;
    if (sps.picOrderCountType == 0) {
        uint32_t lsb = 0;
        if (!reader.TryEvaluateBits("picOrderCountLsb = bitReader_->TryReadBits( data, &bitOffset, bitLength, "
                                    "sequenceParameterSet.log2MaxPicOrderCountLsbMinus4.get() + 4)",
                                    size_t{sps.log2MaxPicOrderCountLsbMinus4.value_or(0)} + 4, &lsb)) {
            return boost::none;
        }
        header.picOrderCountLsb = lsb;
        if (bottomFieldOrderPresent) {
            int32_t bottom = 0;
            if (!reader.TryEvaluateSigned(
                    "deltaPicOrderCountBottom = golombCodeReader_->ReadSigned(data, &bitOffset, bitLength)", &bottom)) {
                return boost::none;
            }
            header.deltaPicOrderCountBottom = bottom;
        }
    }
    if (sps.picOrderCountType == 1 && !sps.deltaPicOrderAlwaysZeroFlag.value_or(false)) {
        int32_t delta = 0;
        if (!reader.TryReadSigned("deltaPicOrderCount0", &delta)) {
            return boost::none;
        }
        header.deltaPicOrderCount.push_back(delta);
        if (bottomFieldOrderPresent) {
            if (!reader.TryReadSigned("deltaPicOrderCount1", &delta)) {
                return boost::none;
            }
            header.deltaPicOrderCount.push_back(delta);
        }
    }
    return header;
}

const SequenceParameterSet* H264BitStreamParser::GetSequenceParameterSetForId(uint32_t id) const {
    const auto found = sequenceParameterSets_.find(id);
    return found == sequenceParameterSets_.end() ? nullptr : &found->second;
}

const PictureParameterSet* H264BitStreamParser::GetPictureParameterSetForId(uint32_t id) const {
    const auto found = pictureParameterSets_.find(id);
    return found == pictureParameterSets_.end() ? nullptr : &found->second;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
