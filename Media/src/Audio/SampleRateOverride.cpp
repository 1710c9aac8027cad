#include "Media/Audio/SampleRateOverride.h"

#include "Common/Environment/EnvironmentVariable.h"
#include "Common/System/Checks.h"

#include <boost/lexical_cast.hpp>

namespace tavrin {
namespace media {
namespace audio {

std::optional<uint64_t> SampleRateOverride::GetOverrideValueIfPresent(const std::string& environmentVariableName) {
    std::string value;
    if (!environment::EnvironmentVariable(environmentVariableName).TryGet(&value, false)) {
        return std::nullopt;
    }
    // Decimal digits with an optional sign, nothing else; a minus negates modulo 2^64.
    uint64_t number = 0;
    if (!boost::conversion::try_lexical_convert(value, number)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to convert [" << environmentVariableName << "] value to number");
        return std::nullopt;
    }
    return number;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
