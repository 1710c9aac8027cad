#pragma once

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Threading/ProducerConsumerThread.h"
#include "Common/Threading/ThreadFactory.h"

#include <memory>
#include <string>
#include <utility>

namespace tavrin {
namespace threading {

// Makes producer-consumer threads; made once and shared by every component that needs one.
class ProducerConsumerThreadFactory {
public:
    ProducerConsumerThreadFactory(std::shared_ptr<ThreadFactory> threadFactory,
                                  std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory)
        : threadFactory_(std::move(threadFactory)), eventHandlerFactory_(std::move(eventHandlerFactory)) {}

    // A new, stopped PCT over the container, which the caller made with its capacity.
    template <typename T, typename Container>
    std::shared_ptr<ProducerConsumerThread<T, Container>> CreateProducerConsumerThread(
        const std::string& name, std::shared_ptr<Container> container, size_t maxMsgToConsumeAtOnce) const {
        using Pct = ProducerConsumerThread<T, Container>;
        return std::make_shared<Pct>(name, std::move(container), maxMsgToConsumeAtOnce, threadFactory_,
                                     eventHandlerFactory_->CreateEventHandler<typename Pct::OverflowEventHandler>());
    }

    const std::shared_ptr<ThreadFactory>& GetThreadFactory() const { return threadFactory_; }

private:
    const std::shared_ptr<ThreadFactory> threadFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace threading
}  // namespace tavrin
