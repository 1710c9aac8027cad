#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {

// The statistics series of a smart jitter buffer.
enum class JitterBufferRtpStatisticsSeriesNameType : uint16_t {
    DelayAmountAverage = 0,
    DelayAmountMaximum = 1,
};

inline const char* GetSeriesName(JitterBufferRtpStatisticsSeriesNameType type) {
    switch (type) {
        case JitterBufferRtpStatisticsSeriesNameType::DelayAmountAverage:
            return "DelayAmountAverage";
        case JitterBufferRtpStatisticsSeriesNameType::DelayAmountMaximum:
            return "DelayAmountMaximum";
    }
    return "Unknown";
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
