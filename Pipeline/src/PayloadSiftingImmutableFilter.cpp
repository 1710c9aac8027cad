#include "PayloadSiftingImmutableFilter.h"

#include "Common/Logging/LogStatement.h"

namespace tavrin {
namespace pipeline {

void PayloadSiftingImmutableFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) {
    if (strategy_->ShouldAllowPayload(payload)) {
        sink(payload);
        return;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kDropLogInterval) << *this << " dropping payload [" << *payload << "]";
}

}  // namespace pipeline
}  // namespace tavrin
