#include "Media/MpegTs/PresentationTimestampBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

// Prefix 0010 and the first marker bit.
constexpr uint8_t kPresentationTimestampOnlyPtsFirstBits = 0x21;

}  // namespace

void PresentationTimestampBuilder::CheckFields() const {
    TAVRIN_CHECK(timeStampIn90kHzUnits_, "timeStampIn90kHzUnits_ needs to be set");
    TAVRIN_CHECK(ptsDtsIndicator_, "ptsDtsIndicator_ needs to be set");
}

parsing::pes::PresentationTimestamp PresentationTimestampBuilder::Build() const {
    CheckFields();
    const uint64_t pts = *timeStampIn90kHzUnits_;
    parsing::pes::PresentationTimestamp timestamp;
    timestamp.firstBits.value = static_cast<uint8_t>(kPresentationTimestampOnlyPtsFirstBits | ((pts >> 29) & 0x0E));
    timestamp.secondAndThirdBits.value = static_cast<uint16_t>(((pts >> 14) & 0xFFFE) | 1);
    timestamp.fourthAndFifthBits.value = static_cast<uint16_t>(((pts << 1) & 0xFFFE) | 1);
    return timestamp;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
