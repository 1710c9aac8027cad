#include "Media/Video/DisplayDimensionsChangeDetectingFilter.h"

#include "Media/IPayloadPipelineObserver.h"

#include "Common/System/Checks.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {

DisplayDimensionsChangeDetectingFilter::DisplayDimensionsChangeDetectingFilter(
    const std::shared_ptr<IPayloadPipelineObserver>& observer)
    : observer_(observer) {
    TAVRIN_CHECK(observer_ != nullptr, "The display dimensions filter needs a pipeline observer");
}

void DisplayDimensionsChangeDetectingFilter::Print(std::ostream* stream) const {
    *stream << "DisplayDimensionsChangeDetectingFilter[LastFrameDisplayDimensions="
            << "Dimensions["
            << "width=" << lastFrameDisplayDimensions_.width << ", "
            << "height=" << lastFrameDisplayDimensions_.height << "]"
            << "]";
}

void DisplayDimensionsChangeDetectingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                         const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kVideo) {
        const auto& display = payload->GetPayloadInfo().GetVideoInfo().displayDimensions;
        if (display.width != lastFrameDisplayDimensions_.width ||
            display.height != lastFrameDisplayDimensions_.height) {
            observer_->OnVideoDisplayDimensionsChanged(display);
            lastFrameDisplayDimensions_ = display;
        }
    }
    sink(payload);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
