/*
 * Builds and prints the object that stands for one running flagging stage. It holds shared
 * references and a reset callback, and the payload work happens in a pipeline set up elsewhere.
 * Printing goes through the options' own stream operator and then the two stream objects.
 */
#include "Stream/Exporting/PrePostRollFlagger.h"

#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

std::ostream& operator<<(std::ostream& stream, const IPrePostRollFlagger::Options& /*options*/) {
    // The options have nothing to show, so the parameter stays unnamed and the brackets are always
    // empty.
    return stream << "IPrePostRollFlagger::Options[]";
}

// The callback is taken by value and moved into place, and the shared pointers are copied, so the
// caller keeps its own references.
PrePostRollFlagger::PrePostRollFlagger(const std::shared_ptr<webrtc::IStreamSubscription>& inputStreamSubscription,
                                       const std::shared_ptr<DurationSubject>& preRollOffsetFromSegmentStartSubject,
                                       const std::shared_ptr<DurationSubject>& segmentDurationSubject,
                                       const Options& options, std::function<void()> resetAction,
                                       const std::shared_ptr<webrtc::IStreamOrigin>& outputStreamOrigin)
    : inputStreamSubscription_(inputStreamSubscription),
      preRollOffsetFromSegmentStartSubject_(preRollOffsetFromSegmentStartSubject),
      segmentDurationSubject_(segmentDurationSubject),
      options_(options),
      resetAction_(std::move(resetAction)),
      outputStreamOrigin_(outputStreamOrigin) {}

// Dereferences the subscription and the origin without a test, so both must be non-null.
void PrePostRollFlagger::Print(std::ostream* stream) const {
    *stream << "PrePostRollFlagger[options=" << options_ << ", inputStreamSubscription=" << *inputStreamSubscription_
            << ", outputStreamOrigin=" << *outputStreamOrigin_ << "]";
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
