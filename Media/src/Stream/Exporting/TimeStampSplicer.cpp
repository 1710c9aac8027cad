#include "Stream/Exporting/TimeStampSplicer.h"

#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

std::ostream& operator<<(std::ostream& stream, const ITimeStampSplicer::Options& options) {
    return stream << "ITimeStampSplicer::Options[enablePerPostRollProcessing="
                  << (options.enablePerPostRollProcessing ? 1 : 0) << "]";
}

TimeStampSplicer::TimeStampSplicer(const std::shared_ptr<webrtc::IStreamSubscription>& inputStreamSubscription,
                                   const Options& options,
                                   const std::shared_ptr<webrtc::IStreamOrigin>& outputStreamOrigin,
                                   const std::shared_ptr<RtpTimeStampSubject>& rtpTimeStampAtTimeBaseSubject,
                                   std::function<void()> resetAction)
    : inputStreamSubscription_(inputStreamSubscription),
      options_(options),
      outputStreamOrigin_(outputStreamOrigin),
      rtpTimeStampAtTimeBaseSubject_(rtpTimeStampAtTimeBaseSubject),
      resetAction_(std::move(resetAction)) {}

void TimeStampSplicer::Print(std::ostream* stream) const {
    *stream << "TimeStampSplicer[options=" << options_ << ", inputStreamSubscription=" << *inputStreamSubscription_
            << ", outputStreamOrigin=" << *outputStreamOrigin_ << "]";
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
