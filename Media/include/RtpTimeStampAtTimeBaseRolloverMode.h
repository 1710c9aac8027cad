#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {

// How a stored RTP time stamp at the time base relates to its true value after 64-bit wrap-around.
enum class RtpTimeStampAtTimeBaseRolloverMode : int32_t {
    kNone = 0,
    kUnderflow = 1,  // the true value is the stored one minus 2^64
    kOverflow = 2,   // the true value is the stored one plus 2^64
};

inline std::ostream& operator<<(std::ostream& stream, RtpTimeStampAtTimeBaseRolloverMode mode) {
    switch (mode) {
        case RtpTimeStampAtTimeBaseRolloverMode::kNone:
            return stream << "kNone";
        case RtpTimeStampAtTimeBaseRolloverMode::kUnderflow:
            return stream << "kUnderflow";
        case RtpTimeStampAtTimeBaseRolloverMode::kOverflow:
            return stream << "kOverflow";
    }
    return stream << "[Unknown tavrin::media::RtpTimeStampAtTimeBaseRolloverMode=" << static_cast<int32_t>(mode) << "]";
}

}  // namespace media
}  // namespace tavrin
