#include "GapHandlingFilter.h"

#include "Pipeline/MediaSinkHandler2.h"

#include <ostream>

namespace tavrin {
namespace media {

void GapHandlingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                    const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    // The function keeps its own copy of the sink: a strategy may emit later.
    strategy_->HandleGap(payload, [sink](const std::shared_ptr<pipeline::Payload>& emitted) { sink(emitted); });
}

void GapHandlingFilter::Print(std::ostream* stream) const {
    *stream << "GapHandlingFilter[GapStrategy=" << *strategy_ << "]";
}

}  // namespace media
}  // namespace tavrin
