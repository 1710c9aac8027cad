#include "Pipeline/FramesPerSecond.h"

#include <cmath>
#include <limits>

#include <boost/lexical_cast.hpp>

namespace tavrin {
namespace pipeline {

namespace {

constexpr double kTwoToThe64 = 18446744073709551616.0;

uint64_t TruncateSaturating(double value) {
    if (std::isnan(value) || value <= 0.0) {
        return 0;
    }
    if (value >= kTwoToThe64) {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(value);
}

}  // namespace

bool TryReadFramesPerSecond(const std::string& text, FramesPerSecond* framesPerSecond, std::string* errorMessage) {
    double value = 0.0;
    if (!boost::conversion::try_lexical_convert(text, value)) {
        *errorMessage = "Unable to convert [" + text + "] to frames per second";
        return false;
    }
    *framesPerSecond = FramesPerSecond::from_value(TruncateSaturating(value));
    return true;
}

bool TryWriteFramesPerSecond(const FramesPerSecond& framesPerSecond, std::string* text, std::string* /*errorMessage*/) {
    *text = std::to_string(framesPerSecond.value());
    return true;
}

}  // namespace pipeline
}  // namespace tavrin
