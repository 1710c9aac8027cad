/*
 * Passes each payload on to the sink and logs the key frames among the video payloads: the first
 * one unthrottled, later ones throttled and with the time since the one before. It relies on the
 * kKeyFrame marker having been set earlier in the pipeline.
 */
#include "Media/Video/KeyFrameLoggingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <chrono>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

KeyFrameLoggingFilter::KeyFrameLoggingFilter(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                             const std::shared_ptr<logging::Logger>& logger)
    : timeProvider_(timeProvider),
      logger_(std::make_shared<logging::Logger>(logger->GetName(), logger->GetKey(), logger->IgnoresKeyReduction())) {}

void KeyFrameLoggingFilter::Print(std::ostream* stream) const {
    *stream << "KeyFrameLoggingFilter[KeyFrameReceived=" << (keyFrameReceived_ ? 1 : 0) << "]";
}

void KeyFrameLoggingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                        const pipeline::SharedPayloadSinkHandler& sink) {
    // The video info is read only once the media type is known to be video. The marker is a set of
    // bits, so a key frame that also starts an access unit still matches.
    if (payload->GetMediaType() == pipeline::MediaType::kVideo &&
        (static_cast<uint8_t>(payload->GetPayloadInfo().GetVideoInfo().marker) &
         static_cast<uint8_t>(pipeline::video::VideoMediaMarker::kKeyFrame)) != 0) {
        const auto now = timeProvider_->GetSteadyClockTimePoint();
        if (!keyFrameReceived_) {
            TAVRIN_LOG(logger_, Info) << "[" << payload->GetPayloadIdentifier().GetValue()
                                      << "] First key frame detected: Payload " << *payload;
            keyFrameReceived_ = true;
        } else {
            TAVRIN_LOG_THROTTLED(logger_, Info, std::chrono::seconds(2))
                << "[Ssrc=" << payload->GetPayloadIdentifier().GetValue() << "] Key frame detected. Last ["
                << (now - lastKeyFrame_).count() / 1000 << "ms"
                << "] ago: Payload " << *payload;
        }
        // Updated even when the throttle drops the log line, so the logged gap is to the previous
        // key frame and not to the previous message.
        lastKeyFrame_ = now;
    }
    sink(payload);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
