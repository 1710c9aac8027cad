/*
 * Names all 32 values the low five bits of a NAL unit header can take, so a masked header byte has
 * an enumerator whatever its value.
 */
#pragma once

#include <cstdint>
#include <iosfwd>

namespace tavrin {
namespace media {
namespace video {

// The 5-bit nal_unit_type of an H.264 NAL unit header; 24 to 29 are the RTP packet types.
enum class H264NalUnitType : uint8_t {
    kUnspecified0 = 0,
    kCodedSliceNonIdr = 1,
    kCodedSliceDataPartitionA = 2,
    kCodedSliceDataPartitionB = 3,
    kCodedSliceDataPartitionC = 4,
    kCodedSliceIdr = 5,
    kSei = 6,
    kSequenceParameterSet = 7,
    kPictureParameterSet = 8,
    kAccessUnitDelimiter = 9,
    kEndOfSequence = 10,
    kEndOfStream = 11,
    kFillerData = 12,
    kSequenceParameterSetExtension = 13,
    kPrefixNalUnit = 14,
    kSubsetSequenceParameterSet = 15,
    kDepthParameterSet = 16,
    kReserved17 = 17,
    kReserved18 = 18,
    kCodedSliceAuxiliary = 19,
    kCodedSliceExtension = 20,
    kCodedSliceExtensionDepthView = 21,
    kReserved22 = 22,
    kReserved23 = 23,
    kStapA = 24,
    kStapB = 25,
    kMtap16 = 26,
    kMtap24 = 27,
    // The fragmented unit's own type sits in the next byte's low five bits: 0x7C 0x85 gives 28,
    // then 5, an IDR slice.
    kFuA = 28,
    kFuB = 29,
    kUnspecified30 = 30,
    kUnspecified31 = 31,
};

// Needed because a scoped enum doesn't convert implicitly; cast to uint8_t, it would print as a
// character.
std::ostream& operator<<(std::ostream& stream, H264NalUnitType type);

}  // namespace video
}  // namespace media
}  // namespace tavrin
