#include "Pipeline/MediaDurationConverter.h"

#include "Common/System/Checks.h"

#include <cstdint>
#include <limits>

namespace tavrin {
namespace pipeline {

MediaDurationRational MediaDurationConverter::ToMediaDurationRational(const FramesPerSecond& framesPerSecond) {
    const uint64_t rate = framesPerSecond.value();
    TAVRIN_CHECK(rate > 0, "framesPerSecond [" << rate << "] must be positive");
    // Such a rate would turn negative as the signed denominator.
    TAVRIN_CHECK(rate <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()),
                 "framesPerSecond [" << rate << "] is too large");
    return MediaDurationRational(math::Rational(1000000, static_cast<int64_t>(rate)));
}

}  // namespace pipeline
}  // namespace tavrin
