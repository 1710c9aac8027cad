/*
 * Routes control payloads straight to the sink and leaves it to the strategy which media payloads
 * go on.
 */
#include "FrameRateConversionFilter.h"

#include "Common/System/Checks.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ostream>

namespace tavrin {
namespace media {

FrameRateConversionFilter::FrameRateConversionFilter(const std::shared_ptr<IFrameRateConversionStrategy>& strategy)
    : strategy_(strategy) {
    // ApplyFilter and Print dereference strategy_ with no test of their own, so null has to be
    // stopped here.
    TAVRIN_CHECK(strategy_ != nullptr, "frameRateConversionStrategy cannot be null");
}

void FrameRateConversionFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                            const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    // The sink is captured by reference, so the strategy may call this function only until
    // ProcessFrame returns.
    strategy_->ProcessFrame(payload, [&sink](const std::shared_ptr<pipeline::Payload>& kept) { sink(kept); });
}

void FrameRateConversionFilter::Print(std::ostream* stream) const {
    *stream << "FrameRateConversionFilter[FrameRateConversionStrategy=" << *strategy_ << "]";
}

}  // namespace media
}  // namespace tavrin
