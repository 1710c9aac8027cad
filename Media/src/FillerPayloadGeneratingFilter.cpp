#include "FillerPayloadGeneratingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

namespace tavrin {
namespace media {

void FillerPayloadGeneratingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                const pipeline::SharedPayloadSinkHandler& sink) {
    const auto& info = payload->GetPayloadInfo();
    if (payload->GetMediaType() != pipeline::MediaType::kControl ||
        info.GetMediaType() != pipeline::MediaType::kControl ||
        info.GetControlInfo().GetControlPayloadType() !=
            pipeline::control::ControlPayloadType::kFillerPayloadInsertionTrigger) {
        sink(payload);
        return;
    }
    const auto filler = generator_->Generate(payload);
    sink(filler);
    TAVRIN_LOG(logger_, Debug) << logging::LoggingVerbosityHelper::Verbose << "[" << *this
                               << "]: Produce filling payload [" << *filler << "]. Triggered by payload [" << *payload
                               << "]";
}

}  // namespace media
}  // namespace tavrin
