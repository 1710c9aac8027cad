#pragma once

#include "Common/Threading/ProducerConsumerThread.h"
#include "Common/Threading/ProducerConsumerThreadPolicies.h"
#include "Pipeline/IPayloadProcessor.h"
#include "Pipeline/PayloadWithSinkFactory.h"

#include <memory>

namespace tavrin {
namespace pipeline {
namespace threading {

// The unit queued by a producer-consumer thread filter: the payload with its sink, and what processes
// it on the consumer thread. Two shared pointers; copies share the pair.
struct ProducerConsumerThreadFilterMessage {
    std::shared_ptr<PayloadWithSink> payloadWithSink;
    std::shared_ptr<IPayloadProcessor> processor;
};

// Media and end-of-stream go to the size-managed primary queue; other control payloads to the bounded
// secondary queue, so that they overtake queued media.
using ProducerConsumerThreadFilterPrimaryQueue =
    tavrin::threading::ProducerConsumerThreadPolicies::UseSizeManagedLockingStdContainer<
        ProducerConsumerThreadFilterMessage, tavrin::threading::ProducerConsumerThreadPolicies::OnOverflowDropEarliest>;
using ProducerConsumerThreadFilterSecondaryQueue =
    tavrin::threading::ProducerConsumerThreadPolicies::UseLockingStdContainer<
        ProducerConsumerThreadFilterMessage, tavrin::threading::ProducerConsumerThreadPolicies::OnOverflowDropEarliest>;
using ProducerConsumerThreadFilterQueue =
    tavrin::threading::ProducerConsumerThreadPolicies::UseCompositeQueue<ProducerConsumerThreadFilterMessage,
                                                                         ProducerConsumerThreadFilterPrimaryQueue,
                                                                         ProducerConsumerThreadFilterSecondaryQueue>;
using ProducerConsumerThreadFilterPct =
    tavrin::threading::ProducerConsumerThread<ProducerConsumerThreadFilterMessage, ProducerConsumerThreadFilterQueue>;
using IProducerConsumerThreadFilterBufferSizeManager =
    tavrin::threading::IBufferSizeManager<ProducerConsumerThreadFilterMessage>;

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
