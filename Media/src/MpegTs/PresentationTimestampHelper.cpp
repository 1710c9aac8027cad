#include "Media/MpegTs/PresentationTimestampHelper.h"

#include "Media/MpegTs/Parsing/PresentationTimestampRolloverCounter.h"

namespace tavrin {
namespace media {
namespace mpegts {

uint64_t PresentationTimestampHelper::ConvertTo90kHzRtpTimeStamp(
    uint64_t presentationTimestamp,
    const boost::optional<parsing::PresentationTimestampRolloverCounter*>& rolloverCounter) {
    const uint64_t pts = presentationTimestamp & ((uint64_t{1} << 33) - 1);
    if (!rolloverCounter || *rolloverCounter == nullptr) {
        return pts;
    }
    parsing::PresentationTimestampRolloverCounter& counter = **rolloverCounter;
    const uint64_t extended = counter.rolloverCounter.Next(static_cast<uint32_t>(pts >> 1));
    const uint64_t cycles = extended >> 32;
    return (cycles << 33) + pts + static_cast<uint64_t>(counter.timeStampOffset);
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
