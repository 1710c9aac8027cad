#pragma once

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace environment {
class WorkFactory;
}

namespace threading {

class StrandFactory;
class ThreadFactory;

// The services from which dispatchers over I/O loops are made; handed to the server factories.
class IoServiceBasedDispatcherFactory {
public:
    IoServiceBasedDispatcherFactory(const std::shared_ptr<const ThreadFactory>& threadFactory,
                                    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                    const std::shared_ptr<const StrandFactory>& strandFactory,
                                    const std::shared_ptr<const environment::WorkFactory>& workFactory)
        : threadFactory_(threadFactory),
          disposableFactory_(disposableFactory),
          strandFactory_(strandFactory),
          workFactory_(workFactory) {}

    const std::shared_ptr<const ThreadFactory>& GetThreadFactory() const { return threadFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<const StrandFactory>& GetStrandFactory() const { return strandFactory_; }
    const std::shared_ptr<const environment::WorkFactory>& GetWorkFactory() const { return workFactory_; }

private:
    std::shared_ptr<const ThreadFactory> threadFactory_;
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    std::shared_ptr<const StrandFactory> strandFactory_;
    std::shared_ptr<const environment::WorkFactory> workFactory_;
};

}  // namespace threading
}  // namespace tavrin
