#include "Pipeline/DynamicSinkSinglethreadedFilter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace pipeline {

void DynamicSinkSinglethreadedFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& /*sink*/) {
    if (!handler_.has_value()) {
        TAVRIN_DEBUG_ASSERT(false, "DynamicSinkSinglethreadedFilter::ApplyFilter called before setting sink handler");
        return;
    }
    (*handler_)(payload);
}

}  // namespace pipeline
}  // namespace tavrin
