#include "Media/Audio/SampleRateOverride.h"

#include "Common/System/Checks.h"

#include <cerrno>
#include <cstdlib>

namespace tavrin {
namespace media {
namespace audio {

std::optional<uint64_t> SampleRateOverride::GetOverrideValueIfPresent(const std::string& environmentVariableName) {
    const char* value = std::getenv(environmentVariableName.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(value, &end, 10);
    const bool isNumber = *value >= '0' && *value <= '9' && end != value && *end == '\0' && errno == 0;
    if (!isNumber) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to convert [" << value << "] value to number");
        return std::nullopt;
    }
    return static_cast<uint64_t>(number);
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
