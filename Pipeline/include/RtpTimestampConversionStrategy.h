#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Math/Rational.h"
#include "Pipeline/IRtpTimestampConversionStrategy.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace pipeline {

// Converts RTP time stamps between clock rates with exact, overflow-checked rational arithmetic,
// rounding halves away from zero. The output rate is set once; a different rate later is refused.
class RtpTimestampConversionStrategy : public IRtpTimestampConversionStrategy {
public:
    RtpTimestampConversionStrategy(uint64_t inputUnits, std::shared_ptr<logging::Logger> logger);

    void SetOutputUnits(uint64_t outputUnits) override;
    uint64_t ConvertInputRtpTimestamp(uint64_t timeStamp) override;
    uint64_t IncrementInNumberOfSamples(int32_t sampleCount) override;

private:
    using Rational = math::Rational;

    const uint64_t inputUnits_;
    const std::shared_ptr<logging::Logger> logger_;
    uint64_t outputUnits_ = 0;
    Rational ratio_{0};
    uint64_t currentOutputTimeStamp_ = 0;
};

}  // namespace pipeline
}  // namespace tavrin
