#include "SetNewTimeStampFilter.h"

#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <algorithm>

namespace tavrin {
namespace media {

void SetNewTimeStampFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                        const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        const auto& info = payload->GetPayloadInfo();
        if (info.GetMediaType() == pipeline::MediaType::kControl &&
            info.GetControlInfo().GetControlPayloadType() ==
                pipeline::control::ControlPayloadType::kFastestSourceChanged) {
            fastestSourceChanged_ = true;
        }
        sink(payload);
        return;
    }
    const int64_t timeStamp = payload->GetTimeStamp().count();
    if (fastestSourceChanged_) {
        if (lastPayload_) {
            timeStampOffset_ +=
                lastPayload_->GetTimeStamp().count() - timeStamp +
                std::max<int64_t>(0, payload->GetLocalTimeStamp().count() - lastPayload_->GetLocalTimeStamp().count());
        }
        fastestSourceChanged_ = false;
    }
    payloadBuilder_->WithPayload(payload).WithTimeStamp(pipeline::Payload::TimeStamp(timeStamp + timeStampOffset_));
    const auto shifted = payloadBuilder_->BuildPayload();
    lastPayload_ = payload;
    sink(shifted);
}

}  // namespace media
}  // namespace tavrin
