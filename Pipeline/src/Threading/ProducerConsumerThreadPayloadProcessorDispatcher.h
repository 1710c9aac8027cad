#pragma once

#include "Pipeline/IPayloadProcessorDispatcher.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterMessage.h"

#include <memory>

namespace tavrin {
namespace pipeline {
namespace threading {

// Runs a processor on a filter's consumer thread: the (processor, payload, sink) triple is queued like
// the filter's own payloads, with the same queue choice, overflow and logging. Does nothing while the
// filter is stopped. Any thread may dispatch.
class ProducerConsumerThreadPayloadProcessorDispatcher : public IPayloadProcessorDispatcher {
public:
    ProducerConsumerThreadPayloadProcessorDispatcher(
        std::shared_ptr<ProducerConsumerThreadFilterPct> pct,
        std::shared_ptr<const PayloadWithSinkFactory> payloadWithSinkFactory);

    void Dispatch(const std::shared_ptr<IPayloadProcessor>& processor, const std::shared_ptr<Payload>& payload,
                  const MediaSinkHandler2<const std::shared_ptr<Payload>&>& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<ProducerConsumerThreadFilterPct> pct_;
    const std::shared_ptr<const PayloadWithSinkFactory> payloadWithSinkFactory_;
};

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
