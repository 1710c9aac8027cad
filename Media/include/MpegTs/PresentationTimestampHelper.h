#pragma once

#include "Media/MpegTs/Parsing/Pes/PresentationTimestamp.h"
#include "Media/MpegTs/Parsing/ProgramClockReference.h"

#include <chrono>

#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
struct PresentationTimestampRolloverCounter;
}  // namespace parsing

class PresentationTimestampHelper final {
public:
    // The 33-bit PTS as a 90 kHz count: unchanged without a counter, extended across wrap-arounds
    // (and moved by its offset) with one, whose state advances.
    static uint64_t ConvertTo90kHzRtpTimeStamp(
        uint64_t presentationTimestamp,
        const boost::optional<parsing::PresentationTimestampRolloverCounter*>& rolloverCounter);
    static uint64_t ConvertTo90kHzRtpTimeStamp(
        const parsing::pes::PresentationTimestamp& presentationTimestamp,
        const boost::optional<parsing::PresentationTimestampRolloverCounter*>& rolloverCounter) {
        return ConvertTo90kHzRtpTimeStamp(presentationTimestamp.GetValue(), rolloverCounter);
    }

    // A duration in microseconds in 90 kHz ticks, rounded half away from zero; a negative duration gives
    // 2^64 minus the ticks of its magnitude, so that 33-bit fields hold 2^33 minus those ticks.
    static uint64_t ConvertMicrosecondsTo90kHz(std::chrono::microseconds duration);

    // The PCR of a 90 kHz value: base = value modulo 2^33, reserved bits all ones, extension 0.
    static parsing::ProgramClockReference CreateProgramClockReference(uint64_t ticks90kHz);
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
