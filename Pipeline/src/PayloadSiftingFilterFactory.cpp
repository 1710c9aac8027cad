#include "Pipeline/PayloadSiftingFilterFactory.h"

#include "PayloadSiftingImmutableFilter.h"

namespace tavrin {
namespace pipeline {

std::shared_ptr<ISharedPayloadFilter> PayloadSiftingFilterFactory::CreatePayloadSiftingImmutableFilter(
    const std::shared_ptr<const IPayloadSiftingStrategy>& strategy) const {
    return std::make_shared<PayloadSiftingImmutableFilter>(logger_, strategy);
}

}  // namespace pipeline
}  // namespace tavrin
