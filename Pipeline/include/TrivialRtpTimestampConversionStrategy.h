#pragma once

#include "Pipeline/IRtpTimestampConversionStrategy.h"

namespace tavrin {
namespace pipeline {

// For decoders whose input and output RTP clocks agree: time stamps pass unchanged.
class TrivialRtpTimestampConversionStrategy : public IRtpTimestampConversionStrategy {
public:
    void SetOutputUnits(uint64_t /*outputUnits*/) override {}
    uint64_t ConvertInputRtpTimestamp(uint64_t timeStamp) override {
        current_ = timeStamp;
        return current_;
    }
    uint64_t IncrementInNumberOfSamples(int32_t sampleCount) override {
        current_ += static_cast<uint64_t>(static_cast<int64_t>(sampleCount));
        return current_;
    }

private:
    uint64_t current_ = 0;
};

}  // namespace pipeline
}  // namespace tavrin
