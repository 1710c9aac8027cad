#include "Pipeline/PayloadPipelineFilter.h"

namespace tavrin {
namespace pipeline {

PayloadPipelineFilter::PayloadPipelineFilter(
    const std::vector<std::shared_ptr<ISharedPayloadFilter>>& filters,
    const std::shared_ptr<const PayloadPipelineFactory2<SharedPayloadFlow>>& pipelineFactory,
    std::shared_ptr<IDynamicSinkFilter> sinkFilter)
    : sinkFilter_(std::move(sinkFilter)), filters_(filters) {
    filters_.push_back(sinkFilter_);
    auto builder = pipelineFactory->CreatePayloadPipelineBuilder();
    for (const auto& filter : filters_) {
        builder->AddFilter(filter);
    }
    pipeline_ = builder->BuildPayloadPipeline();
}

void PayloadPipelineFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) {
    sinkFilter_->SetSinkHandler(sink);
    pipeline_->ApplyFilters(payload);
}

void PayloadPipelineFilter::Print(std::ostream* stream) const {
    *stream << "PayloadPipelineFilter[";
    for (const auto& filter : filters_) {
        *stream << *filter;
    }
    *stream << "]";
}

}  // namespace pipeline
}  // namespace tavrin
