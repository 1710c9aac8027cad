/*
 * Queues a payload together with its sink and the processor that is to handle it, so the work
 * happens later on the consumer thread. Because the processor travels inside the message, several
 * processors can share one queue and thread with the filter's own payloads.
 */
#include "ProducerConsumerThreadPayloadProcessorDispatcher.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace pipeline {
namespace threading {

ProducerConsumerThreadPayloadProcessorDispatcher::ProducerConsumerThreadPayloadProcessorDispatcher(
    std::shared_ptr<ProducerConsumerThreadFilterPct> pct,
    std::shared_ptr<const PayloadWithSinkFactory> payloadWithSinkFactory)
    : pct_(std::move(pct)), payloadWithSinkFactory_(std::move(payloadWithSinkFactory)) {}

void ProducerConsumerThreadPayloadProcessorDispatcher::Dispatch(
    const std::shared_ptr<IPayloadProcessor>& processor, const std::shared_ptr<Payload>& payload,
    const MediaSinkHandler2<const std::shared_ptr<Payload>&>& sink) {
    // Checked here, on the caller's thread: the queue and the consumer read both without checking.
    TAVRIN_CHECK(processor != nullptr, "Cannot dispatch a payload to a null processor on [" << *this << "]");
    TAVRIN_CHECK(payload != nullptr, "Cannot dispatch a null payload on [" << *this << "]");
    // Dispatch returns once the message is handed over, so a processor's exception surfaces on the
    // consumer thread and not here.
    pct_->Produce(
        ProducerConsumerThreadFilterMessage{payloadWithSinkFactory_->CreatePayloadWithSink(payload, sink), processor});
}

void ProducerConsumerThreadPayloadProcessorDispatcher::Print(std::ostream* stream) const {
    *stream << "PCTPayloadProcessorDispatcher[PCT=" << *pct_ << "]";
}

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
