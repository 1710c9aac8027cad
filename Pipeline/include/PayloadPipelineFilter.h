#pragma once

#include "Pipeline/IDynamicSinkFilter.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadPipelineFactory2.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace pipeline {

// A whole pipeline used as one filter: each call points the nested pipeline's sink filter at the
// call's sink, then runs the payload through it.
class PayloadPipelineFilter : public ISharedPayloadFilter {
public:
    PayloadPipelineFilter(const std::vector<std::shared_ptr<ISharedPayloadFilter>>& filters,
                          const std::shared_ptr<const PayloadPipelineFactory2<SharedPayloadFlow>>& pipelineFactory,
                          std::shared_ptr<IDynamicSinkFilter> sinkFilter);

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<IDynamicSinkFilter> sinkFilter_;
    std::vector<std::shared_ptr<ISharedPayloadFilter>> filters_;
    std::shared_ptr<IPayloadPipeline2<SharedPayloadFlow>> pipeline_;
};

}  // namespace pipeline
}  // namespace tavrin
