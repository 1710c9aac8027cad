#pragma once

#include <cstdint>

namespace tavrin {
namespace pipeline {

// Converts RTP time stamps from an input clock rate to an output clock rate.
class IRtpTimestampConversionStrategy {
public:
    virtual ~IRtpTimestampConversionStrategy() = default;

    virtual void SetOutputUnits(uint64_t outputUnits) = 0;
    virtual uint64_t ConvertInputRtpTimestamp(uint64_t timeStamp) = 0;
    // Advances the current output time stamp (modulo 2^64) and returns it.
    virtual uint64_t IncrementInNumberOfSamples(int32_t sampleCount) = 0;
};

}  // namespace pipeline
}  // namespace tavrin
