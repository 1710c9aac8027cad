#pragma once

#include "Common/Math/RolloverCounter.h"

#include <cstdint>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {

// Extends the 33-bit PTS values of one stream into one continuous 90 kHz count: the counter runs on
// their upper 32 bits and starts at 1, so the first cycle lies 2^33 ticks above the raw values.
struct PresentationTimestampRolloverCounter {
    math::RolloverCounter<uint32_t> rolloverCounter;
    int64_t timeStampOffset = 0;
};

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
