#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/IPayloadFilterWithRequeuing.h"
#include "Pipeline/IPayloadProcessor.h"
#include "Pipeline/IPayloadProcessorDispatcher.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// Answers the requeue requests of the filter it wraps: each requested payload goes through the
// dispatcher, whose thread feeds it back into the wrapped filter with the sink given in the request.
// Payloads from the pipeline go straight to the wrapped filter; both must arrive on one thread.
class RequeueRequestHandlingFilter : public ISharedPayloadFilter, public IPayloadProcessor {
public:
    static std::shared_ptr<RequeueRequestHandlingFilter> CreateRequeueRequestHandlingFilter(
        const std::shared_ptr<IPayloadFilterWithRequeuing>& filter,
        const std::shared_ptr<IPayloadProcessorDispatcher>& dispatcher);

    ~RequeueRequestHandlingFilter() override;

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void ProcessIncomingPayload(const std::shared_ptr<Payload>& payload, const SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    RequeueRequestHandlingFilter(const std::shared_ptr<IPayloadFilterWithRequeuing>& filter,
                                 const std::shared_ptr<IPayloadProcessorDispatcher>& dispatcher);

    void Initialize();
    void OnRequeueRequest(const std::shared_ptr<Payload>& payload, const SharedPayloadSinkHandler& sink);

    const std::shared_ptr<IPayloadFilterWithRequeuing> filter_;
    const std::shared_ptr<IPayloadProcessorDispatcher> dispatcher_;
    tavrin::threading::ThreadAsserter threadAsserter_;
    std::unique_ptr<disposable::IDisposable> registration_;
};

}  // namespace pipeline
}  // namespace tavrin
