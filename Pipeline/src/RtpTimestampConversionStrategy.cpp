/*
 * Converts RTP timestamps from an input clock rate to an output clock rate with exact rational
 * arithmetic, so no floating-point error builds up on long streams. SetOutputUnits has to run
 * before ConvertInputRtpTimestamp, because it computes the ratio used there. The last converted
 * value is kept, and IncrementInNumberOfSamples moves on from it.
 */
#include "Pipeline/RtpTimestampConversionStrategy.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <exception>
#include <limits>

namespace tavrin {
namespace pipeline {

namespace {

using Integer = math::ThrowingInteger<int64_t>;

// Clock rates enter the rational as signed values; one beyond that range is refused.
Integer ToInteger(uint64_t units, const char* what) {
    TAVRIN_CHECK(units <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()),
                 what << " [" << units << "] is beyond the supported range");
    return Integer(static_cast<int64_t>(units));
}

}  // namespace

RtpTimestampConversionStrategy::RtpTimestampConversionStrategy(uint64_t inputUnits,
                                                               std::shared_ptr<logging::Logger> logger)
    : inputUnits_(inputUnits), logger_(std::move(logger)) {}

void RtpTimestampConversionStrategy::SetOutputUnits(uint64_t outputUnits) {
    // Zero means that no output rate is set yet. Afterwards the same rate may be given again
    // without effect, but another one is refused.
    if (outputUnits_ != 0) {
        TAVRIN_CHECK(outputUnits == outputUnits_, "Dynamic units change is not supported. Current units are ["
                                                      << outputUnits_ << "], new units are [" << outputUnits << "]");
        return;
    }
    TAVRIN_CHECK(outputUnits != 0, "Rtp clock rate cannot be zero");
    TAVRIN_CHECK(inputUnits_ != 0, "Input clock rate cannot be zero");
    // The ratio is output over input: 90000 in and 48000 out give 8/15. outputUnits_ is assigned
    // only after both rates were accepted.
    ratio_ = Rational(ToInteger(outputUnits, "Output clock rate"), ToInteger(inputUnits_, "Input clock rate"));
    outputUnits_ = outputUnits;
    TAVRIN_LOG(logger_, Debug) << "Output clock rate for RtpTimestampConversionStrategy is set to [" << outputUnits
                               << "]";
}

uint64_t RtpTimestampConversionStrategy::ConvertInputRtpTimestamp(uint64_t timeStamp) {
    TAVRIN_CHECK(ratio_ > Rational(0), "Output units must be set first");
    int64_t rounded = 0;
    try {
        const Rational value = ratio_ * Rational(Integer(static_cast<int64_t>(timeStamp)));
        const Integer numerator = value.numerator();
        const Integer denominator = value.denominator();
        const Integer quotient = numerator / denominator;
        const Integer remainder = numerator % denominator;
        const Integer magnitude = remainder < Integer(0) ? -remainder : remainder;
        // 2|r| < d, compared as |r| < d - |r| so that nothing doubles past the range.
        if (magnitude < denominator - magnitude) {
            rounded = quotient.Get();
        } else {
            rounded = (numerator >= Integer(0) ? quotient + Integer(1) : quotient - Integer(1)).Get();
        }
    } catch (const std::exception&) {
        TAVRIN_FAIL("Overflow when converting RTP timestamp [" << timeStamp << "] from [" << inputUnits_ << "] to ["
                                                               << outputUnits_ << "] units");
    }
    currentOutputTimeStamp_ = static_cast<uint64_t>(rounded);
    return currentOutputTimeStamp_;
}

uint64_t RtpTimestampConversionStrategy::IncrementInNumberOfSamples(int32_t sampleCount) {
    // Widening through int64_t keeps the sign, so -160 moves the timestamp back by 160 in modular
    // arithmetic.
    currentOutputTimeStamp_ += static_cast<uint64_t>(static_cast<int64_t>(sampleCount));
    return currentOutputTimeStamp_;
}

}  // namespace pipeline
}  // namespace tavrin
