#include "PlaybackTimeBaseOffsetFilter.h"

#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

namespace tavrin {
namespace media {

void PlaybackTimeBaseOffsetFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                               const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    sink(synchronizationService_->Synchronize(payload));
}

}  // namespace media
}  // namespace tavrin
