/*
 * Writes the packager and its options as text; the subscription and the origin are dereferenced,
 * so neither may be null.
 */
#include "Stream/Exporting/Packager.h"

#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

std::ostream& operator<<(std::ostream& stream, const IPackager::Options& options) {
    stream << "IPackager::Options[protocol=" << options.protocol << ", keyframeRequestPeriod=";
    // The period is optional and must be tested before it is read; one second prints as
    // "1000000us", a missing period as "N/A".
    if (options.keyframeRequestPeriod) {
        stream << options.keyframeRequestPeriod->count() << "us";
    } else {
        stream << "N/A";
    }
    return stream << "]";
}

void Packager::Print(std::ostream* stream) const {
    *stream << "Packager[options=" << options_ << ", inputStreamSubscription=" << *inputStreamSubscription_
            << ", outputStreamOrigin=" << *outputStreamOrigin_ << "]";
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
