/*
 * Stores what a running depackager is made of and renders it as text. The constructor does no
 * stream work: the pipeline is built before this object exists, and the object reaches it only
 * through the stored reset action. The options printer also supplies the text for the factory's
 * validation errors.
 */
#include "Stream/Exporting/Depackager.h"

#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

std::ostream& operator<<(std::ostream& stream, const IDepackager::Options& options) {
    stream << "IDepackager::Options[inputProtocol=" << options.inputProtocol << ", outputProtocols=";
    // Empty before the first protocol and a comma afterwards, so two protocols print as "a, b" and
    // an empty list prints nothing between the brackets.
    const char* separator = "";
    for (const auto protocol : options.outputProtocols) {
        stream << separator << protocol;
        separator = ", ";
    }
    return stream << ", enableTimeStampSplicing=" << (options.enableTimeStampSplicing ? 1 : 0)
                  << ", enableReordering=" << (options.enableReordering ? 1 : 0) << "]";
}

Depackager::Depackager(pipeline::MediaProtocol inputStreamMediaProtocol,
                       const std::shared_ptr<webrtc::IStreamSubscription>& inputStreamSubscription,
                       const Options& options, const std::shared_ptr<webrtc::IStreamOrigin>& outputStreamOrigin,
                       std::function<void()> resetAction)
    : inputStreamMediaProtocol_(inputStreamMediaProtocol),
      inputStreamSubscription_(inputStreamSubscription),
      options_(options),
      resetAction_(std::move(resetAction)),
      outputStreamOrigin_(outputStreamOrigin) {}

// Both stream pointers are dereferenced without a check, so the depackager must be built with
// non-null ones.
void Depackager::Print(std::ostream* stream) const {
    *stream << "Depackager[options=" << options_ << ", inputStreamSubscription=" << *inputStreamSubscription_
            << ", inputStreamMediaProtocol=" << inputStreamMediaProtocol_
            << ", outputStreamOrigin=" << *outputStreamOrigin_ << "]";
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
