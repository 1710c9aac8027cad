/*
 * Turns the options gathered in the builder into an adaptation field whose length byte and clock
 * flag agree with its contents.
 */
#include "Media/MpegTs/AdaptationFieldBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

constexpr size_t kAdaptationFieldBuilderFlagsSize = 1;
constexpr size_t kAdaptationFieldBuilderPcrSize = 6;

}  // namespace

// The length byte does not count itself. With a clock reference the fixed part is 1 + 6 = 7, so
// under the limit of 183 up to 176 stuffing bytes fit.
uint8_t AdaptationFieldBuilder::CalculateAdaptationFieldLength() const {
    // Compared before adding, so that no stuffing count can wrap the sum.
    const size_t fixed =
        kAdaptationFieldBuilderFlagsSize + (programClockReference_ ? kAdaptationFieldBuilderPcrSize : 0);
    const bool fits = stuffingBytesCount_ <= kMaximalAdaptationFieldLength - fixed;
    TAVRIN_CHECK(fits, "Adaptation field length [" << (fits ? 0 : fixed + stuffingBytesCount_)
                                                   << "] should be in a range [0, 183]");
    return static_cast<uint8_t>(fixed + stuffingBytesCount_);
}

parsing::AdaptationField AdaptationFieldBuilder::Build() const {
    parsing::AdaptationField field;
    field.header.adaptationFieldLength = CalculateAdaptationFieldLength();
    field.header.discontinuityIndicator = false;
    field.header.randomAccessIndicator = randomAccessIndicator_;
    field.header.elementaryStreamPriorityIndicator = elementaryStreamPriorityIndicator_;
    // Derived from the optional itself, so flag and value cannot disagree;
    // AdaptationFieldHelper::HasProgramClockReference asserts that they match.
    field.header.programClockReferenceFlag = static_cast<bool>(programClockReference_);
    field.programClockReference = programClockReference_;
    field.stuffingBytesCount = stuffingBytesCount_;
    return field;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
