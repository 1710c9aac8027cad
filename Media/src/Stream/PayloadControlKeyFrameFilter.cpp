#include "Media/Stream/PayloadControlKeyFrameFilter.h"

#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtcp/KeyFrameRequest.h"
#include "Webrtc/IStreamSubscription.h"

namespace tavrin {
namespace media {
namespace stream {
namespace {

bool IsRequiresKeyFrame(const pipeline::Payload& payload) {
    const auto& info = payload.GetPayloadInfo();
    return payload.GetMediaType() == pipeline::MediaType::kControl &&
           payload.GetMediaProtocol() == pipeline::MediaProtocol::kTavrin &&
           info.GetMediaType() == pipeline::MediaType::kControl &&
           info.GetControlInfo().GetControlPayloadType() == pipeline::control::ControlPayloadType::kRequiresKeyFrame;
}

}  // namespace

void PayloadControlKeyFrameFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                               const pipeline::SharedPayloadSinkHandler& sink) {
    if (IsRequiresKeyFrame(*payload)) {
        if (const auto subscription = subscription_.lock()) {
            protocol::rtcp::KeyFrameRequest request;
            request.MediaSsrc =
                ssrc_ ? *ssrc_ : static_cast<uint32_t>(payload->GetPayloadIdentifier().GetValue() & 0xFFFFFFFFu);
            subscription->PublishKeyFrameRequest(request);
        }
    }
    sink(payload);
}

void PayloadControlKeyFrameFilter::Print(std::ostream* stream) const {
    *stream << "PayloadControlKeyFrameFilter[]";
}

}  // namespace stream
}  // namespace media
}  // namespace tavrin
