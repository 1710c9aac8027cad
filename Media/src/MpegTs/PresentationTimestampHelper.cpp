#include "Media/MpegTs/PresentationTimestampHelper.h"

#include "Media/MpegTs/Parsing/PresentationTimestampRolloverCounter.h"

#include <cmath>
#include <limits>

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

uint64_t PresentationTimestampHelper::ConvertMicrosecondsTo90kHz(std::chrono::microseconds duration) {
    const int64_t count = duration.count();
    // A negative duration wraps modulo 2^64, so that the 33-bit PTS and PCR fields count back from 2^33;
    // converting its unsigned value in double precision would lose those low bits.
    const uint64_t magnitude = count < 0 ? uint64_t{0} - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
    const double ticks = std::round(static_cast<double>(magnitude) * 90000.0 / 1000000.0);
    // 2^64 as a double; any result from there on saturates.
    constexpr double kLimit = 18446744073709551616.0;
    const uint64_t result = ticks >= kLimit ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(ticks);
    return count < 0 ? uint64_t{0} - result : result;
}

parsing::ProgramClockReference PresentationTimestampHelper::CreateProgramClockReference(uint64_t ticks90kHz) {
    parsing::ProgramClockReference pcr;
    pcr.baseUpperBits = static_cast<uint32_t>((ticks90kHz >> 1) & 0xFFFFFFFF);
    pcr.lowerWord = static_cast<uint16_t>(((ticks90kHz & 1) << 15) | (0x3F << 9));
    return pcr;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
