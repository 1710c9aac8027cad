/*
 * Reads one NAL unit, given from its header byte without a start code, and fills in markers, frame
 * number and picture size. The size comes from a sequence parameter set, found directly, through a
 * picture parameter set or through a slice header. The last set found is kept, so units that carry
 * none still report a size. Sets are looked up by id in the parser and access units are followed
 * from call to call, so units have to be passed in stream order.
 */
#include "Media/Video/H264VideoInfoReader.h"

#include "Media/Video/H264AccessUnitDetector.h"
#include "Media/Video/H264BitStreamParser.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/IBuffer.h"

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::video::Dimensions;

// The cropped picture size (H.264 clause 7.4.2.1.1), in the crop units of 4:2:0 video whatever the
// chroma format. Values come from the network: computed wide, a crop larger than the picture gives 0.
Dimensions PictureSize(const SequenceParameterSet& set) {
    // When the flag is off, a map unit covers two macroblock rows of the frame, so the height and
    // the vertical crop both double.
    const int64_t fieldFactor = set.frameMbsOnlyFlag ? 1 : 2;
    int64_t width = 16 * (int64_t{set.picWidthInMacroblocksMinus1} + 1);
    // 1080 lines do not fill whole macroblocks: a stored 67 gives 16 * 68 = 1088, and a bottom
    // crop of 4 takes off 2 * 4 = 8. With fieldFactor 2, a stored 33 gives 16 * 2 * 34 = 1088, and
    // a bottom crop of 2 takes off 2 * 2 * 2 = 8.
    int64_t height = 16 * fieldFactor * (int64_t{set.picHeightInMapUnitsMinus1} + 1);
    if (set.frameCropping) {
        const FrameCropping& crop = *set.frameCropping;
        width -= 2 * (int64_t{crop.leftOffset} + crop.rightOffset);
        height -= 2 * fieldFactor * (int64_t{crop.topOffset} + crop.bottomOffset);
    }
    return Dimensions{static_cast<uint64_t>(width > 0 ? width : 0), static_cast<uint64_t>(height > 0 ? height : 0)};
}

}  // namespace

H264VideoInfoReader::H264VideoInfoReader(const std::shared_ptr<logging::Logger>& logger,
                                         const std::shared_ptr<H264BitStreamParser>& parser,
                                         const std::shared_ptr<H264AccessUnitDetector>& detector)
    : logger_(logger), parser_(parser), detector_(detector) {}

bool H264VideoInfoReader::IsSupported(const pipeline::MediaProtocol& protocol) const {
    return protocol == pipeline::MediaProtocol::kH264;
}

// A null wrapper ends here; null or empty contents are caught by the other overload.
bool H264VideoInfoReader::TryGetVideoInfo(const std::shared_ptr<const memory::DirectPointer>& nalUnit,
                                          pipeline::video::VideoPayloadInfo* info) {
    if (nalUnit == nullptr) {
        return false;
    }
    return TryGetVideoInfo(nalUnit->GetPointer(), nalUnit->GetLength(), info);
}

// GCC 12 takes the storage of an empty boost::optional of a trivially copyable type for uninitialized when it
// is copied or compared: boost copies the storage whole and reads it only when a value is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Returns false only for empty input or an unreadable header, and leaves info untouched then. A
// unit whose body fails to parse still gives true, with the last known picture size.
bool H264VideoInfoReader::TryGetVideoInfo(const uint8_t* data, size_t size, pipeline::video::VideoPayloadInfo* info) {
    // Without its header byte a NAL unit says nothing.
    if (data == nullptr || size == 0) {
        return false;
    }
    const auto type = parser_->TryGetNalUnitType(data[0]);
    if (!type) {
        TAVRIN_LOG(logger_, Warn) << "Errors during sequence NAL unit header parsing";
        return false;
    }
    uint8_t marker = 0;
    // Stands for no frame number: only a parsed slice header replaces it.
    int64_t frameNumber = -1;
    boost::optional<SequenceParameterSet> set;
    switch (*type) {
        case H264NalUnitType::kCodedSliceNonIdr:
        case H264NalUnitType::kCodedSliceDataPartitionA:
        case H264NalUnitType::kCodedSliceIdr:
        case H264NalUnitType::kCodedSliceAuxiliary:
            set = HandleSlice(data, size, static_cast<uint8_t>(*type), &frameNumber);
            break;
        case H264NalUnitType::kSequenceParameterSet:
            set = HandleSequenceParameterSet(data, size);
            // Set for an SPS even when its body fails to parse. An IDR slice gets no kKeyFrame
            // here, so the SPS is the unit that KeyFrameLoggingFilter would report.
            marker |= static_cast<uint8_t>(pipeline::video::VideoMediaMarker::kKeyFrame);
            break;
        case H264NalUnitType::kPictureParameterSet:
            set = HandlePictureParameterSet(data, size);
            break;
        default:
            break;
    }
    // Each unit with a readable header is added, whether its body parsed or not. This has to come
    // before the question below, which is about the unit just added.
    detector_->AddNalUnit(data, size);
    if (detector_->IsFirstNalUnitInAccessUnit()) {
        marker |= static_cast<uint8_t>(pipeline::video::VideoMediaMarker::kFirstPayloadInAccessUnit);
    }
    // An empty result keeps the earlier set, so one damaged unit does not reset the size.
    if (set) {
        lastSequenceParameterSet_ = std::move(set);
    }
    const Dimensions pictureSize = lastSequenceParameterSet_ ? PictureSize(*lastSequenceParameterSet_) : Dimensions{};
    info->marker = static_cast<pipeline::video::VideoMediaMarker>(marker);
    info->displayDimensions = pictureSize;
    // Both sizes are the cropped one: 1080 lines and not 1088 in the example above.
    info->storageDimensions = pictureSize;
    info->sourceDeviceFacingMode = pipeline::SourceDeviceFacingMode::kUndefined;
    info->frameNumber = frameNumber;
    info->interlacingMode = pipeline::video::InterlacingMode::kProgressive;
    return true;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Skips the header byte and gives the rest in bits: a 20-byte unit has 19 * 8 = 152. The caller
// has ruled out size 0, where size - 1 would wrap around. On failure frameNumber keeps the -1 of
// the caller, and nothing is logged here.
boost::optional<SequenceParameterSet> H264VideoInfoReader::HandleSlice(const uint8_t* data, size_t size, uint8_t type,
                                                                       int64_t* frameNumber) {
    const auto header = parser_->TryParseSliceHeader(data + 1, (size - 1) * 8, static_cast<H264NalUnitType>(type));
    if (!header) {
        return boost::none;
    }
    *frameNumber = header->frameNumber;
    return header->sequenceParameterSet;
}

boost::optional<SequenceParameterSet> H264VideoInfoReader::HandleSequenceParameterSet(const uint8_t* data,
                                                                                      size_t size) {
    auto set = parser_->TryParseSequenceParameterSetData(data + 1, (size - 1) * 8);
    if (!set) {
        TAVRIN_LOG(logger_, Warn) << "Errors during sequence parameter set data parsing";
    }
    return set;
}

// A PPS carries no dimensions, only the id of its SPS, so the parser has to know that SPS already.
// An unknown id gives an empty result without a warning.
boost::optional<SequenceParameterSet> H264VideoInfoReader::HandlePictureParameterSet(const uint8_t* data, size_t size) {
    const auto pictureSet = parser_->TryParsePictureParameterSetData(data + 1, (size - 1) * 8);
    if (!pictureSet) {
        TAVRIN_LOG(logger_, Warn) << "Errors during picture parameter set data parsing";
        return boost::none;
    }
    const SequenceParameterSet* const set = parser_->GetSequenceParameterSetForId(pictureSet->sequenceParameterSetId);
    // Copied, so the set that is kept does not depend on the storage behind the parser's pointer.
    return set == nullptr ? boost::none : boost::optional<SequenceParameterSet>(*set);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
