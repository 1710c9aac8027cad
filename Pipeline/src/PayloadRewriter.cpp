#include "Pipeline/PayloadRewriter.h"

#include "Common/System/Checks.h"

#include <atomic>

namespace tavrin {
namespace pipeline {

namespace {

bool IsSoleHolder(const std::shared_ptr<Payload>& payload) {
    if (payload == nullptr || payload.use_count() != 1) {
        return false;
    }
    // Pairs with the release of the last other holder's reference.
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

}  // namespace

void PayloadRewriter::HandOver(const std::shared_ptr<Payload>& payload) {
    if (IsSoleHolder(payload)) {
        payload->handedOver_ = true;
    }
}

bool PayloadRewriter::CanRewrite(const std::shared_ptr<Payload>& payload) {
    return IsSoleHolder(payload) && payload->handedOver_;
}

namespace {

Payload& Rewritable(const std::shared_ptr<Payload>& payload) {
    TAVRIN_CHECK(PayloadRewriter::CanRewrite(payload),
                 "A payload is rewritten only by its sole holder, once it has been handed over");
    return *payload;
}

}  // namespace

PayloadRewriter::PayloadRewriter(const std::shared_ptr<Payload>& payload) : payload_(Rewritable(payload)) {}

PayloadRewriter& PayloadRewriter::WithMediaData(memory::Buffer2&& buffer) {
    TAVRIN_CHECK(payload_.mediaDataAsIBuffer_ == nullptr,
                 "mediaDataAsIBuffer_ must be null in order to set mediaDataAsBuffer2_");
    payload_.mediaDataAsBuffer2_ = std::move(buffer);
    return *this;
}

}  // namespace pipeline
}  // namespace tavrin
