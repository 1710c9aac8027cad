#include "Pipeline/PayloadRewriter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace pipeline {

void PayloadRewriter::HandOver(const std::shared_ptr<Payload>& payload) {
    if (IsSoleHolder(payload)) {
        payload->handedOver_ = true;
    }
}

void PayloadRewriter::FailNotRewritable(const std::shared_ptr<Payload>& payload) {
    TAVRIN_CHECK(PayloadRewriter::CanRewrite(payload),
                 "A payload is rewritten only by its sole holder, once it has been handed over");
}

PayloadRewriter& PayloadRewriter::WithMediaData(memory::Buffer2&& buffer) {
    TAVRIN_CHECK(payload_.mediaDataAsIBuffer_ == nullptr,
                 "mediaDataAsIBuffer_ must be null in order to set mediaDataAsBuffer2_");
    payload_.mediaDataAsBuffer2_ = std::move(buffer);
    return *this;
}

memory::Buffer2& PayloadRewriter::GetMediaData() {
    payload_.GetBuffer2();
    return *payload_.mediaDataAsBuffer2_;
}

}  // namespace pipeline
}  // namespace tavrin
