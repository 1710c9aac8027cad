/*
 * One atomic flag links the payloads: a control payload stores it, and each later non-control
 * payload reads it to choose between the strategy's output and the payload itself.
 */
#include "MuteFilter.h"

#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

namespace tavrin {
namespace media {

void MuteFilter::ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        const auto& info = payload->GetPayloadInfo();
        if (info.GetMediaType() == pipeline::MediaType::kControl &&
            info.GetControlInfo().GetControlPayloadType() == pipeline::control::ControlPayloadType::kSetMute) {
            muted_.store(info.GetControlInfo().GetBooleanValue());
        }
        // Control payloads, the mute command included, go on even while muted, so later stages
        // still receive them.
        sink(payload);
        return;
    }
    if (muted_.load()) {
        sink(muteStrategy_->DoMute(payload));
        return;
    }
    sink(payload);
}

}  // namespace media
}  // namespace tavrin
