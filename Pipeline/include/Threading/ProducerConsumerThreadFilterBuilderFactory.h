/*
 * Holds the two collaborators every filter builder needs and copies both shared pointers into a
 * new builder on each CreateBuilder call, so several builders can be configured side by side from
 * one factory.
 */
#pragma once

#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilder.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace pipeline {
namespace threading {

// Hands out builders of producer-consumer thread filters with the defaults. Immutable; shared.
class ProducerConsumerThreadFilterBuilderFactory {
public:
    ProducerConsumerThreadFilterBuilderFactory(
        std::shared_ptr<const PayloadWithSinkFactory> payloadWithSinkFactory,
        std::shared_ptr<tavrin::threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory)
        : payloadWithSinkFactory_(std::move(payloadWithSinkFactory)),
          producerConsumerThreadFactory_(std::move(producerConsumerThreadFactory)) {}

    // The builder comes back without a size manager or a worker; the caller has to set both, or
    // BuildFilter fails with TavrinException.
    ProducerConsumerThreadFilterBuilder CreateBuilder() const {
        return ProducerConsumerThreadFilterBuilder(payloadWithSinkFactory_, producerConsumerThreadFactory_);
    }

private:
    // Const pointers can't be reseated after construction, so concurrent CreateBuilder calls only
    // copy them and need no lock.
    const std::shared_ptr<const PayloadWithSinkFactory> payloadWithSinkFactory_;
    const std::shared_ptr<tavrin::threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory_;
};

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
