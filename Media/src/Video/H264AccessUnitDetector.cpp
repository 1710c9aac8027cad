#include "Media/Video/H264AccessUnitDetector.h"

#include "Media/Video/H264BitStreamParser.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/Memory/IBuffer.h"

#include <chrono>

namespace tavrin {
namespace media {
namespace video {
namespace {

bool IsSlice(H264NalUnitType type) {
    return type == H264NalUnitType::kCodedSliceNonIdr || type == H264NalUnitType::kCodedSliceDataPartitionA ||
           type == H264NalUnitType::kCodedSliceIdr || type == H264NalUnitType::kCodedSliceAuxiliary;
}

bool IsPrimaryPictureSlice(H264NalUnitType type) {
    return type == H264NalUnitType::kCodedSliceNonIdr || type == H264NalUnitType::kCodedSliceDataPartitionA ||
           type == H264NalUnitType::kCodedSliceIdr;
}

// Types that may begin an access unit (ITU-T H.264 clause 7.4.1.2.3).
bool CanBeginAccessUnit(H264NalUnitType type) {
    switch (type) {
        case H264NalUnitType::kCodedSliceNonIdr:
        case H264NalUnitType::kCodedSliceDataPartitionA:
        case H264NalUnitType::kCodedSliceIdr:
        case H264NalUnitType::kSei:
        case H264NalUnitType::kSequenceParameterSet:
        case H264NalUnitType::kPictureParameterSet:
        case H264NalUnitType::kAccessUnitDelimiter:
        case H264NalUnitType::kSequenceParameterSetExtension:
        case H264NalUnitType::kPrefixNalUnit:
        case H264NalUnitType::kSubsetSequenceParameterSet:
        case H264NalUnitType::kDepthParameterSet:
        case H264NalUnitType::kReserved17:
        case H264NalUnitType::kReserved18:
            return true;
        default:
            return false;
    }
}

// The rank of a type in the order of NAL units inside an access unit; -1 for types of no rank.
int OrderGroup(H264NalUnitType type) {
    switch (type) {
        case H264NalUnitType::kAccessUnitDelimiter:
            return 0;
        case H264NalUnitType::kSequenceParameterSet:
            return 1;
        case H264NalUnitType::kSequenceParameterSetExtension:
            return 2;
        case H264NalUnitType::kPictureParameterSet:
            return 3;
        case H264NalUnitType::kSei:
            return 4;
        case H264NalUnitType::kPrefixNalUnit:
        case H264NalUnitType::kSubsetSequenceParameterSet:
        case H264NalUnitType::kDepthParameterSet:
        case H264NalUnitType::kReserved17:
        case H264NalUnitType::kReserved18:
            return 5;
        case H264NalUnitType::kCodedSliceIdr:
        case H264NalUnitType::kCodedSliceNonIdr:
        case H264NalUnitType::kCodedSliceDataPartitionA:
            return 6;
        case H264NalUnitType::kCodedSliceDataPartitionB:
            return 7;
        case H264NalUnitType::kCodedSliceDataPartitionC:
            return 8;
        case H264NalUnitType::kCodedSliceAuxiliary:
        case H264NalUnitType::kCodedSliceExtension:
        case H264NalUnitType::kCodedSliceExtensionDepthView:
            return 9;
        case H264NalUnitType::kEndOfSequence:
            return 10;
        case H264NalUnitType::kEndOfStream:
            return 11;
        default:
            return -1;
    }
}

template <typename T>
bool Differ(const boost::optional<T>& a, const boost::optional<T>& b) {
    return a.has_value() != b.has_value() || (a && *a != *b);
}

template <typename T>
bool BothPresentAndDiffer(const boost::optional<T>& a, const boost::optional<T>& b) {
    return a && b && *a != *b;
}

std::string Hex(const uint8_t* data, size_t size) {
    return logging::LoggingUtilities::HexByteBufferToString(data, size, "", " ");
}

}  // namespace

H264AccessUnitDetector::H264AccessUnitDetector(const std::shared_ptr<logging::Logger>& logger,
                                               const std::shared_ptr<H264BitStreamParser>& parser)
    : logger_(logger), parser_(parser) {}

void H264AccessUnitDetector::AddNalUnit(const std::shared_ptr<const memory::DirectPointer>& nalUnit) {
    if (nalUnit == nullptr) {
        firstInAccessUnit_ = false;
        return;
    }
    AddNalUnit(nalUnit->GetPointer(), nalUnit->GetLength());
}

void H264AccessUnitDetector::AddNalUnit(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0) {
        firstInAccessUnit_ = false;
        return;
    }
    auto headers = TryParseNalUnitHeaders(data, size);
    if (!headers) {
        firstInAccessUnit_ = false;
        return;
    }
    ParseParameterSet(data, size, headers->nalUnitType);
    bool first = false;
    if (previousNalUnitType_ == H264NalUnitType::kUnspecified0) {
        first = true;
    } else if (!CanBeginAccessUnit(headers->nalUnitType)) {
        first = false;
    } else if (!NalUnitTypeOrderValidInAccessUnit(previousNalUnitType_, headers->nalUnitType)) {
        first = true;
    } else {
        first = StartsNewPicture(*headers);
    }
    previousNalRefIdc_ = headers->nalRefIdc;
    previousNalUnitType_ = headers->nalUnitType;
    previousSliceHeader_ = std::move(headers->sliceHeader);
    firstInAccessUnit_ = first;
}

boost::optional<H264AccessUnitDetector::NalUnitHeaders> H264AccessUnitDetector::TryParseNalUnitHeaders(
    const uint8_t* data, size_t size) const {
    if ((data[0] & 0x80) != 0) {
        TAVRIN_LOG(logger_, Info) << "forbidden_zero_bit is not zero in NAL unit: " << Hex(data, size);
        return boost::none;
    }
    NalUnitHeaders headers;
    headers.nalRefIdc = static_cast<uint8_t>((data[0] >> 5) & 0x03);
    headers.nalUnitType = static_cast<H264NalUnitType>(data[0] & 0x1F);
    if (IsSlice(headers.nalUnitType)) {
        headers.sliceHeader = parser_->TryParseSliceHeader(data + 1, (size - 1) * 8, headers.nalUnitType);
        if (!headers.sliceHeader) {
            return boost::none;
        }
    }
    return headers;
}

void H264AccessUnitDetector::ParseParameterSet(const uint8_t* data, size_t size, H264NalUnitType type) {
    if (type == H264NalUnitType::kPictureParameterSet) {
        if (!parser_->TryParsePictureParameterSetData(data + 1, (size - 1) * 8)) {
            TAVRIN_LOG(logger_, Info) << "Error parsing PPS NAL unit: " << Hex(data, size);
        }
    } else if (type == H264NalUnitType::kSequenceParameterSet) {
        if (!parser_->TryParseSequenceParameterSetData(data + 1, (size - 1) * 8)) {
            TAVRIN_LOG(logger_, Info) << "Error parsing SPS NAL unit: " << Hex(data, size);
        }
    }
}

bool H264AccessUnitDetector::NalUnitTypeOrderValidInAccessUnit(H264NalUnitType previous, H264NalUnitType current) {
    if (previous == current) {
        return previous != H264NalUnitType::kAccessUnitDelimiter &&
               previous != H264NalUnitType::kSequenceParameterSet &&
               previous != H264NalUnitType::kSequenceParameterSetExtension;
    }
    const int previousGroup = OrderGroup(previous);
    if (previousGroup < 0) {
        TAVRIN_LOG_THROTTLED(logger_, Info, std::chrono::seconds(2))
            << "Unrecognized NAL unit type [" << previous << "]";
        return true;
    }
    return previousGroup < OrderGroup(current);
}

// The comparisons of ITU-T H.264 clause 7.4.1.2.4 between two slices of primary pictures.
bool H264AccessUnitDetector::StartsNewPicture(const NalUnitHeaders& current) const {
    if (!IsPrimaryPictureSlice(previousNalUnitType_) || !IsPrimaryPictureSlice(current.nalUnitType) ||
        !previousSliceHeader_ || !current.sliceHeader) {
        return false;
    }
    const SliceHeader& a = *previousSliceHeader_;
    const SliceHeader& b = *current.sliceHeader;
    const SequenceParameterSet& sps = b.sequenceParameterSet;
    if (a.frameNumber != b.frameNumber || a.pictureParameterSetId != b.pictureParameterSetId ||
        Differ(a.fieldPicFlag, b.fieldPicFlag) || BothPresentAndDiffer(a.bottomFieldFlag, b.bottomFieldFlag)) {
        return true;
    }
    if (previousNalRefIdc_ != current.nalRefIdc && (previousNalRefIdc_ == 0 || current.nalRefIdc == 0)) {
        return true;
    }
    if (sps.picOrderCountType == 0 && (Differ(a.picOrderCountLsb, b.picOrderCountLsb) ||
                                       BothPresentAndDiffer(a.deltaPicOrderCountBottom, b.deltaPicOrderCountBottom))) {
        return true;
    }
    if (sps.picOrderCountType == 1 && !sps.deltaPicOrderAlwaysZeroFlag.value_or(false)) {
        const auto entry = [](const SliceHeader& h, size_t i) {
            return i < h.deltaPicOrderCount.size() ? boost::optional<int32_t>(h.deltaPicOrderCount[i]) : boost::none;
        };
        if (entry(a, 0) != entry(b, 0)) {
            return true;
        }
        if (b.pictureParameterSet.bottomFieldPicOrderInFramePresentFlag && !b.fieldPicFlag.value_or(false) &&
            entry(a, 1) != entry(b, 1)) {
            return true;
        }
    }
    const bool previousIdr = previousNalUnitType_ == H264NalUnitType::kCodedSliceIdr;
    const bool currentIdr = current.nalUnitType == H264NalUnitType::kCodedSliceIdr;
    if (previousIdr != currentIdr) {
        return true;
    }
    return previousIdr && currentIdr && Differ(a.idrPicId, b.idrPicId);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
