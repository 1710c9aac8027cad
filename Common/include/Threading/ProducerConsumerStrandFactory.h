#pragma once

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace logging {
class Logger;
}

namespace threading {

class FutureFactory;
class ThreadFactory;

// The services from which strands over producer-consumer threads are made; built once and handed on.
class ProducerConsumerStrandFactory {
public:
    ProducerConsumerStrandFactory(const std::shared_ptr<const ThreadFactory>& threadFactory,
                                  const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                  const std::shared_ptr<const FutureFactory>& futureFactory,
                                  const std::shared_ptr<logging::Logger>& logger)
        : threadFactory_(threadFactory),
          disposableFactory_(disposableFactory),
          futureFactory_(futureFactory),
          logger_(logger) {}

private:
    std::shared_ptr<const ThreadFactory> threadFactory_;
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    std::shared_ptr<const FutureFactory> futureFactory_;
    std::shared_ptr<logging::Logger> logger_;
};

}  // namespace threading
}  // namespace tavrin
