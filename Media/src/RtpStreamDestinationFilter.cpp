#include "Media/RtpStreamDestinationFilter.h"

#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ostream>

namespace tavrin {
namespace media {

void RtpStreamDestinationFilter::Print(std::ostream* stream) const {
    *stream << "RtpStreamDestinationFilter[";
    destination_->Print(stream);
    *stream << "]";
}

void RtpStreamDestinationFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                             const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    destination_->ApplyFilter(payload, sink);
}

}  // namespace media
}  // namespace tavrin
