#pragma once

#include "Common/Threading/IDispatcher.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <memory>

namespace tavrin {
namespace pipeline {
namespace threading {

// Runs the rest of the pipeline on a dispatcher: each payload reaches the sink inside a task that holds
// the payload and a copy of the sink, never the filter, so tasks already handed over still deliver
// after the filter is gone. Dispatch runs at once when already on the dispatcher's thread; Post always
// queues. Any thread may call it.
class ThreadSafeDispatchingFilter : public IPayloadFilter2<const std::shared_ptr<Payload>&> {
public:
    ThreadSafeDispatchingFilter(std::shared_ptr<tavrin::threading::IDispatcher> dispatcher,
                                bool performDispatchInsteadOfPost);

    void ApplyFilter(const std::shared_ptr<Payload>& payload,
                     const MediaSinkHandler2<const std::shared_ptr<Payload>&>& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<tavrin::threading::IDispatcher> dispatcher_;
    const bool PerformDispatchInsteadOfPost;
};

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
