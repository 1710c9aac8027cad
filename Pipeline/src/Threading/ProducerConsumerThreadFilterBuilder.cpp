/*
 * Collects settings through chained setters and assembles a running filter from them. BuildFilter
 * creates a primary queue governed by the size manager and a secondary queue with its own limit,
 * then a consumer thread over both, a dispatcher and the filter itself. The buffer worker and the
 * size manager have no default and must be set first. Filters built from the same builder share
 * these two objects.
 */
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilder.h"

#include "Common/System/Checks.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "ProducerConsumerThreadPayloadProcessorDispatcher.h"

#include <sstream>
#include <utility>

namespace tavrin {
namespace pipeline {
namespace threading {

namespace {

// Control payloads other than end-of-stream overtake media; end-of-stream stays in order with it.
bool GoesToSecondaryQueue(const ProducerConsumerThreadFilterMessage& message) {
    const Payload& payload = *message.payloadWithSink->first;
    // Both the payload and its info must report control before GetControlInfo is called. Anything
    // else counts as media and goes to the primary queue.
    if (payload.GetMediaType() != MediaType::kControl ||
        payload.GetPayloadInfo().GetMediaType() != MediaType::kControl) {
        return false;
    }
    // A kTimeStampSequenceStart payload thus goes to the secondary queue, while kEndOfStream stays
    // in the primary one, so it cannot arrive before media queued ahead of it.
    return payload.GetPayloadInfo().GetControlInfo().GetControlPayloadType() !=
           control::ControlPayloadType::kEndOfStream;
}

}  // namespace

ProducerConsumerThreadFilterBuilder::ProducerConsumerThreadFilterBuilder(
    std::shared_ptr<const PayloadWithSinkFactory> payloadWithSinkFactory,
    std::shared_ptr<tavrin::threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory)
    : payloadWithSinkFactory_(std::move(payloadWithSinkFactory)),
      producerConsumerThreadFactory_(std::move(producerConsumerThreadFactory)) {}

ProducerConsumerThreadFilterBuilder& ProducerConsumerThreadFilterBuilder::SetBufferWorker(
    const std::shared_ptr<IBufferWorker>& bufferWorker) {
    bufferWorker_ = bufferWorker;
    return *this;
}

ProducerConsumerThreadFilterBuilder& ProducerConsumerThreadFilterBuilder::SetQueueSizeManager(
    const std::shared_ptr<IProducerConsumerThreadFilterBufferSizeManager>& queueSizeManager) {
    queueSizeManager_ = queueSizeManager;
    return *this;
}

ProducerConsumerThreadFilterBuilder& ProducerConsumerThreadFilterBuilder::SetDroppedPacketLogLevel(
    logging::LogLevel level) {
    droppedPacketLogLevel_ = level;
    return *this;
}

ProducerConsumerThreadFilterBuilder& ProducerConsumerThreadFilterBuilder::SetMaxMessagesToConsumeAtOnce(
    uint64_t count) {
    maxMessagesToConsumeAtOnce_ = count;
    return *this;
}

ProducerConsumerThreadFilterBuilder& ProducerConsumerThreadFilterBuilder::AddTag(const std::string& tag) {
    // Tags are kept in the order they were added, duplicates included, and only affect the
    // computed name.
    tags_.push_back(tag);
    return *this;
}

ProducerConsumerThreadFilterBuilder& ProducerConsumerThreadFilterBuilder::AddTag(std::string&& tag) {
    tags_.push_back(std::move(tag));
    return *this;
}

// The name starts with the worker's printed form. Tags a and b append "-Tags=[a, b]", and without
// tags nothing is appended.
std::string ProducerConsumerThreadFilterBuilder::ComputeName() const {
    std::ostringstream name;
    name << *bufferWorker_;
    if (!tags_.empty()) {
        name << "-Tags=[";
        const char* separator = "";
        for (const auto& tag : tags_) {
            name << separator << tag;
            separator = ", ";
        }
        name << "]";
    }
    return name.str();
}

std::shared_ptr<ProducerConsumerThreadFilter> ProducerConsumerThreadFilterBuilder::BuildFilter() const {
    TAVRIN_CHECK(queueSizeManager_ != nullptr, "Queue size manager not specified");
    // Must come before ComputeName, which dereferences the worker.
    TAVRIN_CHECK(bufferWorker_ != nullptr, "Buffer worker not specified");

    auto primary = std::make_shared<ProducerConsumerThreadFilterPrimaryQueue>(queueSizeManager_);
    // Control payloads do not pass through the size manager, so this queue needs a fixed limit of
    // its own.
    auto secondary = std::make_shared<ProducerConsumerThreadFilterSecondaryQueue>(kSecondaryQueueMaxSize);
    auto queue = std::make_shared<ProducerConsumerThreadFilterQueue>(std::move(primary), std::move(secondary),
                                                                     &GoesToSecondaryQueue);
    auto pct = producerConsumerThreadFactory_->CreateProducerConsumerThread<ProducerConsumerThreadFilterMessage>(
        ComputeName(), std::move(queue), maxMessagesToConsumeAtOnce_);
    // The dispatcher takes a copy of the pointer, and it has to be built before the filter, which
    // receives the original by move. Both thus feed the same queue and consumer thread.
    auto dispatcher = std::make_shared<ProducerConsumerThreadPayloadProcessorDispatcher>(pct, payloadWithSinkFactory_);
    auto filter = std::make_shared<ProducerConsumerThreadFilter>(
        std::move(pct), std::move(dispatcher), payloadWithSinkFactory_, bufferWorker_, droppedPacketLogLevel_);
    // Called here and not in the constructor, because it needs the shared pointer that make_shared
    // has just set up. The consumer is started before the caller gets the filter.
    filter->Initialize();
    return filter;
}

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
