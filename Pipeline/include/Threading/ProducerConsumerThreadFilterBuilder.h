#pragma once

#include "Common/Logging/LogLevel.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/IBufferWorker.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterMessage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace pipeline {
namespace threading {

// Assembles, initialises and starts producer-consumer thread filters. A short-lived value used by one
// thread; it may build several filters, which share its worker and size manager but nothing else.
class ProducerConsumerThreadFilterBuilder {
public:
    static constexpr uint64_t kDefaultMaxMessagesToConsumeAtOnce = 16;
    static constexpr size_t kSecondaryQueueMaxSize = 200;

    ProducerConsumerThreadFilterBuilder(
        std::shared_ptr<const PayloadWithSinkFactory> payloadWithSinkFactory,
        std::shared_ptr<tavrin::threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory);

    ProducerConsumerThreadFilterBuilder& SetBufferWorker(const std::shared_ptr<IBufferWorker>& bufferWorker);
    ProducerConsumerThreadFilterBuilder& SetQueueSizeManager(
        const std::shared_ptr<IProducerConsumerThreadFilterBufferSizeManager>& queueSizeManager);
    ProducerConsumerThreadFilterBuilder& SetDroppedPacketLogLevel(logging::LogLevel level);
    ProducerConsumerThreadFilterBuilder& SetMaxMessagesToConsumeAtOnce(uint64_t count);
    ProducerConsumerThreadFilterBuilder& AddTag(const std::string& tag);
    ProducerConsumerThreadFilterBuilder& AddTag(std::string&& tag);

    // A running filter. Fails with TavrinException when the size manager or the worker is missing.
    std::shared_ptr<ProducerConsumerThreadFilter> BuildFilter() const;

private:
    std::string ComputeName() const;

    std::shared_ptr<const PayloadWithSinkFactory> payloadWithSinkFactory_;
    std::shared_ptr<tavrin::threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory_;
    uint64_t maxMessagesToConsumeAtOnce_ = kDefaultMaxMessagesToConsumeAtOnce;
    logging::LogLevel droppedPacketLogLevel_ = logging::LogLevel::Warn;
    std::shared_ptr<IProducerConsumerThreadFilterBufferSizeManager> queueSizeManager_;
    std::shared_ptr<IBufferWorker> bufferWorker_;
    std::vector<std::string> tags_;
};

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
