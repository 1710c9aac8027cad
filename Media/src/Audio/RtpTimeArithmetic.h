#pragma once

#include "Pipeline/Payload.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrin {
namespace media {
namespace audio {

// Conversions between media time and samples shared by the RTP-time gap and overlap strategies:
// nearest integer, halves away from zero, saturating at 0 and at the 64-bit maximum.
struct RtpTimeArithmetic {
    static constexpr double kMicrosecondsPerSecond = 1000000.0;

    static uint64_t RoundToUnsigned(double value) {
        if (!(value > 0)) {
            return 0;
        }
        if (value >= 18446744073709551616.0) {
            return std::numeric_limits<uint64_t>::max();
        }
        return static_cast<uint64_t>(std::round(value));
    }

    // round(samples x 1,000,000 / rate) microseconds.
    static int64_t SamplesToMicroseconds(uint64_t samples, uint32_t rate) {
        return rate == 0 ? 0
                         : static_cast<int64_t>(std::round(static_cast<double>(samples) * kMicrosecondsPerSecond /
                                                           static_cast<double>(rate)));
    }

    // The time stamp moved on by samples, both rounded through the sample grid of the rate.
    static pipeline::Payload::TimeStamp Advanced(const pipeline::Payload::TimeStamp& timeStamp, uint64_t samples,
                                                 uint32_t rate) {
        if (rate == 0) {
            return timeStamp;
        }
        const uint64_t start = RoundToUnsigned(static_cast<double>(timeStamp.count()) * static_cast<double>(rate) /
                                               kMicrosecondsPerSecond);
        return pipeline::Payload::TimeStamp(SamplesToMicroseconds(start + samples, rate));
    }

    // A time stamp that is not set stays so.
    static pipeline::Payload::TimeStamp Shifted(const pipeline::Payload::TimeStamp& timeStamp,
                                                const pipeline::Payload::TimeStamp& shift) {
        return timeStamp == pipeline::Payload::kTimeStampNotSet ? timeStamp : timeStamp + shift;
    }
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
