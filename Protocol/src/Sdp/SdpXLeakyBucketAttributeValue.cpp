/*
 * Prints a leaky bucket value for diagnostics, with "N/A" for a part that is not set, so that a
 * missing interval or count differs from zero.
 */
#include "Protocol/Sdp/SdpXLeakyBucketAttributeValue.h"

#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpXLeakyBucketAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpXLeakyBucketAttributeValue[forcedEmissionInterval=";
    if (forcedEmissionInterval_) {
        *stream << forcedEmissionInterval_->count() << "ms";
    } else {
        *stream << "N/A";
    }
    *stream << ", forcedEmissionCount=";
    if (forcedEmissionCount_) {
        *stream << *forcedEmissionCount_;
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
