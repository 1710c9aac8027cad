/*
 * Stops video that can't be used until a key frame comes. A kRequiresKeyFrame control payload on
 * its way through turns waiting on; from then on each video payload that is no key frame is
 * replaced by a new kRequiresKeyFrame packet, until a key frame ends the wait and passes. Other
 * payloads go on to the sink in either state.
 */
#include "Pipeline/Video/DropPayloadsWhileWaitingForKeyFrameFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

namespace tavrin {
namespace pipeline {
namespace video {

DropPayloadsWhileWaitingForKeyFrameFilter::DropPayloadsWhileWaitingForKeyFrameFilter(
    std::shared_ptr<const ControlPacketFactory> controlPacketFactory, std::shared_ptr<logging::Logger> logger)
    : controlPacketFactory_(std::move(controlPacketFactory)), logger_(std::move(logger)) {}

void DropPayloadsWhileWaitingForKeyFrameFilter::ApplyFilter(SharedPayloadFlow payload,
                                                            const SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == MediaType::kVideo) {
        // The marker is tested as a set of bits, so a key frame is found even if other bits are
        // set as well.
        const bool keyFrame = (static_cast<uint8_t>(payload->GetPayloadInfo().GetVideoInfo().marker) &
                               static_cast<uint8_t>(VideoMediaMarker::kKeyFrame)) != 0;
        if (keyFrame) {
            waitingForKeyFrame_ = false;
        } else if (waitingForKeyFrame_) {
            // One request goes out for each dropped payload, under that payload's identifier; only
            // the log line is throttled.
            sink(controlPacketFactory_->CreatePacket(
                control::ControlPayloadInfo(control::ControlPayloadType::kRequiresKeyFrame),
                payload->GetPayloadIdentifier()));
            TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
                << "Dropping payload while waiting for key frame [" << *payload << "]";
            return;
        }
    } else if (payload->GetMediaType() == MediaType::kControl &&
               payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                   control::ControlPayloadType::kRequiresKeyFrame) {
        // The request itself still reaches the sink below, and repeating it while waiting changes
        // nothing.
        waitingForKeyFrame_ = true;
    }
    sink(payload);
}

void DropPayloadsWhileWaitingForKeyFrameFilter::Print(std::ostream* stream) const {
    *stream << "DropPayloadsWhileWaitingForKeyFrameFilter[WaitingForKeyFrame=" << waitingForKeyFrame_ << "]";
}

}  // namespace video
}  // namespace pipeline
}  // namespace tavrin
