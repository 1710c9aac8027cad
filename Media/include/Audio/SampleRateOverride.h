#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavrin {
namespace media {
namespace audio {

// A sample rate forced through the environment.
class SampleRateOverride {
public:
    // None when the variable is not set, or (reported) when its value is no unsigned number.
    static std::optional<uint64_t> GetOverrideValueIfPresent(const std::string& environmentVariableName);
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
