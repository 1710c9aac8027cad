/*
 * Works out how much stuffing fills a transport packet and whether an adaptation field carries a
 * clock reference.
 */
#include "Media/MpegTs/AdaptationFieldHelper.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

// 188 less the 4-byte header and the length and flags bytes.
constexpr size_t kAdaptationFieldHelperRoomAfterFlags = 182;

}  // namespace

// Assumes a field without a clock reference. A payload of 100 gives 82: length byte, flags byte,
// 82 and 100 make the 184 bytes after the header.
size_t AdaptationFieldHelper::CalculateStuffingBytesCount(size_t payloadSize) {
    TAVRIN_CHECK(payloadSize <= kAdaptationFieldHelperRoomAfterFlags,
                 "We can't calculate stuffing bytes count because payload size [" << payloadSize << "] is too high");
    return kAdaptationFieldHelperRoomAfterFlags - payloadSize;
}

bool AdaptationFieldHelper::HasProgramClockReference(const parsing::AdaptationField& adaptationField) {
    // A field of length 0 ends before its flags byte, so the flag means nothing there.
    if (adaptationField.header.adaptationFieldLength == 0) {
        return false;
    }
    const bool flag = adaptationField.header.programClockReferenceFlag;
    const bool present = static_cast<bool>(adaptationField.programClockReference);
    TAVRIN_DEBUG_ASSERT(!flag || present, "The adaptation field has the PCR flag but PCR doesn't present");
    TAVRIN_DEBUG_ASSERT(flag || !present, "The adaptation field hasn't the PCR flag but PCR present");
    return flag && present;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
