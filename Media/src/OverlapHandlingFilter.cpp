/*
 * Sends control payloads straight through and hands the rest to the strategy, whose answer decides
 * what, if anything, goes downstream.
 */
#include "OverlapHandlingFilter.h"

#include "Pipeline/MediaSinkHandler2.h"

#include <ostream>

namespace tavrin {
namespace media {

void OverlapHandlingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                        const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    std::shared_ptr<pipeline::Payload> output;
    // The sink gets what the strategy wrote to output, not the incoming payload; on false nothing
    // is sent.
    if (strategy_->TryHandleOverlap(payload, &output)) {
        sink(output);
    }
}

void OverlapHandlingFilter::Print(std::ostream* stream) const {
    *stream << "OverlapHandlingFilter[OverlapStrategy=" << *strategy_ << "]";
}

}  // namespace media
}  // namespace tavrin
