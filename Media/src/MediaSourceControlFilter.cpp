#include "Media/MediaSourceControlFilter.h"

#include "Media/IMediaSourceControl.h"

#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadInfo.h"

#include <ostream>

namespace tavrin {
namespace media {

void MediaSourceControlFilter::Print(std::ostream* stream) const {
    *stream << "MediaSourceControlFilter[]";
}

void MediaSourceControlFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                           const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl &&
        payload->GetMediaProtocol() == pipeline::MediaProtocol::kTavrin &&
        payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
            pipeline::control::ControlPayloadType::kRequiresKeyFrame) {
        if (const auto controls = controls_.lock()) {
            controls->RecoverSignal();
        }
    }
    sink(payload);
}

}  // namespace media
}  // namespace tavrin
