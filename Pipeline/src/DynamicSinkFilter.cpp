#include "Pipeline/DynamicSinkFilter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace pipeline {

void DynamicSinkFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& /*sink*/) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!handler_.has_value()) {
        lock.unlock();
        TAVRIN_DEBUG_ASSERT(false, "DynamicSinkFilter::ApplyFilter called before setting sink handler");
        return;
    }
    const SharedPayloadSinkHandler handler = *handler_;
    lock.unlock();
    handler(payload);
}

void DynamicSinkFilter::SetSinkHandler(const SharedPayloadSinkHandler& handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = handler;
}

}  // namespace pipeline
}  // namespace tavrin
